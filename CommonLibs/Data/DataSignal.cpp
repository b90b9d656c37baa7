/*
 * Holds one channel as 16-bit codes with the descriptors that scale them, and derives values,
 * statistics and pitch periods from it. The constructors, InitSamples and SetSamples fill samples_
 * and descriptor_; range_ and span_ are then worked out from the descriptor, and CodeToValue and
 * ValueToCode rely on them. Times in milliseconds pass through MsToIndex, so the sampling rate
 * must be set before any time-based call. The statistics clip their limits with Window, then scan
 * the codes and convert them. A signal counts as valid once its descriptor size is non-zero and it
 * holds samples. Channel names, units and default ranges come from a fixed table searched by
 * four-character code.
 */
#include "DataSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <new>

#include "DataCurve.h"
#include "DataRiff.h"
#include "DebugAssert.h"
#include "ProgramName.h"
#include "SignalRecordIo.h"
#include "Trace.h"

namespace {

// Codes of fewer than four letters are padded with spaces, and a lookup must use the same padding
// to match. Keep the number of rows equal to kRowCount: with fewer rows the rest would be
// zero-filled, with null name and unit pointers.
constexpr ChannelType kChannelTypes[ChannelTypeTable::kRowCount] = {
    {FourCC("oaf "), "Oral Airflow", "dm3/s", -10, 10},
    {FourCC("naf "), "Nasal Airflow", "dm3/s", -10, 10},
    {FourCC("f0  "), "Fundamental frequency", "Hz", 0, 2000},
    {FourCC("glo "), "Glottographic", "", -1, 1},
    {FourCC("iop "), "Intra-oral pressure", "hPa", -200, 200},
    {FourCC("sgp "), "Sub-glottal pressure", "hPa", -200, 200},
    {FourCC("wave"), "Speech", "", -1, 1},
    {FourCC("wav2"), "Speech #2", "", -1, 1},
    {FourCC("wav3"), "Speech #3", "", -1, 1},
    {FourCC("wav4"), "Speech #4", "", -1, 1},
    {FourCC("myo "), "Electromyographic #1", "", -1, 1},
    {FourCC("myo2"), "Electromyographic #2", "", -1, 1},
    {FourCC("myo3"), "Electromyographic #3", "", -1, 1},
    {FourCC("myo4"), "Electromyographic #4", "", -1, 1},
    {FourCC("myo5"), "Electromyographic #5", "", -1, 1},
    {FourCC("myo6"), "Electromyographic #6", "", -1, 1},
    {FourCC("time"), "Timing", "", -1, 1},
    {FourCC("fft "), "Fast Fourier Transform", "", -120, 120},
    {FourCC("int "), "Intensity RMS", "dB", 0, 120},
    {FourCC("sf  "), "Singing formant intensity", "dB", 0, 120},
    {FourCC("spec"), "Spectrogram", "", -120, 120},
    {FourCC("epg "), "Electropalatographic frame", "", 0, 1},
    {FourCC("movx"), "x axis movement", "", -1, 1},
    {FourCC("movy"), "y axis movement", "", -1, 1},
    {FourCC("paus"), "pause", "", 0, 1},
    {FourCC("eggw"), "EGG closed quotient", "", 0, 1},
};


// Today's local date in the given format (year, month 1-12, day), cut to the date field.
void FormatToday(char (&field)[20], const char* format) {
  // localtime returns a pointer to storage shared by the whole process, so the result is copied
  // into today while the lock is held. The lock only orders callers of this function, not other
  // uses of localtime.
  static std::mutex mutex;
  std::tm today{};
  {
    std::lock_guard<std::mutex> lock(mutex);
    const std::time_t now = std::time(nullptr);
    today = *std::localtime(&now);
  }
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  std::snprintf(text, sizeof text, format, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  CopyFixedText(field, text);
}

}  // namespace

// Channel type table --------------------------------------------------------------------------

const ChannelType* ChannelTypeTable::Rows() { return kChannelTypes; }

const ChannelType* ChannelTypeTable::Find(FOURCC code) {
  for (const ChannelType& row : kChannelTypes) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

const char* ChannelTypeTable::GetTypeName(FOURCC code) {
  const ChannelType* row = Find(code);
  return row ? row->name : "";
}

const char* ChannelTypeTable::GetTypeUnit(FOURCC code) {
  const ChannelType* row = Find(code);
  return row ? row->unit : "";
}

const char* ChannelTypeTable::GetTypeDefaults(FOURCC code, float* minimum, float* maximum) {
  const ChannelType* row = Find(code);
  // A known channel without a unit returns an empty text, so "?" is what tells an unknown code
  // apart.
  if (!row) return "?";
  if (minimum) *minimum = row->defaultMin;
  if (maximum) *maximum = row->defaultMax;
  return row->unit;
}

// Construction ----------------------------------------------------------------------------------

DataSignal::DataSignal() {
  Init();
  SetDefaults();
}

DataSignal::DataSignal(const char* name, const SignalDescriptor* descriptor, const AcqDescriptor* acq,
                       const short* samples) {
  // Clearing first means that each early return below leaves descriptor size 0 and no samples,
  // which IsValid reports as invalid.
  Init();
  if (!name) {
    torvi::TraceText("DataSignal::Constructor, filename is NULL\n");
    return;
  }
  if (!descriptor) {
    torvi::TraceText("DataSignal::Constructor, invalid signal descriptor\n");
    return;
  }
  if (!samples) {
    torvi::TraceText("DataSignal::Constructor, invalid datas\n");
    return;
  }
  // strnlen stops at kMaxFileName, so a longer name is cut to 259 characters.
  fileName_.assign(name, strnlen(name, kMaxFileName));
  ASSERT(descriptor->sampleCount != 0);
  if (descriptor->sampleCount == 0) return;
  descriptor_ = *descriptor;
  samples_.assign(samples, samples + descriptor->sampleCount);
  if (acq) {
    acq_ = *acq;
  } else {
    acq_.size = AcqDescriptor::kSize;
  }
  info_.size = SignalInfo::kSize;
  FormatToday(info_.creationDate, "%4d-%02d-%02d");
  CopyFixedText(info_.copyright, kMaker);
  CopyFixedText(info_.software, "generated");
  // The caller's descriptor is taken as it is, including its size field. If that is 0 the signal
  // is invalid, range_ and span_ stay 0, and CodeToValue answers 0.
  if (IsValid()) ComputeRangeAndSpan();
}

namespace {

// Cuts toward zero and saturates, because converting an out-of-range double to short is undefined:
// 40000 gives 32767 and 12.9 gives 12. The first test is negated so that NaN enters it too, and
// NaN gives 0.
short TruncToCode(double v) {
  if (!(v > -32768.0)) return v != v ? 0 : -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<short>(v);
}

// The samples strictly between s and e, both already set, by the curve's fill mode.
void FillBetween(short* samples, unsigned count, unsigned s, unsigned e, int mode) {
  // With fewer than two steps from s to e there is no sample in between. Points that fall on the
  // same sample or run backwards also end here, before e - s could wrap around.
  if (e >= count || e <= s || e - s < 2) return;
  switch (mode) {
    case 1: {
      const float a = samples[s];
      // Codes 0 at s = 10 and 100 at e = 14 give a slope of 25, so samples 11 to 13 become 25, 50
      // and 75.
      const float slope = (static_cast<float>(samples[e]) - a) / static_cast<float>(e - s);
      for (unsigned i = s + 1; i < e; ++i) samples[i] = TruncToCode(static_cast<float>(i - s) * slope + 0.5f + a);
      break;
    }
    case 2: {
      // Two half-parabolas, flat at both ends, meeting half-way.
      const float vs = samples[s];
      const float ve = samples[e];
      const float d = ve - vs;
      const float mid = static_cast<float>(s + e) / 2.0f;
      const float n = static_cast<float>(e - s);
      // The factors make both halves reach the middle value vs + d / 2 at mid. With s = 0, e = 4
      // and codes 0 and 100, a1 is 12.5 and a2 is -12.5, and the five codes are 0, 13, 50, 88 and
      // 100.
      const float a1 = d / ((mid - static_cast<float>(s)) * n);
      const float a2 = d / ((mid - static_cast<float>(e)) * n);
      // When s + e is odd, mid falls between two samples; half is then the lower one, and the
      // second loop starts just after it, so no sample is skipped or written twice.
      const unsigned half = static_cast<unsigned>(mid);
      for (unsigned i = s; i <= half; ++i) {
        const float di = static_cast<float>(i - s);
        samples[i] = TruncToCode(di * di * a1 + vs + 0.5f);
      }
      for (unsigned i = half + 1; i <= e; ++i) {
        const float di = static_cast<float>(e - i);
        samples[i] = TruncToCode(di * di * a2 + ve + 0.5f);
      }
      break;
    }
    // Any mode other than 1 or 2 holds the code of the earlier point.
    default:
      for (unsigned i = s + 1; i < e; ++i) samples[i] = samples[s];
      break;
  }
}

}  // namespace

DataSignal::DataSignal(FOURCC type, unsigned rate, float durationMs, const DataCurve* curve, int fillMode) {
  Init();
  ASSERT(rate > 0 && durationMs > 0 && curve != nullptr);
  if (rate == 0 || !(durationMs > 0) || !curve || curve->GetCount() == 0) return;
  descriptor_.size = SignalDescriptor::kSize;
  // The rate has to be stored before MsToIndex is called, here and in indexOf, because MsToIndex
  // reads it from the descriptor. At 1000 Hz, 250 ms gives 250 samples.
  descriptor_.samplingRate = rate;
  const unsigned count = MsToIndex(durationMs);
  // The duration is shorter than half a sample. The size goes back to 0 so that the signal stays
  // invalid.
  if (count == 0) {
    descriptor_.size = 0;
    return;
  }
  descriptor_.sampleCount = count;
  samples_.assign(count, 0);

  float lowest = 0, highest = 0;
  curve->GetYRange(&lowest, &highest);
  // Keeps the divisor below from being 0 for a curve that is flat at 0. The widened range also
  // sets the scale of other flat curves: one flat at 5 gets a largest value of 6 and the code
  // 27305.
  if (lowest == highest) highest += 1;
  const float largest = std::max(std::fabs(lowest), std::fabs(highest));
  const double scale = 32767.0 / largest;
  short* out = samples_.data();
  // Points beyond the duration are clipped to the last sample.
  auto indexOf = [&](unsigned i) { return std::min(MsToIndex(curve->GetX(i)), count - 1); };
  auto codeOf = [&](unsigned i) { return TruncToCode(curve->GetY(i) * scale); };

  // Samples before the first point take that point's code, and the loop after the last point does
  // the same with the last code, so the curve need not span the whole duration.
  unsigned e = indexOf(0);
  out[0] = out[e] = codeOf(0);
  for (unsigned i = 1; i < e; ++i) out[i] = out[0];
  for (unsigned p = 1; p < curve->GetCount(); ++p) {
    const unsigned s = indexOf(p - 1);
    e = indexOf(p);
    // When two neighbouring points land on the same sample, the later one wins because out[e] is
    // written second.
    out[s] = codeOf(p - 1);
    out[e] = codeOf(p);
    FillBetween(out, count, s, e, fillMode);
  }
  for (unsigned i = e + 1; i < count; ++i) out[i] = out[e];

  // Needs the sample count and the finished codes. SetDescriptor then stores the largest value as
  // the range with zero code 0 and full scale 32767, which undoes the scale used above when codes
  // are read back as values.
  UpdateCodeExtrema();
  SetDescriptor(type, largest, nullptr, nullptr, 0, 32767);
  IsValid();
}

DataSignal::DataSignal(const DataSignal& other) : CObject() {
  Init();
  Copy(other);
}

// Defined here and not in the header because destroying the unique_ptr to DataRiff needs the
// complete type, which the header only declares.
DataSignal::~DataSignal() = default;

// Clears the records, samples and tables but leaves the chunk tree alone; Reset frees that before
// calling here.
void DataSignal::Init() {
  descriptor_ = SignalDescriptor{};
  acq_ = AcqDescriptor{};
  info_ = SignalInfo{};
  samples_.clear();
  pitchPeriods_.clear();
  eggCycles_.clear();
  calibration1_ = calibration2_ = 0;
  uncalibrated_ = false;
  pitchSource_ = 0;
  range_ = span_ = 0;
  valid_ = 0;
  fileName_.clear();
  fileType_ = kNoFile;
}

// The descriptor size stays 0 on purpose of the checks elsewhere: the new signal is not valid yet,
// and InitSamples, which demands size 0, can still fill it.
void DataSignal::SetDefaults() {
  fileType_ = kWsigFile;
  info_.size = SignalInfo::kSize;
  acq_.size = AcqDescriptor::kSize;
  descriptor_.type = FourCC("wave");
  descriptor_.rangeInteger = 1;
}

void DataSignal::Reset() {
  // Assigning a new vector gives the memory back, whereas the clear() in Init would keep the
  // capacity.
  samples_ = std::vector<short>();
  FreeTree();
  Init();
}

void DataSignal::FreeTree() {
  // The four raw pointers refer to chunks inside the tree, so they must be cleared together with
  // it.
  tree_.reset();
  treeDescriptor_ = treeAcq_ = treeInfo_ = treeData_ = nullptr;
}

// Reset empties this signal before anything is read, so other must be a different object. The
// pitch periods, EGG cycles, calibration and pitch source are not taken over and stay cleared, and
// no chunk tree is shared.
void DataSignal::Copy(const DataSignal& other) {
  Reset();
  fileType_ = other.fileType_;
  descriptor_ = other.descriptor_;
  acq_ = other.acq_;
  info_ = other.info_;
  samples_ = other.samples_;
  fileName_ = other.fileName_;
  range_ = other.range_;
  span_ = other.span_;
  IsValid();
}

bool DataSignal::IsValid() {
  // Worked out afresh at each call. The descriptor's sample count is not compared with the number
  // of samples held; UsableCount deals with that difference.
  valid_ = descriptor_.size != 0 && !samples_.empty();
  return valid_ != 0;
}

void DataSignal::AssertValid() const {
  ASSERT(!samples_.empty());
  ASSERT(descriptor_.samplingRate != 0);
}

void DataSignal::Dump() const {
  torvi::TraceFormat("Name : %s, Type : %s\nFreq : %u, Sample count : %u\n", fileName_.c_str(),
                     descriptor_.name, descriptor_.samplingRate, descriptor_.sampleCount);
}

// Must run again after a change to the range, the full scale or the zero code if values are to
// follow it. An integer part of 1 with 500000 millionths gives a range of 1.5, and a full scale of
// 4095 with zero 2047 gives a span of 2048.
void DataSignal::ComputeRangeAndSpan() {
  range_ = static_cast<float>(descriptor_.rangeInteger + descriptor_.rangeMicros / 1000000.0);
  span_ = static_cast<float>(descriptor_.fullScaleCode - descriptor_.zeroCode);
}

// Looks at no more samples than are really held. Without samples the earlier extrema stay.
void DataSignal::UpdateCodeExtrema() {
  const unsigned n = std::min<std::size_t>(descriptor_.sampleCount, samples_.size());
  if (n == 0) return;
  const auto [lo, hi] = std::minmax_element(samples_.begin(), samples_.begin() + n);
  descriptor_.smallestCode = *lo;
  descriptor_.largestCode = *hi;
}

// Records -------------------------------------------------------------------------------------------

void DataSignal::SetDescriptor(FOURCC type, double range, const char* unit, const char* name, short zero,
                               short fullScale) {
  // Sets what the codes mean and leaves the sample count, sampling rate and extrema untouched. A
  // null unit is filled from the channel table, which gives an empty text for an unknown type. A
  // null name is filled from the table too, but with an unknown type the previous name stays.
  descriptor_.size = SignalDescriptor::kSize;
  descriptor_.type = type;
  CopyFixedText(descriptor_.unit, unit ? unit : GetTypeUnit(type));
  descriptor_.zeroCode = zero;
  descriptor_.fullScaleCode = fullScale;
  SplitRange(range, &descriptor_.rangeInteger, &descriptor_.rangeMicros);
  if (name) {
    CopyFixedText(descriptor_.name, name);
  } else if (const ChannelType* row = ChannelTypeTable::Find(type)) {
    CopyFixedText(descriptor_.name, row->name);
  }
  ComputeRangeAndSpan();
}

void DataSignal::SetAcqDescriptor(short recorderWord1, short recorderWord2, short channels, LONG sampleCount,
                                  LONG rate, short bits) {
  acq_.size = AcqDescriptor::kSize;
  acq_.recorderWord1 = recorderWord1;
  acq_.recorderWord2 = recorderWord2;
  acq_.channels = channels;
  acq_.sampleCount = sampleCount;
  acq_.samplingRate = rate;
  acq_.bitsPerSample = bits;
  // The 12-bit and 8-bit converters use unsigned codes with the zero near the middle. Any other
  // width keeps the code limits stored before.
  switch (bits) {
    case 16: acq_.largestCode = 32767; acq_.smallestCode = -32768; acq_.zeroCode = 0; break;
    case 12: acq_.largestCode = 4095; acq_.smallestCode = 0; acq_.zeroCode = 2047; break;
    case 8: acq_.largestCode = 255; acq_.smallestCode = 0; acq_.zeroCode = 127; break;
    default: break;
  }
}

int DataSignal::GetAcqDescriptor(AcqDescriptor* out) const {
  // The size field shows whether the record was filled. A default-constructed signal already has
  // size 32, so it answers 1 with the other fields zero.
  if (acq_.size != AcqDescriptor::kSize || !out) return 0;
  *out = acq_;
  return 1;
}

void DataSignal::SetInfo(const char* name, const char* comment) {
  info_.size = SignalInfo::kSize;
  // This format does not pad, so a date reads 2024-3-7, while the constructor from a descriptor
  // writes 2024-03-07. GetCreationDate reads both forms.
  FormatToday(info_.creationDate, "%d-%d-%d");
  CopyFixedText(info_.copyright, kCopyright);
  CopyFixedText(info_.software, torvi::ProgramName().c_str());
  CopyFixedText(info_.name, name);
  CopyFixedText(info_.comment, comment);
}

// Splits the text at its dashes and needs three parts to answer 1. The outputs are written as the
// parts are read, so "2024-3" sets year and month and still answers 0. An empty text leaves all
// three untouched.
int DataSignal::GetCreationDate(int* year, int* month, int* day) const {
  int* outputs[3] = {year, month, day};
  const char* p = info_.creationDate;
  // The length is bounded by the field, so a text that fills all 20 bytes without a NUL is not
  // read past its end.
  const char* end = p + strnlen(info_.creationDate, sizeof info_.creationDate);
  if (p == end) return 0;
  int parts = 0;
  while (parts < 3) {
    const char* dash = std::find(p, end, '-');
    // A part converts as a decimal number up to its first non-digit (none gives 0).
    int value = 0;
    // Digits are taken only while the value is below 100000000, so the result is at most 999999999
    // and fits an int; further digits are ignored.
    const char* q = p;
    bool negative = false;
    if (q < dash && (*q == '+' || *q == '-')) negative = *q++ == '-';
    while (q < dash && *q >= '0' && *q <= '9' && value < 100000000) value = value * 10 + (*q++ - '0');
    if (outputs[parts]) *outputs[parts] = negative ? -value : value;
    ++parts;
    if (dash == end) break;
    p = dash + 1;
  }
  return parts == 3 ? 1 : 0;
}

// Replaces the whole table with a copy. The records must not point into the table itself, as a
// pointer from GetPitchPeriods does, because vector::assign does not allow it. A null pointer or
// zero count changes nothing, so this cannot be used to empty the table.
void DataSignal::SetPitchPeriods(const PitchPeriod* records, unsigned count) {
  ASSERT(records != nullptr && count != 0);
  if (!records || count == 0) return;
  pitchPeriods_.assign(records, records + count);
}

// The pointer leads into this signal's own table: the caller can edit records in place but must
// not free it. It is no longer usable once the table is replaced or the signal is reset.
PitchPeriod* DataSignal::GetPitchPeriods(int* count) {
  if (count) *count = static_cast<int>(pitchPeriods_.size());
  return pitchPeriods_.empty() ? nullptr : pitchPeriods_.data();
}

void DataSignal::SetEggCycles(const EggCycle* records, int count) {
  ASSERT(records != nullptr && count > 0);
  if (!records || count <= 0) return;
  eggCycles_.assign(records, records + count);
}

EggCycle* DataSignal::GetEggCycles(int* count) {
  if (count) *count = static_cast<int>(eggCycles_.size());
  return eggCycles_.empty() ? nullptr : eggCycles_.data();
}

void DataSignal::SetPitchSource(int a, int b) { pitchSource_ = a + 2 * b; }

void DataSignal::SetIntensityCalibration(LONG value1, LONG value2) {
  calibration1_ = value1;
  calibration2_ = value2;
}

void DataSignal::GetIntensityCalibration(LONG* value1, LONG* value2) const {
  if (value1) *value1 = calibration1_;
  if (value2) *value2 = calibration2_;
}

// Getters ----------------------------------------------------------------------------------------

void DataSignal::GetCodeRange(short* smallest, short* largest) const {
  // These are the extrema stored in the descriptor, not a new scan, so codes changed through
  // GetData or GetSamples do not show here.
  if (smallest) *smallest = descriptor_.smallestCode;
  if (largest) *largest = descriptor_.largestCode;
}

void DataSignal::GetValueRange(float* smallest, float* largest) const {
  if (smallest) *smallest = CodeToValue(descriptor_.smallestCode);
  if (largest) *largest = CodeToValue(descriptor_.largestCode);
}

// Samples -------------------------------------------------------------------------------------------

int DataSignal::InitSamples(unsigned rate, unsigned count, const short* samples) {
  ASSERT(descriptor_.size == 0 && samples_.empty());
  ASSERT(rate != 0 && count != 0 && samples != nullptr);
  // Fills an empty signal only; SetSamples is the one that replaces existing samples.
  if (descriptor_.size != 0 || !samples_.empty() || rate == 0 || count == 0 || !samples) return 0;
  samples_.assign(samples, samples + count);
  descriptor_.size = SignalDescriptor::kSize;
  descriptor_.type = FourCC("wave");
  descriptor_.sampleCount = count;
  descriptor_.samplingRate = rate;
  UpdateCodeExtrema();
  descriptor_.zeroCode = 0;
  descriptor_.fullScaleCode = 32767;
  descriptor_.rangeInteger = 1;
  descriptor_.rangeMicros = 0;
  // The same results ComputeRangeAndSpan would give for a range of 1 and codes from 0 to 32767.
  range_ = 1.0f;
  span_ = 32767.0f;
  IsValid();
  return 1;
}

// Swaps in new samples but keeps the type, unit, range and zero code, so the new codes must use
// the same scale. The descriptor size is not set either: a signal that had none stays invalid
// although this answers 1. The samples must not point into this signal's own data.
int DataSignal::SetSamples(unsigned rate, unsigned count, const short* samples) {
  ASSERT(rate != 0 && count != 0 && samples != nullptr);
  if (rate == 0 || count == 0 || !samples) return 0;
  samples_.assign(samples, samples + count);
  descriptor_.sampleCount = count;
  descriptor_.samplingRate = rate;
  UpdateCodeExtrema();
  IsValid();
  return 1;
}

// Has two modes. With end 0 it returns a pointer into the signal's own samples and ignores buffer.
// Otherwise it copies start to end, both included, so 10 and 19 give 10 samples. A null *buffer is
// allocated here with new[] and the caller must delete[] it; a buffer passed in must have room for
// all of them. Indices out of range are refused, not clipped.
short* DataSignal::GetSamples(unsigned start, unsigned end, short** buffer) {
  if (!IsValid()) return nullptr;
  const unsigned count = GetSampleCount();
  if (start >= count) {
    torvi::TraceText("DataSignal::GetSamples(), index > nsamples\n");
    return nullptr;
  }
  if (end == 0) return samples_.data() + start;
  if (end < start || end >= count) {
    torvi::TraceText("DataSignal::GetSamples, second index is invalid\n");
    return nullptr;
  }
  if (!buffer) {
    torvi::TraceText("DataSignal::GetSamples, result is invalid\n");
    return nullptr;
  }
  const std::size_t n = static_cast<std::size_t>(end) - start + 1;
  if (!*buffer) *buffer = new short[n];
  std::copy_n(samples_.data() + start, n, *buffer);
  return *buffer;
}

short DataSignal::GetSample(unsigned i) const {
  const unsigned count = std::min<std::size_t>(GetSampleCount(), samples_.size());
  ASSERT(i < count);
  if (count == 0) return 0;
  // An index past the end gives the last sample, so times at or beyond the duration still yield a
  // code.
  return samples_[std::min(i, count - 1)];
}

short DataSignal::GetSampleAtTime(float ms) const { return GetSample(MsToIndex(ms)); }

float DataSignal::GetValue(unsigned i) const { return CodeToValue(GetSample(i)); }

float DataSignal::GetValueAtTime(float ms) const { return CodeToValue(GetSampleAtTime(ms)); }

// Conversions -------------------------------------------------------------------------------------

unsigned DataSignal::MsToIndex(float ms) const {
  ASSERT(descriptor_.samplingRate != 0);
  // Rounds to the nearest sample: at 44100 Hz, 2.5 ms is 110.25 and gives 110. A float holds whole
  // numbers exactly only up to 16777216, so indices beyond that are approximate.
  const float index = static_cast<float>(descriptor_.samplingRate) / 1000.0f * ms + 0.5f;
  if (!(index > 0)) return 0;  // also NaN
  // Saturates before the cast, which would be undefined for larger values. The result may lie
  // beyond the samples, so callers have to clip it.
  if (index >= 4294967295.0f) return std::numeric_limits<unsigned>::max();
  return static_cast<unsigned>(index);
}

float DataSignal::IndexToMs(unsigned i) const {
  ASSERT(descriptor_.samplingRate != 0);
  if (descriptor_.samplingRate == 0) return 0;
  return static_cast<float>(i) * 1000.0f / static_cast<float>(descriptor_.samplingRate);
}

float DataSignal::CodeToValue(short code) const {
  ASSERT(span_ != 0);
  if (span_ == 0) return 0;
  // With zero 2047, span 2048 and range 10, code 3071 is 1024 above zero and gives 5.
  return static_cast<float>(code - descriptor_.zeroCode) * range_ / span_;
}

short DataSignal::ValueToCode(float value) const {
  ASSERT(range_ != 0);
  if (range_ == 0) return descriptor_.zeroCode;
  // The inverse of CodeToValue, but the result is cut and not rounded. It is limited to the 16-bit
  // range, not to the full scale of a 12-bit signal. NaN gives the zero code.
  const float code = value / range_ * span_ + static_cast<float>(descriptor_.zeroCode);
  if (!(code > -32768.0f)) return code != code ? descriptor_.zeroCode : -32768;
  if (code >= 32767.0f) return 32767;
  return static_cast<short>(code);
}

// Windows and statistics -------------------------------------------------------------------------

unsigned DataSignal::UsableCount() const {
  // The descriptor may announce more samples than are held, so loops over samples_ must use this
  // count and not the descriptor's.
  return static_cast<unsigned>(std::min<std::size_t>(descriptor_.sampleCount, samples_.size()));
}

void DataSignal::Window(unsigned i0, unsigned i1, unsigned* lower, unsigned* upper) const {
  // Callers may give the two limits in either order. With 100 samples, 120 and 90 become the
  // window from 90 up to but not including 100; two equal limits give an empty window.
  if (i1 < i0) std::swap(i0, i1);
  const unsigned count = UsableCount();
  *lower = std::min(i0, count);
  *upper = std::min(i1, count);
}

double DataSignal::GetIntegral(float t0, float t1, int sign) const {
  unsigned lower = 0, upper = 0;
  Window(MsToIndex(t0), MsToIndex(t1), &lower, &upper);
  ASSERT(descriptor_.samplingRate != 0);
  if (descriptor_.samplingRate == 0) return 0;
  double sum = 0;
  for (unsigned i = lower; i < upper; ++i) {
    const float v = CodeToValue(samples_[i]);
    // A positive sign sums only values above zero, a negative sign only those below, and 0 sums
    // both.
    if ((sign > 0 && v <= 0) || (sign < 0 && v >= 0)) continue;
    // Each sample counts for 1 / rate seconds, so an airflow in dm3/s integrates to dm3: 1000
    // samples of 2 at 1000 Hz give 2.
    sum += static_cast<double>(v) / descriptor_.samplingRate;
  }
  return sum;
}

std::vector<float> DataSignal::ValuesInRange(float t0, float t1, float low, float high) const {
  unsigned lower = 0, upper = 0;
  Window(MsToIndex(t0), MsToIndex(t1), &lower, &upper);
  std::vector<float> values;
  for (unsigned i = lower; i < upper; ++i) {
    const float v = CodeToValue(samples_[i]);
    if (v > low && v < high) values.push_back(v);
  }
  return values;
}

float DataSignal::GetMeanInRange(float t0, float t1, float low, float high) const {
  const std::vector<float> values = ValuesInRange(t0, t1, low, high);
  double sum = 0;
  for (float v : values) sum += v;
  // No value in range gives 0, which looks the same as a true mean of 0; GetStdDevInRange tells
  // the two apart by answering -1.
  return values.empty() ? 0.0f : static_cast<float>(sum / values.size());
}

float DataSignal::GetStdDevInRange(float t0, float t1, float low, float high) const {
  const std::vector<float> values = ValuesInRange(t0, t1, low, high);
  if (values.empty()) return -1.0f;
  double sum = 0;
  for (float v : values) sum += v;
  const float mean = static_cast<float>(sum / values.size());
  double squares = 0;
  for (float v : values) squares += (static_cast<double>(v) - mean) * (static_cast<double>(v) - mean);
  // Divides by the number of values, not by one less: 1 and 3 have mean 2 and a deviation of 1.
  const double variance = squares / values.size();
  return variance > 0 ? static_cast<float>(std::sqrt(variance)) : 0.0f;
}

void DataSignal::FindExtremes(unsigned i0, unsigned i1, short* smallest, unsigned* smallestAt, short* largest,
                              unsigned* largestAt) const {
  unsigned lower = 0, upper = 0;
  Window(i0, i1, &lower, &upper);
  // Starting values as stored results have always had them: the largest starts at -32767.
  short lo = 32767, hi = -32767;
  // Both comparisons are strict, so the first of several equal extremes is reported. An empty
  // window keeps the starting values, with smallest 32767 above largest -32767 and both positions
  // at the window's start.
  unsigned loAt = lower, hiAt = lower;
  for (unsigned i = lower; i < upper; ++i) {
    const short c = samples_[i];
    if (c < lo) {
      lo = c;
      loAt = i;
    }
    if (c > hi) {
      hi = c;
      hiAt = i;
    }
  }
  if (smallest) *smallest = lo;
  if (smallestAt) *smallestAt = loAt;
  if (largest) *largest = hi;
  if (largestAt) *largestAt = hiAt;
}

void DataSignal::FindExtremesAtTime(float t0, float t1, short* smallest, float* smallestAt, short* largest,
                                    float* largestAt) const {
  unsigned loAt = 0, hiAt = 0;
  FindExtremes(MsToIndex(t0), MsToIndex(t1), smallest, &loAt, largest, &hiAt);
  if (smallestAt) *smallestAt = IndexToMs(loAt);
  if (largestAt) *largestAt = IndexToMs(hiAt);
}

void DataSignal::FindValueExtremes(unsigned i0, unsigned i1, float* smallest, unsigned* smallestAt, float* largest,
                                   unsigned* largestAt) const {
  // The extremes are found as codes and converted afterwards, so an empty window gives the values
  // of codes 32767 and -32767.
  short lo = 0, hi = 0;
  FindExtremes(i0, i1, &lo, smallestAt, &hi, largestAt);
  if (smallest) *smallest = CodeToValue(lo);
  if (largest) *largest = CodeToValue(hi);
}

void DataSignal::FindValueExtremesAtTime(float t0, float t1, float* smallest, float* smallestAt, float* largest,
                                         float* largestAt) const {
  short lo = 0, hi = 0;
  FindExtremesAtTime(t0, t1, &lo, smallestAt, &hi, largestAt);
  if (smallest) *smallest = CodeToValue(lo);
  if (largest) *largest = CodeToValue(hi);
}

// Code widths ------------------------------------------------------------------------------------

int DataSignal::ConvertTo12Bits() {
  // Zero code 0 marks signed 16-bit codes. A second call does nothing, because the zero code is
  // 2047 by then.
  if (descriptor_.zeroCode != 0) return 0;
  const unsigned count = UsableCount();
  short lo = 4095, hi = 0;
  for (unsigned i = 0; i < count; ++i) {
    // 16-bit -32768 would give -1: kept within the 12-bit codes.
    const short c = static_cast<short>(std::clamp(samples_[i] / 16 + 2047, 0, 4095));
    samples_[i] = c;
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  descriptor_.zeroCode = 2047;
  descriptor_.fullScaleCode = 4095;
  descriptor_.smallestCode = lo;
  descriptor_.largestCode = hi;
  acq_.bitsPerSample = 12;
  acq_.largestCode = 4095;
  acq_.smallestCode = 0;
  return 1;
}

void DataSignal::WidenTo16Bits(int zero, int factor) {
  // Extrema are gathered in the same pass. For 12-bit codes with zero 2047 and factor 16, code 0
  // becomes -32752, and 4095 would become 32768 and is held at 32767.
  const unsigned count = UsableCount();
  short lo = 32767, hi = -32768;
  for (unsigned i = 0; i < count; ++i) {
    // The full-scale code lands one past the largest 16-bit code: clamped, not wrapped.
    const short c = static_cast<short>(std::clamp((samples_[i] - zero) * factor, -32768, 32767));
    samples_[i] = c;
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  descriptor_.zeroCode = 0;
  descriptor_.fullScaleCode = 32767;
  descriptor_.smallestCode = lo;
  descriptor_.largestCode = hi;
  acq_.bitsPerSample = 16;
  acq_.largestCode = 32767;
  acq_.smallestCode = -32768;
}

int DataSignal::ConvertTo16Bits() {
  // A zero code of 2000 or more is taken to mean 12-bit codes, and 2047 is subtracted whatever the
  // exact zero code is. The low four bits lost in ConvertTo12Bits do not come back: 16010 becomes
  // 3047 and returns as 16000.
  if (descriptor_.zeroCode < 2000) return 0;
  WidenTo16Bits(2047, 16);
  return 1;
}

int DataSignal::ConvertFrom8Bits() {
  if (descriptor_.fullScaleCode != 255 || descriptor_.zeroCode <= 0 || descriptor_.zeroCode >= 255) return 0;
  WidenTo16Bits(descriptor_.zeroCode, 256);
  acq_.zeroCode = 0;
  // Has to follow the widening, which sets the zero and full-scale codes read here. With a zero
  // code of 128, the span goes from 127 to 32767.
  ComputeRangeAndSpan();
  return 1;
}

// Pitch periods -------------------------------------------------------------------------------------

int DataSignal::BuildPitchPeriods(const DataSignal* speech) {
  // Works in three steps: cut the F0 contour into unvoiced stretches and voiced periods, close the
  // end of the table, then measure the speech peak within each voiced period. The work is done on
  // a local table that replaces the old one only at the end, so a refusal leaves the old one as it
  // was.
  const unsigned n = UsableCount();
  ASSERT(n != 0 && descriptor_.samplingRate != 0 && span_ != 0);
  if (n == 0 || descriptor_.samplingRate == 0 || span_ == 0) return 0;
  // The index is limited because a time computed from period lengths can round to one past the
  // last sample.
  auto value = [&](unsigned k) { return CodeToValue(samples_[std::min(k, n - 1)]); };
  auto time = [&](unsigned k) { return IndexToMs(k); };

  // The mean of all values under 5 Hz is taken as the offset of the unvoiced parts and is
  // subtracted from each F0: with silence at 2, a reading of 202 means 200 Hz.
  double baselineSum = 0;
  unsigned baselineCount = 0;
  for (unsigned k = 0; k < n; ++k) {
    const float v = value(k);
    if (v < 5) {
      baselineSum += v;
      ++baselineCount;
    }
  }
  const float baseline = baselineCount ? static_cast<float>(baselineSum / baselineCount) : 0.0f;

  // One record per millisecond is the usual room; very high F0 values or very short signals
  // need more, so the table grows, within what any real voice gives: an F0 above kMaxPitchF0
  // or a table beyond kMaxPitchPeriods records makes the signal no F0 contour.
  std::vector<PitchPeriod> table;
  auto refuse = [](const char* why) {
    torvi::TraceFormat("DataSignal::BuildPitchPeriods, %s\n", why);
    return 0;
  };
  try {
    table.reserve(static_cast<std::size_t>(std::min<double>(GetDuration(), n)) + 1);
    PitchPeriod current;
    unsigned k = 0;
    bool unvoiced = value(0) < 10;
    bool done = false;
    while (!done) {
      if (unvoiced) {
        while (k < n && value(k) < 10) ++k;
        // One record with F0 0 covers the whole unvoiced stretch. If it reaches the end of the
        // signal, the loop stops there.
        current.end = time(k);
        current.f0 = 0;
        table.push_back(current);
        current = PitchPeriod{};
        current.start = time(k);
        if (k >= n) break;
        unvoiced = false;
      }
      const short c0 = samples_[k];
      const float f = value(k) - baseline;
      if (!(f <= kMaxPitchF0)) return refuse("F0 beyond the highest voice");
      // The value is at least 10 here and the baseline is below 5, so f is above 5 and the period
      // is under 200 ms.
      const float period = 1000.0f / f;
      // The run lasts while codes stay within 7 of its first code, not of the previous one, so a
      // slow drift ends it too. The first sample matches itself, so l moves past k.
      unsigned l = k;
      while (l < n && std::abs(samples_[l] - c0) <= 7) ++l;
      if (l >= n) {
        l = n - 1;
        done = true;
      }
      const float d = time(l) - time(k);
      if (d > period && !done) {
        // A run longer than one period is split into equal records: 23 ms at 200 Hz is 4.6 periods
        // of 5 ms and gives 5 records of 4.6 ms. Since d exceeds the period, m is at least 1.
        const float periods = d / period + 0.5f;
        // Tested before the cast to unsigned, so a huge count is refused before any record is
        // added.
        if (!(periods < static_cast<float>(kMaxPitchPeriods - table.size()))) return refuse("too many pitch periods");
        const unsigned m = static_cast<unsigned>(periods);
        const float length = d / static_cast<float>(m);
        for (unsigned j = 0; j < m; ++j) {
          current.end = current.start + length;
          current.f0 = value(MsToIndex(current.start)) - baseline;
          table.push_back(current);
          const float next = current.end;
          current = PitchPeriod{};
          current.start = next;
        }
      } else {
        // A run no longer than its period, or the last run of the signal, becomes a single record
        // that keeps the F0 of its first sample.
        current.end = time(l);
        current.f0 = f;
        table.push_back(current);
        current = PitchPeriod{};
        current.start = time(l);
      }
      k = l;
      if (value(k) < 10) unvoiced = true;
      if (table.size() >= kMaxPitchPeriods) return refuse("too many pitch periods");
    }
  } catch (const std::bad_alloc&) {
    return refuse("N.E.M");
  }

  // Records starting in the last 30 ms are dropped; the last one kept closes the table.
  const float duration = GetDuration();
  // The table has at least one record here, because each way out of the loop has added one. The
  // first record is kept even when the signal is shorter than 30 ms.
  std::size_t last = table.size() - 1;
  while (last > 0 && table[last].start >= duration - 30) --last;
  table.resize(last + 1);
  // In a signal of 1000 ms, records starting at 970 or later go, and one starting at 965 becomes
  // an unvoiced record from 965 to 1000.
  table[last].end = duration;
  table[last].f0 = 0;
  table[last].amplitude = 0;

  const unsigned speechCount = speech ? speech->UsableCount() : 0;
  const short speechZero = speech ? speech->GetZero() : 0;
  // A speech zero code above 2000 means 12-bit codes, where the largest swing below zero is 2047.
  const float fullScale = speechZero > 2000 ? 2047.0f : 32767.0f;
  for (PitchPeriod& record : table) {
    record.amplitude = 0;
    record.peakTime = 0;
    if (record.f0 <= 0 || !speech || speech->GetSamplingRate() == 0) continue;
    // The speech signal may have another sampling rate, so periods are matched by time and not by
    // index.
    const unsigned a = speech->MsToIndex(record.start);
    const unsigned b = speech->MsToIndex(record.end);
    // A period that is empty or runs past the speech samples keeps amplitude and peak time 0.
    if (b > speechCount || a >= b) continue;
    // Starting at -1 lets the first sample count even when it is silent. Of several equal peaks
    // the earliest is kept.
    int largest = -1;
    unsigned at = a;
    for (unsigned i = a; i < b; ++i) {
      const int v = std::abs(speech->samples_[i] - speechZero);
      if (v > largest) {
        largest = v;
        at = i;
      }
    }
    record.amplitude = static_cast<float>(largest) / fullScale;
    record.peakTime = speech->IndexToMs(at);
  }
  pitchPeriods_ = std::move(table);
  return 1;
}
