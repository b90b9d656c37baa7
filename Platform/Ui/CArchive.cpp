/*
 * Keeps a document's bytes in memory: the constructor fills the buffer when loading, Close writes
 * it out when storing, so a storing archive dropped without Close leaves the file untouched.
 */
#include "CArchive.h"

#include <cstring>

#include "FileIo.h"

CArchive::CArchive(const std::string& path, Mode mode) : path_(path), mode_(mode) {
  if (mode_ == store) {
    open_ = TRUE;
    return;
  }
  auto file = torvi::io::File::Open(path_, torvi::io::OpenMode::Read);
  if (!file) return;
  char buffer[65536];
  for (;;) {
    const std::size_t n = file->Read(buffer, sizeof buffer);
    bytes_.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  open_ = TRUE;
}

std::size_t CArchive::Read(void* buffer, std::size_t count) {
  if (mode_ != load) return 0;
  // Near the end the count shrinks: 10 asked with 4 left gives 4, then 0.
  const std::size_t n = std::min(count, bytes_.size() - at_);
  if (n) std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

bool CArchive::Write(const void* data, std::size_t count) {
  if (mode_ != store) return false;
  bytes_.append(static_cast<const char*>(data), count);
  return true;
}

BOOL CArchive::Close() {
  if (mode_ != store || !open_) return open_;
  // Cleared before the write, so the file is written at most once.
  open_ = FALSE;
  return torvi::io::WriteAllAtomic(path_, bytes_) ? TRUE : FALSE;
}
