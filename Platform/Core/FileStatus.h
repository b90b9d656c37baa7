// What a folder listing shows of a file: its times, size, attributes and full path.
#pragma once

#include <cstdint>
#include <string>

namespace torvi::io {

struct FileStatus {
  std::int64_t created = 0;   // seconds since 1970 (the modification time where no birth time is kept)
  std::int64_t modified = 0;
  std::int64_t accessed = 0;
  std::int64_t size = 0;
  unsigned char attribute = 0;  // kReadOnly, kDirectory, kHidden
  std::string fullPath;

  static constexpr unsigned char kReadOnly = 0x01;
  static constexpr unsigned char kHidden = 0x02;
  static constexpr unsigned char kDirectory = 0x10;
};

// False when the file does not exist.
bool GetFileStatus(const std::string& path, FileStatus* status);

}  // namespace torvi::io
