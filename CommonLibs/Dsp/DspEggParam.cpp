/*
 * Measures the fraction of a glottal cycle that lies between closing and opening in an
 * electroglottograph signal. Free functions search a stretch of samples for a minimum, a level
 * crossing or a line-fitted closing instant. The cEggParam constructors copy the samples first,
 * then fill cycles_ from existing period records or from a pitch detection, and set valid_ as the
 * last step. ComputeClosedQuotient works on those copies, so it can be run again with another
 * level.
 */
#include "DspEggParam.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "DspFourier.h"
#include "DspPitch.h"
#include "Trace.h"

namespace {

constexpr float kLowestF0 = 30.0f;
constexpr float kHighestF0 = 3000.0f;

// Interpolated position of the level between samples i - 1 and i; a hit at the start of the
// search has no sample before it in the search and returns the start itself.
float Interpolate(const short* x, int a, int i, float level) {
  if (i == a) return static_cast<float>(a);
  // The search stops at its first hit, so sample i - 1 had not passed the level and the two
  // samples differ: the divisor is not 0. With level 35, x[11] = 30 and x[12] = 40 the result is
  // 11.5.
  return static_cast<float>(i - 1) + (level - x[i - 1]) / static_cast<float>(x[i] - x[i - 1]);
}

// A time in ms as a sample index inside [0, count), or -1: period tables come from files and from
// other channels, so their times are not trusted.
int SampleIndex(float ms, double perMs, int count) {
  const double v = static_cast<double>(ms) * perMs;
  // The range is tested before the cast, since converting NaN or an out-of-range double to int is
  // undefined. A time exactly at the signal's end is refused too, as index count has no sample.
  if (!std::isfinite(v) || v < 0.0 || v >= count) return -1;
  return static_cast<int>(v);
}

}  // namespace

float EggRisingCrossing(const short* x, int a, int b, float level) {
  const float low = x[a];
  const float high = x[b];
  // From low = 100 and high = 300, a level of 0.35 puts the threshold at 170.
  const float l = low + (high - low) * level;
  for (int i = a; i < b; ++i) {
    if (x[i] > l) return Interpolate(x, a, i, l);
  }
  return static_cast<float>(b);
}

float EggFallingCrossing(const short* x, int a, int b, float level) {
  const float low = x[b];
  const float high = x[a];
  const float l = low + (high - low) * level;
  for (int i = a; i < b; ++i) {
    if (x[i] < l) return Interpolate(x, a, i, l);
  }
  return static_cast<float>(b);
}

float EggClosingInstant(const short* x, int a, int b, float level) {
  const float crossing = EggRisingCrossing(x, a, b, level);
  const double low = x[a];
  const double span = static_cast<double>(x[b]) - low;
  if (!(span > 0.0) || !(crossing < static_cast<float>(b))) return crossing;
  // For low = 100 and a span of 200 the band is 140 to 260, which keeps the flat foot and top of
  // the rise out of the fit.
  const auto inBand = [&](int i) { return x[i] >= low + 0.2 * span && x[i] <= low + 0.8 * span; };
  // The fit range starts at the sample just before the crossing and grows both ways while the
  // neighbours stay in the band. On a steep rise that first sample may itself lie outside the
  // band, so the ends are trimmed afterwards, possibly to nothing.
  int first = std::clamp(static_cast<int>(crossing), a, b);
  int last = first;
  while (first > a && inBand(first - 1)) --first;
  while (last < b && inBand(last + 1)) ++last;
  while (first <= last && !inBand(first)) ++first;
  while (last >= first && !inBand(last)) --last;
  const int n = last - first + 1;
  if (n < 3) return crossing;
  double st = 0.0, sx = 0.0, stt = 0.0, stx = 0.0;
  for (int i = first; i <= last; ++i) {
    st += i;
    sx += x[i];
    stt += static_cast<double>(i) * i;
    stx += static_cast<double>(i) * x[i];
  }
  // Least-squares line of level over sample index. With three or more distinct indices the
  // denominator is above 0.
  const double slope = (n * stx - st * sx) / (n * stt - st * st);
  if (!(slope > 0.0)) return crossing;
  const double intercept = (sx - slope * st) / n;
  // The fitted line solved for the time at which it reaches the criterion level.
  const double t = (low + span * level - intercept) / slope;
  // A line bent by a kink at the edge's ends must not leave the rise.
  if (!(t >= a && t <= b)) return crossing;
  return static_cast<float>(t);
}

