/*
 * Holds one channel of 16-bit samples with its rate and linear scaling, and reads, writes,
 * measures and repairs it. Reading either fills the sample vector, or records just the count, or,
 * for raw files when streaming is on, opens a stream on the file. Writers draw their samples
 * through ForEachBlock, which hides whether they come from memory or the stream; measures and
 * repairs work on the vector alone. Extremes are cached, so code that changes samples must call
 * ForgetExtremes afterwards.
 */
#include "DataSignalBase.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "DebugAssert.h"
#include "FileIo.h"
#include "LastError.h"
#include "LibErrorMsg.h"
#include "LittleEndian.h"
#include "ProgramName.h"
#include "SignalTextIo.h"
#include "Trace.h"
#include "UserMessage.h"

namespace chunkel {
namespace {

constexpr char kEmptyFile[] = "Empty File";
constexpr char kNoNumericData[] = "No numeric data available.";
constexpr char kOverflow[] = "Data Overflow (exceed signed 16 bits resolution)";

bool IsRaw(FOURCC format) {
  return format == DataSignalBase::kRaw8 || format == DataSignalBase::kRawIntel || format == DataSignalBase::kRawMotorola;
}
bool IsText(FOURCC format) { return format == DataSignalBase::kTextInt || format == DataSignalBase::kTextFloat; }

// [from, to) ordered and clipped to the count.
void OrderWindow(DWORD count, DWORD* from, DWORD* to) {
  // Only the end is clipped. A window starting beyond the count ends up with from above to, and
  // the loops over it then do not run.
  if (*to < *from) std::swap(*from, *to);
  *to = std::min(*to, count);
}

// The samples of a window strictly between low and high.
template <typename Visit>
int VisitBetween(const SampleVector& samples, DWORD from, DWORD to, int low, int high, Visit visit) {
  // Both bounds are excluded, and they are ints so that a caller can pass -32769 and 32768 to take
  // in every sample. The second loop condition covers a signal whose count is known but whose
  // samples are not held.
  int n = 0;
  for (DWORD i = from; i < to && i < samples.size(); ++i) {
    if (samples[i] > low && samples[i] < high) {
      visit(samples[i]);
      ++n;
    }
  }
  return n;
}

short Saturate16(double value) {
  // Only NaN differs from itself. It has to be caught first, since clamp would let it through and
  // casting it to short is undefined.
  if (!(value == value)) return 0;
  return static_cast<short>(std::clamp(value, -32768.0, 32767.0));
}

// The nearest sample: halves go up, below zero as above it.
short Rounded(double value) { return Saturate16(std::floor(value + 0.5)); }

// An 8-bit raw byte is the signed high byte of a sample.
short FromRaw8(BYTE byte) { return DecodeSample(&byte, 1, SampleCoding::kRaw8); }
BYTE ToRaw8(short sample) {
  // Arithmetic shift: the nearest high byte, a half rounded up, held within the byte.
  const int high = std::min((static_cast<int>(sample) + 128) >> 8, 127);
  return static_cast<BYTE>(static_cast<signed char>(high));
}

// Raw 8-bit files are read in blocks of this many bytes.
constexpr std::size_t kRawBlock = 1u << 20;

}  // namespace

DataSignalBase::DataSignalBase() = default;

// The path and format are recorded even when reading fails, and the result of Read is dropped.
// Format 0 reads nothing and only names the signal.
DataSignalBase::DataSignalBase(const char* path, FOURCC format, int load) {
  SetPath(path);
  format_ = format;
  if (format != 0) Read(path, format, load);
}

DataSignalBase::~DataSignalBase() = default;

// Copies the samples, so the caller keeps its own array. Refused arguments leave the signal
// untouched.
int DataSignalBase::SetSamples(int rate, DWORD count, const short* samples) {
  if (rate == 0 || count == 0 || samples == nullptr) return 0;
  try {
    samples_.assign(samples, samples + count);
  } catch (const std::bad_alloc&) {
    ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Set only after the copy has succeeded, so that rate and count never describe samples that did
  // not fit in memory.
  rate_ = rate;
  count_ = count;
  ForgetExtremes();
  return 1;
}

// For text the count is cleared first, since ReadText takes a count other than 0 as the number of
// values to expect and a former signal's count would mislead it.
int DataSignalBase::Read(const char* path, FOURCC format, int load) {
  if (IsRaw(format)) return ReadRaw(path, format, load);
  if (IsText(format)) {
    // A headerless text file counts its own lines.
    SetCountOnly(0);
    return ReadText(path, format, load);
  }
  return 0;
}

int DataSignalBase::Write(const char* path, FOURCC format) {
  if (IsRaw(format)) return WriteRaw(path, format);
  if (IsText(format)) return WriteText(path, format);
  return 0;
}

// Raw files -----------------------------------------------------------------------------------

int DataSignalBase::ReadRaw(const char* path, FOURCC format, int load) {
  if (!IsRaw(format) || !path) return 0;
  const std::size_t width = format == kRaw8 ? 1 : 2;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) {
    ReportError(0);
    return 0;
  }
  // The size alone gives the number of samples, as a raw file has no header. The checks up to the
  // format assignment leave the signal as it was.
  const std::int64_t size = file->Size();
  if (size < 0) {
    ReportError(0);
    return 0;
  }
  // An odd last byte of a 16-bit file is dropped: 5 bytes give 2 samples. A single byte gives 0
  // and is treated as an empty file.
  const std::int64_t count = size / static_cast<std::int64_t>(width);
  if (count == 0) {
    ShowMessage(kEmptyFile, torvi::ProgramName().c_str());
    return 0;
  }
  if (count > 0xFFFFFFFFll) {
    ReportError(torvi::ERROR_INVALID_DATA);
    return 0;
  }
  format_ = format;
  SetPath(path);
  if (!load) {
    SetCountOnly(static_cast<DWORD>(count));
    // Without streaming only the count is known, and ForEachBlock then hands out nothing unless
    // samples are held.
    if (!streaming_) return 1;
    SampleLayout layout;
    layout.bytes = static_cast<std::uint64_t>(count) * width;
    // Stride equal to width means that the samples lie side by side, as they do in a single
    // channel.
    layout.width = layout.stride = width;
    layout.coding = format == kRaw8 ? SampleCoding::kRaw8 : format == kRawMotorola ? SampleCoding::kBigEndian16 : SampleCoding::kWave;
    // The path has to be set by now, because SetStream opens path_.
    return SetStream(layout) ? 1 : 0;
  }
  if (!AllocateSamples(static_cast<DWORD>(count))) return 0;
  short* out = samples_.data();
  bool read = true;
  if (format == kRaw8) {
    std::vector<BYTE> block;
    try {
      // The buffer is never larger than the file, and the samples are not read in one piece, so an
      // 8-bit file needs at most 1 MiB on top of them.
      block.resize(std::min<std::size_t>(kRawBlock, samples_.size()));
    } catch (const std::bad_alloc&) {
      ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
      Reset();
      return 0;
    }
    // A failed read skips the conversion and ends the loop; the report is made once, below, for
    // all formats.
    for (std::size_t done = 0; read && done < samples_.size();) {
      const std::size_t n = std::min(block.size(), samples_.size() - done);
      read = file->ReadExact(block.data(), n);
      for (std::size_t i = 0; read && i < n; ++i) out[done + i] = FromRaw8(block[i]);
      done += n;
    }
  } else {
    // Straight into the samples, then into the host's order.
    read = file->ReadExact(out, samples_.size() * 2);
    if (read && format == kRawIntel) {
      torvi::le::I16ArrayToHost(out, samples_.size());
    } else if (read) {
      for (std::size_t i = 0; i < samples_.size(); ++i) {
        // The value is put together from its bytes, high byte first, so it comes out right on any
        // host: bytes 0x12 0x34 give 0x1234. Both bytes are read before the sample is overwritten.
        const auto* b = reinterpret_cast<const BYTE*>(out + i);
        out[i] = static_cast<short>((b[0] << 8) | b[1]);
      }
    }
  }
  // Part of the samples may be filled by now, so the whole signal is dropped instead of being kept
  // half read.
  if (!read) {
    ReportError(0);
    Reset();
    return 0;
  }
  return 1;
}

int DataSignalBase::WriteRaw(const char* path, FOURCC format) {
  if (!IsRaw(format) || !path) return 0;
  text::Output out;
  if (!out.Create(path)) return 0;
  std::string block;
  const std::size_t width = format == kRaw8 ? 1 : 2;
  block.reserve(8192 * width);
  const bool read = ForEachBlock([&](const short* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      // Unsigned, so that the shift brings in no sign bits: sample -2 is 0xFFFE and goes out as FE
      // FF in Intel order, FF FE in Motorola order.
      const auto v = static_cast<std::uint16_t>(samples[i]);
      if (format == kRaw8) {
        block.push_back(static_cast<char>(ToRaw8(samples[i])));
      } else if (format == kRawIntel) {
        block.push_back(static_cast<char>(v & 0xFF));
        block.push_back(static_cast<char>(v >> 8));
      } else {
        block.push_back(static_cast<char>(v >> 8));
        block.push_back(static_cast<char>(v & 0xFF));
      }
      // The limit is 8192 samples in either width. What remains below it after the last block is
      // put out after ForEachBlock returns.
      if (block.size() >= 8192 * width) {
        out.Put(block);
        block.clear();
      }
    }
    return true;
  });
  // A source that cannot be read to its end leaves the previous file as it was.
  if (!read) return 0;
  out.Put(block);
  if (!out.Finish()) return 0;
  // The signal takes the new path only once the file is complete; after a failure it still names
  // its former file.
  SetPath(path);
  return 1;
}

