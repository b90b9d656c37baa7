/*
 * Gives the chunk tree's reader and writer one interface over files and memory ranges, so the same
 * parsing and writing code serves both. Read and Skip move the position forward, while Peek leaves
 * it where it was. PadByteFollows depends on that to look beyond an odd-sized chunk before the
 * reader decides whether to skip a byte. The sinks take bytes in order, and a refused Put ends the
 * write.
 */
#include "RiffChunkTreeImpl.h"

namespace torvi::riff {

FileSource::FileSource(torvi::io::File& file) : file_(file), size_(file.Size()) {}

bool FileSource::Read(void* buffer, std::size_t count) { return file_.ReadExact(buffer, count); }

bool FileSource::Skip(std::int64_t count) { return file_.Skip(count); }

std::int64_t FileSource::Tell() const { return file_.Tell(); }

// The bounds check comes first, so a short remainder fails without moving the file; after a failed
// read the position is still restored.
bool FileSource::Peek(void* buffer, std::size_t count) {
  const std::int64_t at = file_.Tell();
  if (at < 0 || static_cast<std::int64_t>(count) > size_ - at) return false;
  const bool read = file_.ReadExact(buffer, count);
  return file_.Seek(at) && read;
}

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

bool MemorySource::Peek(void* buffer, std::size_t count) {
  if (count > static_cast<std::size_t>(size_ - position_)) return false;
  if (count) std::memcpy(buffer, begin_ + position_, count);
  return true;
}

bool FileSink::Put(const void* data, std::size_t count) { return file_.WriteAll(data, count); }

bool MemorySink::Put(const void* data, std::size_t count) {
  if (!cursor_ || count > static_cast<std::size_t>(end_ - cursor_)) return false;
  if (count) std::memcpy(cursor_, data, count);
  cursor_ += count;
  return true;
}

// The sum needs 64 bits: 5 gives 8, but 0xFFFFFFFD would wrap to 0, so it is held at 0xFFFFFFFC
// instead.
DWORD RoundUpTo4(DWORD length) {
  const std::uint64_t rounded = (static_cast<std::uint64_t>(length) + 3) & ~std::uint64_t{3};
  return rounded > 0xFFFFFFFFu ? 0xFFFFFFFCu : static_cast<DWORD>(rounded);
}

namespace {

bool IsIdentifier(const BYTE* code) {
  return std::all_of(code, code + 4, [](BYTE c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

bool PadByteFollows(Source& source, std::int64_t position, std::int64_t end) {
  if (position >= end) return false;
  BYTE next[5] = {};
  // Fewer than 5 bytes cannot hold another chunk's 8-byte header, so they count as padding.
  if (end - position < 5 || !source.Peek(next, sizeof next)) return true;
  if (next[0] == 0) return true;
  // The bytes 01 'd' 'a' 't' 'a' mean a pad, since an identifier starts only at the second byte.
  return !IsIdentifier(next) && IsIdentifier(next + 1);
}

}  // namespace torvi::riff