int EggMinimumIndex(const short* x, int from, int to) {
  int at = -1;
  short smallest = 32767;
  for (int i = from; i < to; ++i) {
    // The strict comparison keeps the earliest of equal minima.
    if (x[i] < smallest) {
      smallest = x[i];
      at = i;
    }
  }
  return at >= 0 ? at : (from + to) / 2;
}

cEggParam::cEggParam(DataSignal* egg, float f0Min, float f0Max) {
  if (egg == nullptr) {
    torvi::TraceText("cEggParam : NULL Data Signal");
    return;
  }
  // Written as negated comparisons so that a NaN limit is refused as well.
  if (!(f0Min >= kLowestF0) || !(f0Max <= kHighestF0)) {
    torvi::TraceText("cEggParam : bad pitch limits");
    return;
  }
  f0Min_ = f0Min;
  f0Max_ = f0Max;
  // The copy must come first: DetectPeriods reads samples_, rate_ and count_.
  if (CopySignal(egg) != 0) return;
  int n = 0;
  const PitchPeriod* periods = egg->GetPitchPeriods(&n);
  const int result = periods != nullptr && n > 0 ? PrepareResults(periods, n) : DetectPeriods();
  if (result != 0) return;
  valid_ = 1;
}

cEggParam::cEggParam(DataSignal* egg, int count, const PitchPeriod* periods) {
  if (egg == nullptr) {
    torvi::TraceText("cEggParam : NULL Data Signal");
    return;
  }
  if (count <= 0 || periods == nullptr) {
    torvi::TraceText("cEggParam : no pitch results available");
    return;
  }
  float highest = 0.0f;
  float lowest = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float f = periods[i].f0;
    if (f > highest) highest = f;
    // Unvoiced records, with an F0 of 0, must not pull the lower limit down.
    if (f > kLowestF0 && (lowest == 0.0f || f < lowest)) lowest = f;
  }
  if (!(lowest >= kLowestF0 && lowest <= kHighestF0)) lowest = kLowestF0;
  if (!(highest >= kLowestF0 && highest <= kHighestF0)) highest = kHighestF0;
  if (highest < lowest) {
    lowest = kLowestF0;
    highest = kHighestF0;
  }
  // The 10 % margins matter because ComputeClosedQuotient takes cycles strictly above f0Min_: with
  // a slowest record of 100 Hz the limit is 90 Hz, and that record still passes.
  f0Max_ = highest * 1.1f;
  f0Min_ = lowest * 0.9f;
  if (CopySignal(egg) != 0) return;
  if (PrepareResults(periods, count) != 0) return;
  valid_ = 1;
}

cEggParam::~cEggParam() = default;

int cEggParam::CopySignal(DataSignal* egg) {
  const int rate = static_cast<int>(egg->GetSamplingRate());
  const int count = static_cast<int>(egg->GetSampleCount());
  const short* samples = egg->GetData();
  if (rate <= 0 || count <= 0 || samples == nullptr) {
    torvi::TraceText("cEggParam : corrupted Data Signal");
    return -1;
  }
  try {
    samples_.assign(samples, samples + count);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cEggParam : N.E.M.");
    return -1;
  }
  rate_ = rate;
  count_ = count;
  return 0;
}