// Text files ----------------------------------------------------------------------------------

int DataSignalBase::ReadText(const char* path, FOURCC format, int load) {
  // The count on entry decides how much is read: a value set beforehand, such as the header's
  // NSAMPLES, is taken as the number of samples, and 0 means that the lines are counted.
  if (!IsText(format) || !path) return 0;
  std::string contents;
  if (!text::ReadWholeFile(path, &contents)) return 0;
  const bool decimals = format == kTextFloat;

  // The data start at the first numeric line.
  text::Lines lines(contents);
  std::string_view line;
  std::size_t dataStart = std::string::npos;
  // Skips a header line and other text before the data; the decimals flag decides what passes as a
  // number.
  while (lines.Next(&line)) {
    if (text::IsNumericLine(line, decimals)) {
      // The line is a view into contents, so the difference of the two pointers is its offset. For
      // the same reason contents must stay unchanged while data is in use.
      dataStart = static_cast<std::size_t>(line.data() - contents.data());
      break;
    }
  }
  if (dataStart == std::string::npos) {
    ShowMessage(kNoNumericData, torvi::ProgramName().c_str());
    return 0;
  }
  const std::string_view data = std::string_view(contents).substr(dataStart);
  DWORD count = count_;
  if (count == 0) {
    std::size_t n = 0;
    text::Lines counting(data);
    while (counting.Next(&line)) ++n;
    if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
    count = static_cast<DWORD>(n);
  } else if (count > contents.size()) {
    // Every value takes at least one byte: a count beyond the file's size is not this file's.
    ReportError(torvi::ERROR_INVALID_DATA);
    Reset();
    return 0;
  }
  format_ = format;
  SetPath(path);
  if (!load) {
    SetCountOnly(count);
    return 1;
  }
  // Drops the samples but leaves count_ at the requested number, even when the file turns out to
  // hold fewer values.
  if (!AllocateSamples(count)) return 0;

  DWORD present = 0;
  bool overflow = false;
  if (decimals) {
    // Two passes are needed: the scale depends on the largest magnitude, which is not known until
    // every value has been seen. With a largest value of 2.5, 2.5 is stored as 32767 and -1.25 as
    // -16383.
    double largest = 0.0;
    text::Lines values(data);
    // The count is tested first, so values beyond the expected number neither affect the scale nor
    // get stored.
    while (present < count && values.Next(&line)) {
      largest = std::max(largest, std::fabs(text::ParseDecimal(line)));
      ++present;
    }
    // An all-zero file keeps the unit scale rather than dividing by zero.
    SetScaling(largest > 0.0 ? static_cast<float>(largest) : 1.0f, 32767.0f, 0);
    text::Lines again(data);
    for (DWORD i = 0; i < present && again.Next(&line); ++i) {
      samples_[i] = ToSample(static_cast<float>(text::ParseDecimal(line)));
    }
  } else {
    text::Lines values(data);
    while (present < count && values.Next(&line)) {
      const long long value = text::ParseInteger(line);
      // Out of 16 bits: the low 16 bits, as a 16-bit store keeps them.
      if (value < -32768 || value > 32767) overflow = true;
      // 40000 is stored as -25536. The message about it is shown once after the loop, however many
      // values overflow.
      samples_[present++] = static_cast<short>(static_cast<std::uint16_t>(static_cast<unsigned long long>(value)));
    }
  }
  if (present < count) {
    // A file shorter than its count: the samples it does not supply are 0.
    std::fill(samples_.begin() + present, samples_.end(), short{0});
    // Reported, yet the read still succeeds and returns 1 with the padded samples.
    ReportError(torvi::ERROR_HANDLE_EOF);
  }
  if (overflow) ShowMessage(kOverflow, torvi::ProgramName().c_str());
  ForgetExtremes();
  return 1;
}

