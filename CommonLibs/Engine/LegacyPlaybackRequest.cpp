/*
 * Converts between an in-memory playback request and the older byte layout, and scales 12-bit
 * samples up to 16 bits. Read fetches the file through ReadRequestFile, and Decode then fills the
 * fields from its bytes. Encode writes at the same offsets that Decode reads, so the two must
 * change together.
 */
#include "LegacyPlaybackRequest.h"

#include <algorithm>

#include "PlaybackRequest.h"
#include "LittleEndian.h"
#include "SuiteFolders.h"

std::string LegacyPlaybackRequest::Path() { return torvi::sys::TemporaryFolder() + "/" + kFileName; }

std::vector<unsigned char> LegacyPlaybackRequest::Encode(HWND window, UINT endMessage, UINT positionMessage,
                                                         short zeroCode, std::uint32_t samplingRate,
                                                         const short* samples, std::uint32_t count) {
  // The zero fill supplies the header bytes that no call below writes: offsets 6 to 7 and 18 to
  // 21.
  std::vector<unsigned char> out(kHeaderSize + static_cast<std::size_t>(count) * 2, 0);
  torvi::le::PutU16(&out[0], static_cast<std::uint16_t>(window));
  torvi::le::PutU16(&out[2], static_cast<std::uint16_t>(endMessage));
  torvi::le::PutU16(&out[4], static_cast<std::uint16_t>(positionMessage));
  torvi::le::PutU32(&out[8], count);
  torvi::le::PutU32(&out[12], samplingRate);
  torvi::le::PutU16(&out[16], static_cast<std::uint16_t>(zeroCode));
  if (count > 0) torvi::le::PutI16Array(&out[kHeaderSize], samples, count);
  return out;
}

bool LegacyPlaybackRequest::Decode(const unsigned char* bytes, std::size_t size) {
  if (!bytes || size < kHeaderSize) return false;
  window = torvi::le::GetU16(bytes);
  endMessage = torvi::le::GetU16(bytes + 2);
  positionMessage = torvi::le::GetU16(bytes + 4);
  const std::uint32_t count = torvi::le::GetU32(bytes + 8);
  samplingRate = torvi::le::GetU32(bytes + 12);
  zeroCode = static_cast<short>(torvi::le::GetU16(bytes + 16));
  samples.clear();
  // Dividing the room, not multiplying the count, keeps a huge count from overflowing the test.
  if ((size - kHeaderSize) / 2 < count) return false;
  samples.resize(count);
  if (count > 0) torvi::le::GetI16Array(samples.data(), bytes + kHeaderSize, count);
  return true;
}

bool LegacyPlaybackRequest::Read(const std::string& path) {
  std::vector<unsigned char> bytes;
  return ReadRequestFile(path, kHeaderSize, bytes) && Decode(bytes.data(), bytes.size());
}

void ConvertTwelveBitSamples(short* samples, std::size_t count, short zeroCode) {
  if (zeroCode <= 2000) return;
  for (std::size_t i = 0; i < count; ++i) {
    // With zero code 2048, 0 becomes -32768 and 4095 becomes 32752; 4096 would give 32768 and is
    // held at 32767.
    const int v = (samples[i] - zeroCode) * 16;
    samples[i] = static_cast<short>(std::clamp(v, -32768, 32767));
  }
}
