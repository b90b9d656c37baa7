#include "DspCutFundamental.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "DataSignal.h"
#include "DspOwnHarmonics.h"

namespace {

// The highest F0 any caller's limit allows: no fundamental is looked for above it.
constexpr double kHighestSearchedF0 = 3000.0;
// A shorter period counts as the voice's own when the block repeats there as well as at the F0's
// period, within this margin (jitter weighs more on the longer lag, so a true period does at
// least as well). A voice below the limit whose second harmonic dominates, on a first formant,
// repeats clearly worse at half its period: its odd harmonics keep 1 - 2 x their share of power.
constexpr double kMargin = 0.03;
// ...and repeats clearly in itself.
constexpr double kClearRepetition = 0.5;
// A true period is a peak that the repetition reaches from a trough between it and lag 0; a
// band-limited signal is merely similar to itself at short lags, without a trough before them.
constexpr double kTroughDepth = 0.5;
// A multiple of the reading's period is the voice's when the block repeats there clearly better
// than at the reading: at a true period jitter and noise make the multiples repeat a little worse,
// while a harmonic's period repeats worse by the share of the harmonics it does not divide.
constexpr double kMultipleClearlyBetter = 0.1;
// Notes from this F0 up may be read on the block's repetition alone (HighNoteF0), looked for from
// the period of kRepetitionSeedHz down; a block repeating at half their period this well is a
// voice above the limit.
constexpr double kRepetitionOnlyFrom = 1000.0;
constexpr double kRepetitionSeedHz = 50.0;
constexpr double kHalfPeriodRepetition = 0.5;
// How far the ratio of the period to a fraction's top may lie from the fraction's count.
constexpr double kFractionReach = 0.3;
// The repetition at its period below which a block holds no voice: a voice at 0 dB
// harmonics-to-noise repeats at 0.5, noise hardly at all.
constexpr double kVoicedRepetition = 0.4;
// Multiples of the reading looked at, and the lowest F0 they may reach.
constexpr int kMostMultiples = 5;
constexpr double kLowestMultipleF0 = 50.0;
// The highest harmonic read where a fraction of the period is judged on the spectrum.
constexpr double kOwnHarmonicsHighestHz = 4000.0;

// Normalised autocorrelation of the centred samples at lags 0 .. last.
std::vector<double> Autocorrelation(const short* samples, int count, int last) {
  double mean = 0.0;
  for (int i = 0; i < count; ++i) mean += samples[i];
  mean /= count;
  std::vector<double> x(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) x[static_cast<std::size_t>(i)] = samples[i] - mean;
  std::vector<double> r(static_cast<std::size_t>(last) + 1, 0.0);
  for (int lag = 0; lag <= last; ++lag) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int i = 0; i + lag < count; ++i) {
      const double a = x[static_cast<std::size_t>(i)];
      const double b = x[static_cast<std::size_t>(i + lag)];
      xy += a * b;
      xx += a * a;
      yy += b * b;
    }
    r[static_cast<std::size_t>(lag)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
  }
  return r;
}

struct Peak {
  int lag = 0;
  double place = 0.0;  // the fractional lag of the top, by the same parabola
  double value = 0.0;  // between the lags, by a parabola through the peak and its neighbours
  bool interior = false;
};

// The highest autocorrelation within a few percent of a (fractional) period.
Peak PeakNear(const std::vector<double>& r, double period) {
  const int last = static_cast<int>(r.size()) - 1;
  const int spread = std::max(1, static_cast<int>(std::ceil(0.03 * period)));
  const int from = std::max(1, static_cast<int>(std::floor(period)) - spread);
  const int to = std::min(last - 1, static_cast<int>(std::ceil(period)) + spread);
  Peak peak;
  if (from > to) return peak;
  peak.lag = from;
  for (int lag = from; lag <= to; ++lag) {
    if (r[static_cast<std::size_t>(lag)] > r[static_cast<std::size_t>(peak.lag)]) peak.lag = lag;
  }
  const double a = r[static_cast<std::size_t>(peak.lag - 1)];
  const double b = r[static_cast<std::size_t>(peak.lag)];
  const double c = r[static_cast<std::size_t>(peak.lag + 1)];
  peak.interior = b >= a && b >= c;
  const double curvature = a - 2.0 * b + c;
  peak.value = peak.interior && curvature < 0.0 ? b - (c - a) * (c - a) / (8.0 * curvature) : b;
  peak.place = peak.lag + (peak.interior && curvature < 0.0 ? std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0);
  return peak;
}

}  // namespace