int DataSignalBase::WriteText(const char* path, FOURCC format) { return WriteTextLines(path, format, ""); }

// Writes an optional header line, then one value to a line. The text formats share it, and
// DataRichSignal passes its own header through here.
int DataSignalBase::WriteTextLines(const char* path, FOURCC format, const std::string& header) {
  if (!IsText(format) || !path) return 0;
  text::Output out;
  if (!out.Create(path)) return 0;
  std::string block;
  if (!header.empty()) block = header + "\r\n";
  const bool read = ForEachBlock([&](const short* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (format == kTextFloat) {
        // The float format writes physical values, so the present scaling goes into the file; the
        // integer format writes the bare sample codes.
        text::AppendFixed(block, ToPhysical(samples[i]));
      } else {
        text::AppendInteger(block, samples[i]);
      }
      block += "\r\n";
      // Put out whenever 64 KiB have gathered, so the text of a long signal is never all in
      // memory.
      if (block.size() >= 1 << 16) {
        out.Put(block);
        block.clear();
      }
    }
    return true;
  });
  // Leaving before Finish gives up the output, as in WriteRaw.
  if (!read) return 0;
  out.Put(block);
  if (!out.Finish()) return 0;
  SetPath(path);
  return 1;
}

// Hands the samples to take in order, in blocks of at most kBlockSamples. Samples held in memory
// win over a stream. The pointer is good only during the call, since a stream's blocks share one
// buffer. It returns false when take does or when reading fails.
bool DataSignalBase::ForEachBlock(const std::function<bool(const short*, std::size_t)>& take) const {
  if (!samples_.empty()) {
    for (std::size_t done = 0; done < samples_.size();) {
      const std::size_t n = std::min(kBlockSamples, samples_.size() - done);
      if (!take(samples_.data() + done, n)) return false;
      done += n;
    }
    return true;
  }
  // A signal described without its samples gives none, as it always did.
  if (!stream_) return true;
  std::vector<short> block;
  try {
    // A signal shorter than a block gets a buffer of its own size. With a count of 0 the buffer is
    // empty, but then the loop below does not run.
    block.resize(std::min<std::size_t>(kBlockSamples, count_));
  } catch (const std::bad_alloc&) {
    ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  for (DWORD done = 0; done < count_;) {
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(block.size(), count_ - done));
    if (!stream_->Read(streamChannel_, done, n, block.data())) {
      ReportError(0);
      return false;
    }
    if (!take(block.data(), n)) return false;
    done += n;
  }
  return true;
}

