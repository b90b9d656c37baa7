/*
 * Reads one channel of interleaved samples from a file as 16-bit values. Open checks the layout
 * and opens the file; each Read then seeks to its own first frame, so blocks can be asked for in
 * any order. Frames past the stored data come out as zeros, not as a failure.
 */
#include "SampleStream.h"

#include <algorithm>

#include "FileIo.h"
#include "LittleEndian.h"

namespace chunkel {

short DecodeSample(const BYTE* p, std::size_t width, SampleCoding coding) {
  switch (coding) {
    // Signed bytes scale to 16 bits: -128 gives -32768 and 127 gives 32512.
    case SampleCoding::kRaw8: return static_cast<short>(static_cast<signed char>(p[0]) * 256);
    case SampleCoding::kBigEndian16: return static_cast<short>((p[0] << 8) | p[1]);
    case SampleCoding::kWave: break;
  }
  // One-byte WAVE samples are unsigned around 128, so 128 becomes 0.
  if (width == 1) return static_cast<short>((p[0] - 128) * 256);
  // Wider little-endian samples keep their top two bytes: at width 3 the lowest byte is dropped.
  return torvi::le::GetI16(p + width - 2);
}

std::unique_ptr<SampleStream> SampleStream::Open(const std::string& path, const SampleLayout& layout) {
  // With at least one channel this also keeps the stride above 0, and Read divides by it.
  if (layout.offset < 0 || layout.width == 0 || layout.stride < layout.width * static_cast<std::size_t>(layout.channels)) {
    return nullptr;
  }
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return nullptr;
  return std::unique_ptr<SampleStream>(new SampleStream(std::move(file), layout));
}

SampleStream::SampleStream(std::unique_ptr<torvi::io::File> file, const SampleLayout& layout)
    : file_(std::move(file)), layout_(layout) {}

SampleStream::~SampleStream() = default;

bool SampleStream::Read(int channel, DWORD first, DWORD count, short* out) {
  const std::uint64_t stride = layout_.stride;
  const std::uint64_t held = layout_.bytes / stride;
  // With 10 frames held, first 8 and count 5 give 2 present and 3 zeros. The comparison keeps the
  // unsigned subtraction from wrapping.
  const std::uint64_t present = first < held ? std::min<std::uint64_t>(count, held - first) : 0;
  if (present > 0) {
    buffer_.resize(static_cast<std::size_t>(present * stride));
    if (!file_->Seek(layout_.offset + static_cast<std::int64_t>(first * stride)) ||
        !file_->ReadExact(buffer_.data(), buffer_.size())) {
      return false;
    }
    if (layout_.coding == SampleCoding::kWave && layout_.width == 2 && stride == 2 && layout_.zero == 0) {
      // 16-bit mono, the usual file: straight through.
      torvi::le::GetI16Array(out, buffer_.data(), static_cast<std::size_t>(present));
      std::fill(out + present, out + count, short{0});
      return true;
    }
    // A channel out of range is clamped: 5 in a two-channel file reads channel 1.
    const BYTE* in = buffer_.data() + static_cast<std::size_t>(std::clamp(channel, 0, layout_.channels - 1)) * layout_.width;
    const short z = layout_.zero;
    for (std::uint64_t i = 0; i < present; ++i, in += stride) {
      const short v = DecodeSample(in, layout_.width, layout_.coding);
      // The difference is an int, so -32000 with a zero of 1000 clamps to -32768 instead of
      // wrapping.
      out[i] = z == 0 ? v : static_cast<short>(std::clamp(v - z, -32768, 32767));
    }
  }
  std::fill(out + present, out + count, short{0});
  return true;
}

}  // namespace chunkel
