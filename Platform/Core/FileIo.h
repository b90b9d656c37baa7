// The file input/output seam: every file the suite reads or writes goes through it, so tests can
// make a create fail, a write come up short, the disk fill up or a close fail (tests run as root,
// so permissions prove nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace torvi::io {

enum class OpenMode {
  Read,          // existing file, read only
  ReadWrite,     // existing file, read and write
  CreateAlways,  // created anew (truncated), write only
  OpenAlways,    // created when missing, read and write, not truncated
};

struct OpenOptions {
  bool noFollow = false;     // refuse a symbolic link as the last component
  bool exclusive = false;    // with a creating mode: fail when the file exists
  unsigned mode = 0666;      // permission bits of a new file (before the umask)
};

class File {
 public:
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Null on failure; *error (when given) receives the errno value.
  static std::unique_ptr<File> Open(const std::string& path, OpenMode mode, int* error = nullptr,
                                    OpenOptions options = {});

  // Bytes moved; fewer than asked at the end of the file or on a failure.
  std::size_t Read(void* buffer, std::size_t count);
  std::size_t Write(const void* buffer, std::size_t count);
  // Reads or writes exactly count bytes, or answers false (a read that meets the end of the file
  // leaves ERROR_HANDLE_EOF as the last error).
  bool ReadExact(void* buffer, std::size_t count);
  bool WriteAll(const void* buffer, std::size_t count) { return Write(buffer, count) == count; }

  bool Seek(std::int64_t position);
  bool Skip(std::int64_t delta);
  std::int64_t Tell() const;
  std::int64_t Size() const;
  // Cuts or extends the file to `size` bytes and moves the position to its end.
  bool Truncate(std::int64_t size);
  bool Flush();  // to the disk (fsync)
  // Closes the file; false when the close (or an earlier write) failed.
  bool Close();

  bool WriteFailed() const { return writeFailed_; }
  int LastError() const { return lastError_; }
  const std::string& Path() const { return path_; }

 private:
  File(int fd, std::string path);
  int fd_;
  std::string path_;
  bool writeFailed_ = false;
  bool readReachedEnd_ = false;
  int lastError_ = 0;
};

// A file written beside its final path and moved over it only once complete, so a failed save
// never destroys the previous file.
class AtomicFile {
 public:
  ~AtomicFile();  // abandons an uncommitted file
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  static std::unique_ptr<AtomicFile> Create(const std::string& path, int* error = nullptr,
                                            unsigned mode = 0666);
  File& Stream() { return *file_; }
  std::size_t Write(const void* buffer, std::size_t count) { return file_->Write(buffer, count); }
  // Flushes, closes and renames; false (and the old file untouched) when anything failed.
  bool Commit();
  void Abandon();

 private:
  AtomicFile(std::unique_ptr<File> file, std::string temporary, std::string path);
  std::unique_ptr<File> file_;
  std::string temporary_;
  std::string path_;
  bool done_ = false;
};

bool Exists(const std::string& path);
// What tells one state of a file from another without reading it: a save that replaces the file
// (a new inode) or writes into it (new times or size) changes it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;  // the inode's change time, which no program can set back
  bool operator==(const FileIdentity&) const = default;
};
// False when the file does not exist.
bool GetFileIdentity(const std::string& path, FileIdentity* identity);
// The wall clock in the file times' units (nanoseconds since 1970).
std::int64_t FileClockNowNs();
bool IsDirectory(const std::string& path);
std::int64_t FileSize(const std::string& path);  // -1 when absent
bool Remove(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
// Moves a file: a rename, or across file systems a copy written beside the destination, put in
// its place once complete, then the source removed. False when the move failed: the source is
// kept and an existing destination stays as it was.
bool Move(const std::string& from, const std::string& to);
// Whole-file helpers; ReadAll answers false when the file cannot be read.
bool ReadAll(const std::string& path, std::string& contents);
bool WriteAllAtomic(const std::string& path, const std::string& contents);

// Faults injected by tests. A fault applies to files whose path contains `pathContains`
// (every file when empty).
struct Faults {
  std::string pathContains;
  bool failCreate = false;               // opening for writing fails (EACCES)
  std::int64_t writeLimit = -1;          // bytes that may be written in all before writes fail
  int writeError = 28;                   // errno of a failed write: ENOSPC (disk full) by default
  bool failClose = false;                // close of a written file fails (EIO)
  bool failRename = false;               // rename from or to a matching path fails (EXDEV)
  bool failList = false;                 // listing a matching folder fails (EACCES)
  bool failRemove = false;               // removing a matching file fails (EACCES)
};
void InjectFaults(const Faults& faults);
// For the layer's folder listings: true (and EACCES as the last error) when an injected fault
// makes listing the folder fail.
bool ListingFails(const std::string& folder);
void ClearFaults();

// Installs faults for its lifetime.
class ScopedFaults {
 public:
  explicit ScopedFaults(const Faults& faults) { InjectFaults(faults); }
  ~ScopedFaults() { ClearFaults(); }
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
};

}  // namespace torvi::io