// Opens the stream on path_, so the path must be set first. When it cannot be opened, the signal
// is reset and the count set before is lost.
bool DataSignalBase::SetStream(const SampleLayout& layout) {
  stream_ = SampleStream::Open(path_, layout);
  streamChannel_ = 0;
  if (!stream_) {
    ReportError(0);
    Reset();
    return false;
  }
  return true;
}

// Conversions and measures --------------------------------------------------------------------

float DataSignalBase::ToPhysical(int sample) const {
  ASSERT(range_ != 0.0f);
  // The sample lying range_ above zero_ converts to exactly scale_: with scale 5, range 32767 and
  // zero 0, sample 32767 gives 5.0.
  return static_cast<float>(sample - zero_) * scale_ / range_;
}

// Undoes ToPhysical, but cuts the fraction toward zero instead of rounding, so a value sent there
// and back can land one step nearer to 0. Values beyond 16 bits stop at the limits.
short DataSignalBase::ToSample(float value) const {
  ASSERT(scale_ != 0.0f);
  return Saturate16(std::trunc(static_cast<double>(value / scale_ * range_ + static_cast<float>(zero_))));
}

// Rounds to the nearest sample: at 20000 Hz, 1.53 ms is 30.6 and gives 31. The result is not
// limited to the signal's count; window functions clip it themselves.
DWORD DataSignalBase::MsToSample(float ms) const {
  ASSERT(rate_ != 0);
  const float index = static_cast<float>(rate_) / 1000.0f * ms + 0.5f;
  // Written as a negated test so that NaN gives 0 as well as negative times. The upper limit on
  // the next line keeps the cast to DWORD defined.
  if (!(index > 0.0f)) return 0;
  return index >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<DWORD>(index);
}

