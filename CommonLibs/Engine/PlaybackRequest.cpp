/*
 * Stores and loads a playback request as six 32-bit little-endian header fields followed by 16-bit
 * samples. Write encodes the whole request in memory before it opens the file. Read takes the
 * bytes from ReadRequestFile, which the legacy request shares with its own header size, and passes
 * them to Decode. Encode and Decode must agree on every offset.
 */
#include "PlaybackRequest.h"

#include <cstring>
#include <new>

#include "FileIo.h"
#include "LittleEndian.h"
#include "Trace.h"

namespace {

// Appends the low byte first: 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> PlaybackRequest::Encode(HWND window, short zeroCode, std::uint32_t samplingRate,
                                                   const short* samples, std::uint32_t count) {
  std::vector<unsigned char> out;
  out.reserve(kHeaderSize + static_cast<std::size_t>(count) * 2);
  PutU32(out, kHeaderSize);
  PutU32(out, window);
  PutU32(out, count);
  // Going through 16 bits stops sign extension: -1 is stored as 0x0000FFFF, and Decode turns the
  // low half back into -1.
  PutU32(out, static_cast<std::uint16_t>(zeroCode));
  PutU32(out, samplingRate);
  PutU32(out, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  }
  return out;
}

bool PlaybackRequest::Write(const std::string& path, HWND window, short zeroCode, std::uint32_t samplingRate,
                            const short* samples, std::uint32_t count) {
  const std::vector<unsigned char> bytes = Encode(window, zeroCode, samplingRate, samples, count);
  torvi::io::OpenOptions options;
  options.noFollow = true;
  // Only the owner may read or write a newly created file.
  options.mode = 0600;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::CreateAlways, nullptr, options);
  if (!file) return false;
  const bool written = file->WriteAll(bytes.data(), bytes.size());
  // Close stands first so that it runs even after a failed write, and its own failure counts as
  // well.
  if (file->Close() && written) return true;
  // The file object is released before the removal, which keeps a partial request from staying at
  // the path.
  file.reset();
  torvi::io::Remove(path);
  return false;
}

bool PlaybackRequest::Decode(const unsigned char* bytes, std::size_t size) {
  // The first field must repeat the header size, so data with another value there is refused
  // before any member changes.
  if (!bytes || size < kHeaderSize || torvi::le::GetU32(bytes) != kHeaderSize) return false;
  const std::uint32_t count = torvi::le::GetU32(bytes + 8);
  window = torvi::le::GetU32(bytes + 4);
  zeroCode = static_cast<short>(static_cast<std::uint16_t>(torvi::le::GetU32(bytes + 12) & 0xFFFF));
  samplingRate = torvi::le::GetU32(bytes + 16);
  samples.clear();
  if ((size - kHeaderSize) / 2 < count) return false;
  samples.assign(count, 0);
  if (count > 0) std::memcpy(samples.data(), bytes + kHeaderSize, static_cast<std::size_t>(count) * 2);
  return true;
}

bool ReadRequestFile(const std::string& path, std::size_t headerSize, std::vector<unsigned char>& bytes) {
  torvi::io::OpenOptions options;
  options.noFollow = true;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read, nullptr, options);
  if (!file) return false;
  const std::int64_t size = file->Size();
  // The lower bound guarantees a full header for the decoder; the upper one, 2^31 bytes, is tested
  // before the buffer is allocated.
  if (size < static_cast<std::int64_t>(headerSize) || size > (std::int64_t{1} << 31)) return false;
  // The file's size decides the buffer: a machine that cannot hold it fails the read.
  try {
    bytes.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("PlaybackRequest::Read, N.E.M\n");
    return false;
  }
  return file->ReadExact(bytes.data(), bytes.size());
}

bool PlaybackRequest::Read(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (!ReadRequestFile(path, kHeaderSize, bytes)) return false;
  // Decode allocates the samples a second time beside the file's bytes, so memory can run out here
  // although the file itself fitted.
  try {
    return Decode(bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    torvi::TraceText("PlaybackRequest::Read, N.E.M\n");
    return false;
  }
}
