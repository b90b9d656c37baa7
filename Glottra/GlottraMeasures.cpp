/*
 * Derives F0 and closed-quotient signals from an EGG. F0 periods come either from pitch detection
 * (ComputeEggF0Periods, with limits from EggF0Limits) or from the closing edges of cycles already
 * measured (ClosingEdgePeriods); MakeEggF0Signal turns a list of periods into a signal.
 * MakeClosedQuotientSignal works from the cycles directly. Both derived signals take the EGG's
 * rate, duration and acquisition descriptor.
 */
#include "GlottraMeasures.h"

#include <algorithm>
#include <cmath>

#include "DataCurve.h"
#include "DataF0Signal.h"
#include "DspCutFundamental.h"
#include "DspEggParam.h"
#include "DspPitch.h"
#include "WinTypes.h"

namespace {

// Allows for the rounding of times in float milliseconds. It is less than one sample at usual
// rates: at 44100 Hz a sample lasts about 0.023 ms.
constexpr float kSameInstantMs = 0.01f;

// What the derived signals take over from the EGG they were made from.
void TakeOverFromEgg(const DataSignal& egg, DataSignal& derived) {
  AcqDescriptor acq;
  if (egg.GetAcqDescriptor(&acq)) {
    derived.SetAcqDescriptor(acq.recorderWord1, acq.recorderWord2, acq.channels, acq.sampleCount, acq.samplingRate,
                             acq.bitsPerSample);
  }
  derived.SetInfo("", "");
}

}  // namespace

// With a largest F0 of 200 Hz, a mean of 150 and a deviation of 10, the maximum is 220 and the cut
// 150 + max(20, 30) = 180. Neither goes below 100, and both are 500 without an F0 signal. Either
// output pointer may be null.
void EggF0Limits(const DataSignal* f0, float* lowCut, float* f0Max) {
  float c = 500.0f;
  float m = 500.0f;
  if (f0 != nullptr && f0->GetSampleCount() > 0) {
    float smallest = 0.0f;
    float largest = 0.0f;
    f0->GetValueRange(&smallest, &largest);
    m = std::max(1.1f * largest, 100.0f);
    const float duration = f0->GetDuration();
    const float a = f0->GetMeanInRange(0.0f, duration, 100.0f, 1000.0f);
    const float s = f0->GetStdDevInRange(0.0f, duration, 60.0f, 1000.0f);
    c = std::max(a + std::max(2.0f * s, 0.2f * a), 100.0f);
  }
  if (lowCut != nullptr) *lowCut = c;
  if (f0Max != nullptr) *f0Max = m;
}

// Returns 0 with the periods, or -1. A failure before the detector is set up leaves the caller's
// vector untouched; a later one leaves it empty.
int ComputeEggF0Periods(const DataSignal& egg, const DataSignal* f0, std::vector<PitchPeriod>* periods) {
  if (periods == nullptr || egg.GetData() == nullptr) return -1;
  float lowCut = 0.0f;
  float f0Max = 0.0f;
  EggF0Limits(f0, &lowCut, &f0Max);
  cPitchDetector detector(static_cast<int>(egg.GetSamplingRate()), static_cast<int>(egg.GetSampleCount()),
                          egg.GetData(), lowCut, FourCC("glo "));
  if (detector.IsNotValid()) return -1;
  detector.SetDetectionMode(3);
  detector.SetVoicingWeights(0.5f, 0.3f);
  detector.SetMedianSize(3);
  detector.SetGrainSize(1);
  detector.SetPitchLimits(50.0f, f0Max);
  periods->clear();
  if (detector.Run() != 0) return -1;
  // Works on a copy that can be changed; the caller gets it only once a voiced cycle is confirmed.
  std::vector<PitchPeriod> records(detector.GetResults(), detector.GetResults() + detector.GetResultCount());
  // An EGG above the limit is read at a subharmonic: none of its F0 is given.
  UnvoiceAboveLimit(records, egg.GetData(), static_cast<int>(egg.GetSampleCount()), static_cast<int>(egg.GetSamplingRate()),
                    f0Max);
  // A run that marks no voiced cycle leaves only its end records: no F0 to show.
  const bool voiced =
      std::any_of(records.begin(), records.end(), [](const PitchPeriod& r) { return r.f0 > 0 && r.end > r.start; });
  if (!voiced) return -1;
  periods->swap(records);
  return 0;
}