float DataSignalBase::SampleToMs(DWORD index) const {
  ASSERT(rate_ != 0);
  // A signal without a rate gives 0 ms where ASSERT lets the call go on, instead of dividing by
  // zero.
  return rate_ != 0 ? static_cast<float>(index) * 1000.0f / static_cast<float>(rate_) : 0.0f;
}

short DataSignalBase::GetSample(DWORD index) const {
  ASSERT(index < samples_.size());
  // Tested against the samples held, not against count_, so a signal known only by its count or
  // read through a stream gives 0 here.
  return index < samples_.size() ? samples_[index] : 0;
}

// Scans the whole signal at the first call and answers from the cache until ForgetExtremes is
// called.
void DataSignalBase::GetExtremes(short* minimum, short* maximum) {
  if (!extremesKnown_) {
    DWORD at = 0;
    // The positions are not wanted, so one variable serves for both of them.
    FindExtremes(0, count_, &minimum_, &at, &maximum_, &at);
    extremesKnown_ = true;
  }
  if (minimum) *minimum = minimum_;
  if (maximum) *maximum = maximum_;
}

void DataSignalBase::GetPhysicalExtremes(float* minimum, float* maximum) {
  short low = 0, high = 0;
  GetExtremes(&low, &high);
  if (minimum) *minimum = ToPhysical(low);
  if (maximum) *maximum = ToPhysical(high);
}

void DataSignalBase::FindExtremes(DWORD from, DWORD to, short* minimum, DWORD* minIndex, short* maximum,
                                  DWORD* maxIndex) const {
  OrderWindow(count_, &from, &to);
  // Each starts at the opposite end of the range, so the first sample replaces them. For an empty
  // window they come back unchanged, with a minimum above the maximum, which is how a caller can
  // recognise it.
  short low = 32767, high = -32768;
  DWORD lowAt = from, highAt = from;
  for (DWORD i = from; i < to && i < samples_.size(); ++i) {
    // The strict comparison keeps the first position when a value occurs more than once.
    if (samples_[i] < low) {
      low = samples_[i];
      lowAt = i;
    }
    if (samples_[i] > high) {
      high = samples_[i];
      highAt = i;
    }
  }
  if (minimum) *minimum = low;
  if (minIndex) *minIndex = lowAt;
  if (maximum) *maximum = high;
  if (maxIndex) *maxIndex = highAt;
}

void DataSignalBase::FindExtremesMs(float from, float to, short* minimum, float* minMs, short* maximum,
                                    float* maxMs) const {
  DWORD lowAt = 0, highAt = 0;
  FindExtremes(MsToSample(from), MsToSample(to), minimum, &lowAt, maximum, &highAt);
  if (minMs) *minMs = SampleToMs(lowAt);
  if (maxMs) *maxMs = SampleToMs(highAt);
}

