// Samples left in their file. A conversion opens its source this way and its writers take the
// samples block by block, so that converting a long recording takes little memory whatever its
// length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WinTypes.h"

namespace torvi::io {
class File;
}

namespace chunkel {

// How one sample is stored.
enum class SampleCoding {
  kWave,         // WAVE PCM: 8 bits unsigned around 128; wider little-endian, its high 16 bits kept
  kRaw8,         // a signed byte, the high byte of a 16-bit sample
  kBigEndian16,  // 16 bits, the high byte first
};

// Decodes one sample of `width` bytes as 16 bits.
short DecodeSample(const BYTE* p, std::size_t width, SampleCoding coding);

// Where the samples lie in their file.
struct SampleLayout {
  std::int64_t offset = 0;  // of the first frame
  std::uint64_t bytes = 0;  // that the file holds from there
  std::size_t width = 2;    // of one sample
  std::size_t stride = 2;   // of one frame (every channel's sample)
  SampleCoding coding = SampleCoding::kWave;
  short zero = 0;           // taken off every sample, the result held within 16 bits
  int channels = 1;         // offered: 1, or 2 for the two channels of a stereo file
};

class SampleStream {
 public:
  // Null when the file cannot be opened (the thread's last error tells why).
  static std::unique_ptr<SampleStream> Open(const std::string& path, const SampleLayout& layout);
  ~SampleStream();
  SampleStream(const SampleStream&) = delete;
  SampleStream& operator=(const SampleStream&) = delete;

  int Channels() const { return layout_.channels; }
  // Samples [first, first + count) of the channel (0 or 1) into `out`; those the file does not
  // hold are 0. False when the file cannot be read.
  bool Read(int channel, DWORD first, DWORD count, short* out);

 private:
  SampleStream(std::unique_ptr<torvi::io::File> file, const SampleLayout& layout);
  std::unique_ptr<torvi::io::File> file_;
  SampleLayout layout_;
  std::vector<BYTE> buffer_;
};

}  // namespace chunkel
