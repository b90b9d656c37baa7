// One channel of 16-bit samples with its sampling rate and the scaling that turns samples into
// physical values, (sample - zero) * scale / range; it reads and writes the headerless raw and
// text files. The editor's signal classes derive from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "LargeMemory.h"
#include "Object.h"
#include "SampleStream.h"
#include "WinTypes.h"

namespace chunkel {

// Storage for samples: new elements are left as they are (a reader fills them at once, so a long
// recording is not written twice, zeros first, then the file's values), and a long recording
// takes large-block memory (LargeMemory.h) rather than pages faulted in one by one.
template <typename T>
struct SampleAllocator {
  using value_type = T;
  SampleAllocator() = default;
  template <typename U>
  SampleAllocator(const SampleAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(torvi::AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { torvi::FreeLarge(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const SampleAllocator<U>&) const noexcept {
    return true;
  }
};
using SampleVector = std::vector<short, SampleAllocator<short>>;

class DataSignalBase : public CObject {
  DECLARE_RUNTIME_CLASS(DataSignalBase, CObject)

 public:
  // File-format codes.
  static constexpr FOURCC kRaw8 = FourCC("RAW8");
  static constexpr FOURCC kRawIntel = FourCC("RAWI");
  static constexpr FOURCC kRawMotorola = FourCC("RAWM");
  static constexpr FOURCC kTextInt = FourCC("TXTI");
  static constexpr FOURCC kTextFloat = FourCC("TXTF");
  static constexpr FOURCC kWave = FourCC("WAVE");
  static constexpr FOURCC kWsig = FourCC("WSIG");
  static constexpr FOURCC kTape = FourCC("BNDL");
  static constexpr FOURCC kOldFile = FourCC("VRTM");

  DataSignalBase();
  // Records path and format and, when the format is known, reads the file.
  DataSignalBase(const char* path, FOURCC format, int load);
  ~DataSignalBase() override;
  DataSignalBase(const DataSignalBase&) = delete;
  DataSignalBase& operator=(const DataSignalBase&) = delete;

  // Copies the samples when rate, count and samples are all given; 0 (nothing changed) otherwise.
  int SetSamples(int rate, DWORD count, const short* samples);

  // Raw formats go to ReadRaw/WriteRaw, text formats to ReadText/WriteText; others give 0.
  int Read(const char* path, FOURCC format, int load);
  int Write(const char* path, FOURCC format);
  // 'RAW8' (signed bytes, each the high byte of a 16-bit sample, as the 8-bit WAVE reader scales
  // its bytes), 'RAWI' (16-bit little-endian), 'RAWM' (big-endian). The rate is not touched.
  // Written to 'RAW8', a sample keeps its nearest high byte.
  int ReadRaw(const char* path, FOURCC format, int load);
  int WriteRaw(const char* path, FOURCC format);
  // 'TXTI' or 'TXTF', one value a line after any non-numeric header lines. A count already set
  // (from a header's NSAMPLES) is the number of values to read; 0 counts the lines.
  int ReadText(const char* path, FOURCC format, int load);
  // Headerless: "%d" of each sample ('TXTI') or "%f" of each physical value ('TXTF').
  int WriteText(const char* path, FOURCC format);

  float ToPhysical(int sample) const;
  // Truncated toward zero, held within 16 bits.
  short ToSample(float value) const;
  // The rate divided as a float: 10 ms at 22050 Hz is sample 221.
  DWORD MsToSample(float ms) const;
  float SampleToMs(DWORD index) const;
  float GetDurationMs() const { return SampleToMs(count_); }

  short GetSample(DWORD index) const;
  short GetSampleAtMs(float ms) const { return GetSample(MsToSample(ms)); }
  float GetValue(DWORD index) const { return ToPhysical(GetSample(index)); }
  float GetValueAtMs(float ms) const { return GetValue(MsToSample(ms)); }
  const short* GetSamples() const { return samples_.empty() ? nullptr : samples_.data(); }
  // Set before a read: a WAVE, WSIG or raw file read without load keeps its samples in the file
  // (SampleStream), where the writers take them block by block; the signal is then valid.
  void SetStreaming(bool streaming) { streaming_ = streaming; }
  // Samples in memory or left in the file for the writers.
  bool HasSamples() const { return !samples_.empty() || stream_ != nullptr; }
  // `take` with the samples of the current channel in order, in blocks of at most kBlockSamples,
  // read from the file when they are not in memory: false (the reading error reported) when the
  // file cannot be read, or when `take` says false.
  static constexpr std::size_t kBlockSamples = 1u << 16;
  bool ForEachBlock(const std::function<bool(const short*, std::size_t)>& take) const;
  DWORD GetCount() const { return count_; }
  int GetRate() const { return rate_; }
  FOURCC GetFileFormat() const { return format_; }
  void SetFileFormat(FOURCC format) { format_ = format; }
  const std::string& GetPath() const { return path_; }
  float GetScale() const { return scale_; }
  float GetRange() const { return range_; }
  short GetZero() const { return zero_; }

  // Over the whole signal, computed once.
  void GetExtremes(short* minimum, short* maximum);
  void GetPhysicalExtremes(float* minimum, float* maximum);
  // Over [from, to): bounds swapped when reversed, `to` clipped to the count; the first
  // occurrence wins; an empty window gives 32767 and -32768 with both indices at `from`.
  void FindExtremes(DWORD from, DWORD to, short* minimum, DWORD* minIndex, short* maximum, DWORD* maxIndex) const;
  void FindExtremesMs(float from, float to, short* minimum, float* minMs, short* maximum, float* maxMs) const;
  // Over the samples of [from, to) strictly between low and high: their mean (0 when none) and
  // standard deviation (0 for a constant window, -1 when none).
  float GetMean(DWORD from, DWORD to, int low, int high) const;
  float GetStdDev(DWORD from, DWORD to, int low, int high) const;

  // Repairs of the stretch [start, end]; 1 when done, 0 (nothing changed) when end - start < 2.
  // HoldFill copies s[start] over start + 1 .. end - 1 (end at most the count).
  int HoldFill(DWORD start, DWORD end);
  // Both read s[end] (end below the count). Linear: the straight line from s[start] to s[end]
  // through start + 1 .. end - 1. Parabolic: two half-parabolas from s[start] and s[end] that
  // meet at the midpoint (start + end) / 2. Each value is rounded to the nearest sample.
  int InterpolateLinear(DWORD start, DWORD end);
  int InterpolateParabolic(DWORD start, DWORD end);

  // A system error code in a plain box (0: the thread's last error; 8 memory; 13 invalid data;
  // 38 end of file).
  static void ReportError(DWORD code);
  // An error box.
  static void ShowMessage(const char* text, const char* caption);

  virtual void AssertValid() const;
  virtual void Dump() const;
  // Samples present, a positive rate and a non-zero count.
  virtual int IsValid();
  // Frees the samples; count, rate and scaling back to their defaults. Format and path stay.
  virtual void Reset();

 protected:
  void SetPath(const char* path) { path_ = path ? path : ""; }
  void SetRate(int rate) { rate_ = rate; }
  void SetScaling(float scale, float range, short zero) {
    scale_ = scale;
    range_ = range;
    zero_ = zero;
  }
  // The count a header or a file's size gives, without samples.
  void SetCountOnly(DWORD count);
  // Room for count samples, their values left for the reader to fill (a reader that supplies
  // fewer sets the rest to 0); false (after code 8 and a reset) when memory runs out.
  bool AllocateSamples(DWORD count);
  short* MutableSamples() { return samples_.data(); }
  // Exchanges the sample storage (of the same count) with another channel's.
  void SwapSamples(SampleVector& other) {
    samples_.swap(other);
    ForgetExtremes();
  }
  bool Streaming() const { return streaming_; }
  // Leaves the samples in the file, read through the stream; false (the reason reported) when the
  // file cannot be opened.
  bool SetStream(const SampleLayout& layout);
  int StreamChannels() const { return stream_ ? stream_->Channels() : 0; }
  // The stream's channel the writers take (0 or 1).
  void SetStreamChannel(int channel) { streamChannel_ = channel; }
  // The samples one a line after the header line (none when empty), CR LF line ends.
  int WriteTextLines(const char* path, FOURCC format, const std::string& header);

 private:
  void ForgetExtremes();

  int valid_ = 0;
  FOURCC format_ = 0;
  std::string path_;
  DWORD count_ = 0;
  int rate_ = 0;
  // Empty or exactly count_ samples.
  SampleVector samples_;
  // Set instead of the samples when they stay in the file.
  std::unique_ptr<SampleStream> stream_;
  int streamChannel_ = 0;
  bool streaming_ = false;
  short minimum_ = 32767;
  short maximum_ = -32768;
  bool extremesKnown_ = false;
  float scale_ = 1.0f;
  float range_ = 32767.0f;
  short zero_ = 0;
};

}  // namespace chunkel
