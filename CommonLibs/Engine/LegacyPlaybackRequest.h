// The older playback request "c:\tmp\~tmpout.raw", which a playback server still accepts on
// "TORVIHEAR32" (no program of the suite writes it): little-endian, a 22-byte header (16-bit
// window, 16-bit end message, 16-bit position message, 2 unread bytes, 32-bit sample count,
// 32-bit rate, 16-bit zero code, 4 unread bytes), then the signed 16-bit samples. The fixed
// Windows path maps into the suite's private temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WindowMessage.h"

class LegacyPlaybackRequest {
 public:
  static constexpr std::size_t kHeaderSize = 22;
  static constexpr const char* kFileName = "~tmpout.raw";

  HWND window = 0;
  UINT endMessage = 0;
  UINT positionMessage = 0;
  short zeroCode = 0;
  std::uint32_t samplingRate = 0;
  std::vector<short> samples;

  // Where the file lies: the temporary folder in place of "c:\tmp".
  static std::string Path();
  static std::vector<unsigned char> Encode(HWND window, UINT endMessage, UINT positionMessage, short zeroCode,
                                           std::uint32_t samplingRate, const short* samples, std::uint32_t count);
  // False when the file is missing, shorter than its header, or holds fewer samples than its
  // count says (the header is kept then, with no samples).
  bool Read(const std::string& path);
  bool Decode(const unsigned char* bytes, std::size_t size);
};

// Samples of a signal whose zero code is above 2000 are 12-bit offset values, played as
// (s - zero code) x 16, saturated to 16 bits.
void ConvertTwelveBitSamples(short* samples, std::size_t count, short zeroCode);
