// Named file mappings: a backing file mapped shared into every program that opens the mapping by
// its name ("KALIMORECORDMAP" over "~uvomap.raw"). The name leads to the backing file through an
// entry in the runtime folder; the mapping exists while a program has it open, as on Windows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "LockFile.h"

namespace torvi::sys {

class FileMapping {
 public:
  // Maps `size` bytes of the backing file writable under `name`. The file is created when
  // missing (0600, never through a symbolic link) and grown to `size` when shorter. When the
  // mapping already exists, it is opened as it stands (*alreadyExisted true) and the arguments
  // are not used. Null on failure.
  static std::unique_ptr<FileMapping> Create(const std::string& name, const std::string& backingPath,
                                             std::size_t size, bool* alreadyExisted = nullptr);
  // Null when no program has the mapping open. The view is never longer than the backing file,
  // so a reader bounded by Size() cannot run off its end.
  static std::unique_ptr<FileMapping> Open(const std::string& name, bool writable);
  // Unmaps the view and closes the handle.
  ~FileMapping();
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  unsigned char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  bool IsWritable() const { return writable_; }

 private:
  FileMapping(std::unique_ptr<LockFile> presence, unsigned char* data, std::size_t size, bool writable);
  static std::unique_ptr<FileMapping> Map(std::unique_ptr<LockFile> presence, const std::string& backingPath,
                                          std::size_t size, bool writable, bool grow);
  std::unique_ptr<LockFile> presence_;
  unsigned char* data_;
  std::size_t size_;
  bool writable_;
};

}  // namespace torvi::sys