namespace {

// Whether the harmonics of base Hz that are not multiples of k are the voice's own
// (torvi::dsp::HasOwnHarmonics), read under a Hann window over the block up to
// kOwnHarmonicsHighestHz.
bool HasOwnHarmonics(const short* samples, int count, int rate, double base, int k) {
  if (!(base > 0.0) || count < 2 || k < 2) return false;
  double mean = 0.0;
  for (int i = 0; i < count; ++i) mean += samples[i];
  mean /= count;
  std::vector<double> x(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    x[static_cast<std::size_t>(i)] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / count)) * (samples[i] - mean);
  // The power at hz (one Goertzel recursion).
  const auto power = [&](double hz) {
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double last = 0.0, before = 0.0;
    for (const double v : x) {
      const double next = v + c * last - before;
      before = last;
      last = next;
    }
    return last * last + before * before - c * last * before;
  };
  // Every harmonic read, and the multiples of k beside them, lie under the highest place.
  const double highest = std::min(kOwnHarmonicsHighestHz, 0.45 * rate);
  int most = 0;
  while ((most + 1.5) * base < highest && ((most + 1) / k + 1) * k * base < highest) ++most;
  return torvi::dsp::HasOwnHarmonics(base, k, most, power, power);
}

// The shortest period of the block that repeats about as well as the best of the reading's
// period, its multiples and its whole fractions (a fraction only where the harmonics between its
// own are not the voice's, HasOwnHarmonics): the F0 it stands for, 0 when that lies above the
// limit (then *above is set) or the block does not repeat there; the reading itself when the
// block is too short to tell.
double BestPeriodF0(const short* samples, int count, int rate, double f0, double limit, bool* above = nullptr) {
  auto within = [&](double kept) {
    const bool beyond = limit > 0.0 && kept > limit;
    if (above != nullptr) *above = beyond;
    return beyond ? 0.0 : kept;
  };
  if (samples == nullptr || rate <= 0 || !(f0 > 0.0) || !std::isfinite(f0)) return f0;
  const double period = rate / f0;
  if (!(2.0 * period + 2.0 < count)) return f0;
  // Multiples of the period as long as the block holds two of them and the voice could be that
  // low; a detector that took a harmonic on a formant for the fundamental reads 2 to 5 times it.
  int multiples = 1;
  while (multiples < kMostMultiples && 2.0 * (multiples + 1) * period + 2.0 < count &&
         rate / ((multiples + 1) * period) >= kLowestMultipleF0)
    ++multiples;
  const int lastLag = static_cast<int>(std::ceil(multiples * period * 1.03)) + 2;
  const std::vector<double> r = Autocorrelation(samples, count, lastLag);
  const Peak own = PeakNear(r, period);
  // The reading's multiples: one that repeats clearly better shows the reading to be a harmonic.
  // Each period kept is read at its top's place: a detector's whole-sample period is 2 % off at
  // 1600 Hz, and a multiple of it more.
  double base = period, baseValue = own.value, basePlace = own.interior ? own.place : period;
  for (int m = 2; m <= multiples; ++m) {
    const Peak longer = PeakNear(r, m * period);
    if (longer.interior && longer.value > baseValue + kMultipleClearlyBetter && longer.value >= kClearRepetition) {
      base = m * period;
      baseValue = longer.value;
      basePlace = longer.place;
    }
  }
  // Whole fractions of that period that repeat as well, the shortest first: the voice's own period.
  const double needed = std::max(baseValue - kMargin, kClearRepetition);
  for (int k = static_cast<int>(std::floor(base / 2.0)); k >= 2; --k) {
    if (rate / (base / k) > kHighestSearchedF0) continue;
    const Peak shorter = PeakNear(r, base / k);
    // At short lags the search's reach spans several fractions: the top must be this one.
    if (!shorter.interior || shorter.value < needed || std::fabs(basePlace / shorter.place - k) > kFractionReach)
      continue;
    const double trough = *std::min_element(r.begin() + 1, r.begin() + shorter.lag + 1);
    if (shorter.value - trough < kTroughDepth) continue;
    // A voice whose second harmonic a narrow first formant lifts far above the others repeats at
    // half its period nearly as well as at the period (a woman's /e/ at 330 Hz, pressed: 0.99 and
    // 0.9998), and such voices were taken for voices above a 650 Hz register, whole recordings of
    // them unvoiced: the fraction is the voice's period only where the harmonics between its own
    // are not the voice's.
    if (HasOwnHarmonics(samples, count, rate, rate / basePlace, k)) continue;
    return within(rate / shorter.place);
  }
  // A block that does not repeat at the period kept holds no voice, whatever its crossings and
  // level told the detector (a low rumble crosses zero as seldom as a voice).
  if (baseValue < kVoicedRepetition) return 0.0;
  return within(rate / basePlace);
}

}  // namespace

