#include "RiffChunkTreeImpl.h"

namespace torvi::riff {

FileSource::FileSource(torvi::io::File& file) : file_(file), size_(file.Size()) {}

bool FileSource::Read(void* buffer, std::size_t count) { return file_.ReadExact(buffer, count); }

bool FileSource::Skip(std::int64_t count) { return file_.Skip(count); }

std::int64_t FileSource::Tell() const { return file_.Tell(); }

MemorySource::MemorySource(const BYTE* begin, const BYTE* end)
    : begin_(begin), size_(end > begin ? end - begin : 0) {}

bool MemorySource::Read(void* buffer, std::size_t count) {
  if (count > static_cast<std::size_t>(size_ - position_)) return false;
  if (count) std::memcpy(buffer, begin_ + position_, count);
  position_ += static_cast<std::int64_t>(count);
  return true;
}

bool MemorySource::Skip(std::int64_t count) {
  if (count > size_ - position_) return false;
  position_ += count;
  return true;
}

bool FileSink::Put(const void* data, std::size_t count) { return file_.WriteAll(data, count); }

bool MemorySink::Put(const void* data, std::size_t count) {
  if (!cursor_ || count > static_cast<std::size_t>(end_ - cursor_)) return false;
  if (count) std::memcpy(cursor_, data, count);
  cursor_ += count;
  return true;
}

DWORD RoundUpTo4(DWORD length) {
  const std::uint64_t rounded = (static_cast<std::uint64_t>(length) + 3) & ~std::uint64_t{3};
  return rounded > 0xFFFFFFFFu ? 0xFFFFFFFCu : static_cast<DWORD>(rounded);
}

}  // namespace torvi::riff
