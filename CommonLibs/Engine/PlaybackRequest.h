// The playback request file "~tvmap.tmp" of the temporary folder: what an analysis program asks a
// playback server to play. Little-endian: a 24-byte header of six 32-bit slots (header size 24,
// the requesting window, the sample count, the zero code as a signed 16-bit value in the low half
// of its slot (the high half is written 0 and never read), the sampling rate in Hz, 0), then the
// signed 16-bit samples. The analysis programs write it; the playback servers read it and delete
// it. One writer and one reader of that layout live here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "WindowMessage.h"

// The bytes of a request file, read without following a symbolic link; false when it is missing,
// shorter than `headerSize` or larger than 2 GB.
bool ReadRequestFile(const std::string& path, std::size_t headerSize, std::vector<unsigned char>& bytes);

class PlaybackRequest {
 public:
  static constexpr std::uint32_t kHeaderSize = 24;
  static constexpr const char* kFileName = "~tvmap.tmp";

  HWND window = 0;
  short zeroCode = 0;
  std::uint32_t samplingRate = 0;
  std::vector<short> samples;

  // The file's bytes.
  std::vector<unsigned char> Encode() const { return Encode(window, zeroCode, samplingRate, samples.data(),
                                                            static_cast<std::uint32_t>(samples.size())); }
  static std::vector<unsigned char> Encode(HWND window, short zeroCode, std::uint32_t samplingRate,
                                           const short* samples, std::uint32_t count);
  // Writes the request to `path`, replacing an older one (never through a symbolic link, 0600).
  // False when the file cannot be created or written completely (then nothing is left behind).
  static bool Write(const std::string& path, HWND window, short zeroCode, std::uint32_t samplingRate,
                    const short* samples, std::uint32_t count);
  // Reads a request; false when the file is missing, its header size is not 24 or it holds fewer
  // samples than its count says. A whole header is kept even then (the window, the zero code and
  // the rate), with no samples, so a server can answer the requester.
  bool Read(const std::string& path);
  bool Decode(const unsigned char* bytes, std::size_t size);
};