bool IsSubharmonicAboveLimit(const short* samples, int count, int rate, double f0, double limit) {
  bool above = false;
  BestPeriodF0(samples, count, rate, f0, limit, &above);
  return above;
}

double RepetitionAt(const short* samples, int count, int rate, double f0) {
  if (samples == nullptr || rate <= 0 || !(f0 > 0.0) || !std::isfinite(f0)) return 0.0;
  const double period = rate / f0;
  if (!(2.0 * period + 2.0 < count) || period < 2.0) return 0.0;
  const std::vector<double> r = Autocorrelation(samples, count, static_cast<int>(std::ceil(period * 1.03)) + 2);
  const Peak peak = PeakNear(r, period);
  return peak.interior ? peak.value : 0.0;
}

double F0WithinLimit(const short* samples, int count, int rate, double f0, double limit) {
  return BestPeriodF0(samples, count, rate, f0, limit);
}

double HighNoteF0(const short* samples, int count, int rate, double limit) {
  if (!(limit >= kRepetitionOnlyFrom)) return 0.0;
  // The block's own shortest clear repetition, read from its longest period down: only notes
  // from kRepetitionOnlyFrom up are taken, so that a hum in the pauses never reads as a voice.
  const double high = F0WithinLimit(samples, count, rate, kRepetitionSeedHz, limit);
  if (!(high >= kRepetitionOnlyFrom)) return 0.0;
  // A note that high is close to a sine, which does not repeat at half its period: a block that
  // does is a voice above the limit, read at two of its periods.
  return RepetitionAt(samples, count, rate, 2.0 * high) < kHalfPeriodRepetition ? high : 0.0;
}

namespace {

constexpr int kStretchMs = 82;

// Each stretch's voiced records with the stretch's samples and their median F0, handed to judge.
template <typename Judge>
void ForEachStretch(std::vector<PitchPeriod>& records, const short* samples, int count, int rate, Judge judge) {
  const int stretch = rate * kStretchMs / 1000;
  if (samples == nullptr || stretch <= 0 || count <= 0) return;
  // The last stretch takes the remainder: a short one could not hold two periods.
  const int stretches = std::max(1, count / stretch);
  std::vector<std::vector<PitchPeriod*>> voiced(static_cast<std::size_t>(stretches));
  for (PitchPeriod& p : records) {
    if (!(p.f0 > 0.0f && p.end > p.start)) continue;
    const double middle = (static_cast<double>(p.start) + p.end) / 2.0 * rate / 1000.0;
    const int s = std::clamp(static_cast<int>(middle / stretch), 0, stretches - 1);
    voiced[static_cast<std::size_t>(s)].push_back(&p);
  }
  std::vector<float> f0;
  for (int s = 0; s < stretches; ++s) {
    const std::vector<PitchPeriod*>& inside = voiced[static_cast<std::size_t>(s)];
    if (inside.empty()) continue;
    f0.clear();
    for (const PitchPeriod* p : inside) f0.push_back(p->f0);
    std::nth_element(f0.begin(), f0.begin() + static_cast<std::ptrdiff_t>(f0.size() / 2), f0.end());
    const int first = s * stretch;
    const int last = s + 1 == stretches ? count : first + stretch;
    judge(inside, samples + first, last - first, static_cast<double>(f0[f0.size() / 2]));
  }
}

}  // namespace

void FollowStretchF0(std::vector<PitchPeriod>& records, const short* samples, int count, int rate, double limit) {
  ForEachStretch(records, samples, count, rate,
                 [&](const std::vector<PitchPeriod*>& inside, const short* x, int n, double median) {
                   const double kept = F0WithinLimit(x, n, rate, median, limit);
                   if (kept == median) return;
                   const double ratio = median > 0.0 ? kept / median : 0.0;
                   for (PitchPeriod* p : inside) p->f0 = static_cast<float>(p->f0 * ratio);
                 });
}

void UnvoiceAboveLimit(std::vector<PitchPeriod>& records, const short* samples, int count, int rate, double limit) {
  // Only a recording whose voice lies mostly above the limit: at the edge of a noisy run within it a
  // stretch of a few cycles may repeat at half its period nearly as well (a 380 Hz voice at 20 dB).
  std::vector<PitchPeriod*> above;
  std::size_t voiced = 0;
  ForEachStretch(records, samples, count, rate,
                 [&](const std::vector<PitchPeriod*>& inside, const short* x, int n, double median) {
                   voiced += inside.size();
                   if (IsSubharmonicAboveLimit(x, n, rate, median, limit)) above.insert(above.end(), inside.begin(), inside.end());
                 });
  if (2 * above.size() <= voiced) return;
  for (PitchPeriod* p : above) p->f0 = 0.0f;
}