int cEggParam::DetectPeriods() {
  std::unique_ptr<cPitchDetector> detector(new (std::nothrow) cPitchDetector(
      rate_, count_, samples_.data(), short{0}, short{1}, 0.0f, 0.0f, short{1}));
  if (!detector) {
    torvi::TraceText("computeEGGpitch: N.E.M");
    return -1;
  }
  if (detector->IsNotValid()) {
    torvi::TraceText("computeEGGpitch: non valid pitch detector");
    return -1;
  }
  detector->SetDetectionMode(3);
  detector->SetPitchLimits(f0Min_, f0Max_);
  if (detector->Run() != 0) return -1;
  // A run that marks no voiced cycle leaves only its end records: nothing to measure.
  const PitchPeriod* periods = detector->GetResults();
  const int n = detector->GetResultCount();
  bool voiced = false;
  for (int i = 0; i < n; ++i) voiced = voiced || (periods[i].f0 > 0 && periods[i].end > periods[i].start);
  // A count of 0 makes PrepareResults fail, so the object stays invalid. Otherwise the values are
  // copied into cycles_ before the detector is destroyed on return.
  return PrepareResults(periods, voiced ? n : 0);
}

int cEggParam::PrepareResults(const PitchPeriod* periods, int count) {
  if (count <= 0) {
    torvi::TraceText("prepareResults: no results");
    return -1;
  }
  cycles_.clear();
  if (!torvi::dsp::TryResize(cycles_, static_cast<std::size_t>(count))) {
    torvi::TraceText("prepareResults: N.E.M");
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    cycles_[i].start = periods[i].start;
    cycles_[i].end = periods[i].end;
    cycles_[i].f0 = periods[i].f0;
  }
  return 0;
}

int cEggParam::ComputeClosedQuotient(float level) {
  if (!(level > 0.0f && level < 1.0f)) {
    torvi::TraceText("ComputeClosedQuotient : Bad threshold");
    return -1;
  }
  level_ = level;
  // Cleared first, so a cycle skipped below reads 0 and not a result of an earlier level.
  for (EggCycle& c : cycles_) c.closing = c.opening = c.nextClosing = c.closedQuotient = 0.0f;
  if (samples_.empty()) return 0;
  // Samples per millisecond: record times are in ms, the searches run on sample indices.
  const double d = rate_ / 1000.0;

  float lowest = 0.0f;
  for (const EggCycle& c : cycles_) {
    if (c.f0 > 0.0f && (lowest == 0.0f || c.f0 < lowest)) lowest = c.f0;
  }
  if (!(lowest >= kLowestF0 && lowest <= kHighestF0)) lowest = f0Min_;
  // The longest accepted period, in samples.
  const float g = static_cast<float>(rate_) / (lowest * 0.9f);

  const short* x = samples_.data();
  const int count = static_cast<int>(cycles_.size());
  // The first record has no predecessor to search for its closing, and the last is left out as
  // well; both keep their zeros.
  for (int j = 1; j + 1 < count; ++j) {
    EggCycle& c = cycles_[j];
    if (!(c.f0 > f0Min_ && cycles_[j - 1].f0 > f0Min_)) continue;
    const int k0 = SampleIndex(cycles_[j - 1].start, d, count_);
    const int k1 = SampleIndex(c.start, d, count_);
    const int k2 = SampleIndex(c.end, d, count_);
    if (k0 < 0 || k1 < 0 || k2 < 0) continue;
    // The closing belongs to the rise that ends at this cycle's start, so it is sought from the
    // previous cycle's minimum up to k1. The opening and the next closing lie on either side of
    // this cycle's own minimum m2.
    const int m1 = EggMinimumIndex(x, k0, k1);
    const float t1 = EggRisingCrossing(x, m1, k1, level);
    const int m2 = EggMinimumIndex(x, k1, k2);
    const float t2 = EggFallingCrossing(x, k1, m2, level);
    const float t3 = EggRisingCrossing(x, m2, k2, level);
    // Strict order also keeps the divisor below above 0, and the bound g drops a
    // closing-to-closing distance too long for the slowest cycle: at 16000 Hz and 100 Hz, g is
    // about 177.8 samples.
    if (!(t1 < t2 && t2 < t3 && t3 < t1 + g)) continue;
    c.closing = static_cast<float>(t1 / d);
    c.opening = static_cast<float>(t2 / d);
    c.nextClosing = static_cast<float>(t3 / d);
    // With t1 = 150, t2 = 210 and t3 = 310 the quotient is 60 / 160 = 0.375.
    c.closedQuotient = (t2 - t1) / (t3 - t1);
  }
  return 0;
}