std::vector<PitchPeriod> ClosingEdgePeriods(const DataSignal& egg, const EggCycle* cycles, int count, float level) {
  std::vector<PitchPeriod> periods;
  const short* x = egg.GetData();
  const int n = static_cast<int>(egg.GetSampleCount());
  const double perMs = egg.GetSamplingRate() / 1000.0;
  if (x == nullptr || cycles == nullptr || n <= 0 || !(perMs > 0.0) || !(level > 0.0f && level < 1.0f)) return periods;
  // Sample indices of a cycle's times, as the closed-quotient pass takes them; -1 outside.
  const auto index = [&](float ms) {
    // Fractions are cut off: 10.5 ms at 44100 Hz is 463.05 and gives sample 463. NaN and times
    // outside the signal give -1.
    const double v = static_cast<double>(ms) * perMs;
    return std::isfinite(v) && v >= 0.0 && v < n ? static_cast<int>(v) : -1;
  };
  // Starts at 1 because the closing of a cycle is searched from the minimum that follows the start
  // of the cycle before it.
  for (int j = 1; j < count; ++j) {
    const EggCycle& c = cycles[j];
    // Only a cycle the closed-quotient pass measured has both of its closings.
    if (!(c.closedQuotient > 0)) continue;
    const int k0 = index(cycles[j - 1].start), k1 = index(c.start), k2 = index(c.end);
    if (k0 < 0 || k1 < 0 || k2 < 0 || !(k0 < k1 && k1 < k2)) continue;
    const float closing =
        static_cast<float>(EggClosingInstant(x, EggMinimumIndex(x, k0, k1), k1, level) / perMs);
    const float next = static_cast<float>(EggClosingInstant(x, EggMinimumIndex(x, k1, k2), k2, level) / perMs);
    float start = closing;
    if (!periods.empty()) {
      const float previous = periods.back().end;
      // One cycle's next closing is the following cycle's closing, found by the same search.
      if (std::fabs(start - previous) <= kSameInstantMs) {
        // Taking over the previous end exactly makes the two periods join without a sliver between
        // them.
        start = previous;
      } else if (start < previous) {
        // A cycle that would begin inside the last period is dropped, which keeps the list in time
        // order without overlaps.
        continue;
      } else {
        // The gap left by unmeasured cycles becomes a period with F0 0: after an end at 108 ms, a
        // closing at 120 adds {108, 120, 0}.
        periods.push_back({previous, start, 0.0f});
      }
    }
    if (!(next > start)) continue;
    // Closings at 100 and 108 ms give 1000 / 8 = 125 Hz.
    periods.push_back({start, next, 1000.0f / (next - start)});
  }
  return periods;
}

std::unique_ptr<DataSignal> MakeEggF0Signal(const DataSignal& egg, const PitchPeriod* periods, int count) {
  std::unique_ptr<DataSignal> f0 = F0SignalFromPeriods(periods, count, egg.GetSamplingRate(), egg.GetDuration());
  if (!f0) return nullptr;
  f0->SetPitchSource(1, 1);
  TakeOverFromEgg(egg, *f0);
  return f0;
}

// A measured cycle gives a point at its closing, an unmeasured one a 0 at its start, so the curve
// drops to 0 there instead of bridging the gap. Returns null without cycles, rate or duration.
std::unique_ptr<DataSignal> MakeClosedQuotientSignal(const DataSignal& egg, const EggCycle* cycles, int count) {
  if (cycles == nullptr || count <= 0 || egg.GetSamplingRate() == 0 || !(egg.GetDuration() > 0)) return nullptr;
  DataCurve points;
  for (int i = 0; i < count; ++i) {
    const EggCycle& c = cycles[i];
    if (c.closedQuotient > 0) {
      points.AddPoint(c.closing, c.closedQuotient, 1);
    } else {
      points.AddPoint(c.start, 0.0f, 1);
    }
  }
  auto signal = std::make_unique<DataSignal>(FourCC("eggw"), egg.GetSamplingRate(), egg.GetDuration(), &points, 0);
  signal->SetEggCycles(cycles, count);
  TakeOverFromEgg(egg, *signal);
  return signal;
}