// Averages only the samples strictly between low and high. None at all gives 0, which cannot be
// told from a true mean of 0; GetStdDev gives -1 in that case.
float DataSignalBase::GetMean(DWORD from, DWORD to, int low, int high) const {
  OrderWindow(count_, &from, &to);
  double sum = 0.0;
  const int n = VisitBetween(samples_, from, to, low, high, [&](short s) { sum += s; });
  return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

// Divides by the number of samples, not by one less, so a single sample gives 0. It goes over the
// window twice, as the mean must be known first.
float DataSignalBase::GetStdDev(DWORD from, DWORD to, int low, int high) const {
  // GetMean orders only its own copies of the bounds, so the second pass needs them ordered here.
  OrderWindow(count_, &from, &to);
  const double mean = GetMean(from, to, low, high);
  double squares = 0.0;
  const int n = VisitBetween(samples_, from, to, low, high, [&](short s) { squares += (s - mean) * (s - mean); });
  if (n == 0) return -1.0f;
  return static_cast<float>(std::sqrt(squares / n));
}

// Repairs -------------------------------------------------------------------------------------

int DataSignalBase::HoldFill(DWORD start, DWORD end) {
  // The sample at start is kept and end is not touched: 10 and 14 overwrite 11 to 13. Here end may
  // equal the size, so the tail can be filled; the interpolations read the sample at end and must
  // stop one earlier.
  if (end < start || end - start < 2 || end > samples_.size()) return 0;
  std::fill(samples_.begin() + start + 1, samples_.begin() + end, samples_[start]);
  ForgetExtremes();
  return 1;
}

int DataSignalBase::InterpolateLinear(DWORD start, DWORD end) {
  if (end < start || end - start < 2 || end >= samples_.size()) return 0;
  const double first = samples_[start];
  const double rise = samples_[end] - first;
  const double span = end - start;
  // Between 0 at start and 100 four samples later this gives 25, 50 and 75. The two end samples
  // are left alone.
  for (DWORD i = start + 1; i < end; ++i) samples_[i] = Rounded(first + rise * (i - start) / span);
  ForgetExtremes();
  return 1;
}

int DataSignalBase::InterpolateParabolic(DWORD start, DWORD end) {
  if (end < start || end - start < 2 || end >= samples_.size()) return 0;
  // Both end values are taken before the loops, which write over the end positions as well, with
  // the same values.
  const double first = samples_[start];
  const double last = samples_[end];
  const double rise = last - first;
  const double span = end - start;
  const DWORD middle = start + (end - start) / 2;
  // From s[start] up to the midpoint, then from the midpoint to s[end]: both halves meet there
  // at about half the rise.
  const double before = (middle - start) * span;
  // Converted to double before subtracting, because middle lies below end and the unsigned
  // difference would wrap. The result is negative, which bends the second half the other way.
  const double after = (static_cast<double>(middle) - end) * span;
  for (DWORD i = start; i <= middle; ++i) {
    // From 0 to 100 over four samples before is 2 * 4 = 8: the first step gives 12.5, stored as
    // 13, and the midpoint 400 / 8 = 50. The second half then gives 87.5, stored as 88, and ends
    // on 100.
    const double x = i - start;
    samples_[i] = Rounded(first + x * x * rise / before);
  }
  for (DWORD i = middle + 1; i <= end; ++i) {
    const double x = static_cast<double>(i) - end;
    samples_[i] = Rounded(last + x * x * rise / after);
  }
  ForgetExtremes();
  return 1;
}

// Errors ----------------------------------------------------------------------------------------

void DataSignalBase::ReportError(DWORD code) { LibErrorMsg(code, true); }

// The text goes through "%s", so a percent sign in it is not taken as a format.
void DataSignalBase::ShowMessage(const char* text, const char* caption) { LibErrorMsg::Error(caption, "%s", text); }

// State ---------------------------------------------------------------------------------------

void DataSignalBase::AssertValid() const {
  ASSERT(!samples_.empty());
  ASSERT(rate_ != 0);
  ASSERT(count_ != 0);
}

void DataSignalBase::Dump() const {
  torvi::TraceFormat("Fs : %d, Sample count : %u\n", rate_, static_cast<unsigned>(count_));
}

// Worked out afresh at each call; valid_ only keeps the latest answer.
int DataSignalBase::IsValid() {
  // A negative rate (from a text header) is no rate: it would be written as about 4.29e9 Hz.
  valid_ = HasSamples() && rate_ > 0 && count_ != 0 ? 1 : 0;
  return valid_;
}

void DataSignalBase::Reset() {
  // Swapping with an empty vector gives the memory back, which clear would not do.
  SampleVector().swap(samples_);
  stream_.reset();
  streamChannel_ = 0;
  count_ = 0;
  rate_ = 0;
  ForgetExtremes();
  // The neutral scaling, where sample 32767 converts to 1.0. Path, format and the streaming
  // setting are left as they are.
  scale_ = 1.0f;
  range_ = 32767.0f;
  zero_ = 0;
}

// Sets the count without providing samples. Samples already held stay only if their number
// matches, so the vector never disagrees with count_ unless it is empty.
void DataSignalBase::SetCountOnly(DWORD count) {
  if (samples_.size() != count) SampleVector().swap(samples_);
  count_ = count;
  ForgetExtremes();
}

// Makes room for count samples, which the caller must then fill. Rate and scaling survive a
// success, so they can be set beforehand; running out of memory resets them with the rest.
bool DataSignalBase::AllocateSamples(DWORD count) {
  // The old samples go first: a long recording is never held twice.
  SampleVector().swap(samples_);
  stream_.reset();
  try {
    samples_.resize(count);
  } catch (const std::bad_alloc&) {
    ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
    Reset();
    return false;
  }
  count_ = count;
  ForgetExtremes();
  return true;
}

// Must follow every change to the samples. The values set here are the ones FindExtremes gives for
// an empty window.
void DataSignalBase::ForgetExtremes() {
  minimum_ = 32767;
  maximum_ = -32768;
  extremesKnown_ = false;
}

}  // namespace chunkel
