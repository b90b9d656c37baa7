#include "DspSigNoise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "DspCycleRefine.h"
#include "DspCyclePeaks.h"
#include "DspHnr.h"
#include "DspSigfft.h"
#include "DspWindowing.h"
#include "Trace.h"

namespace {

// Cycles averaged on each side of the cycle being split, and the fewest cycles (the cycle itself
// included) that make a trustworthy periodic estimate.
constexpr int kNeighbourCycles = 25;
constexpr int kMinimumCycles = 26;
// Where the voice's period drifts (a vibrato, a tremor, a glide), fewer neighbours are averaged:
// only those whose period, smoothed over kDriftSmoothing cycles on each side, lies within
// kMostDrift of the cycle's own, and never fewer than kLeastNeighbourCycles on each side.
constexpr int kDriftSmoothing = 5;
constexpr double kMostDrift = 0.01;
constexpr int kLeastNeighbourCycles = 4;
// The most cycles of a run on which the ways of aligning its cycles are judged.
constexpr int kJudgedCycles = 48;
// The accumulator holds the longest cycle expected, one at 30 Hz.
constexpr double kLowestCycleF0 = 30.0;

constexpr int kMinimumFrameLength = 4096;

int64_t TruncateClamped(double value, int64_t low, int64_t high) {
  if (!(value > static_cast<double>(low))) return low;
  if (!(value < static_cast<double>(high))) return high;
  return static_cast<int64_t>(value);
}

short Saturate(int value) {
  return static_cast<short>(std::clamp(value, -32768, 32767));
}

// Where a cycle record lies in the samples: its first sample and its length, limited to the end
// of the signal. A record starting before the signal has no place.
struct CycleSpan {
  int64_t first = 0;
  int64_t length = 0;
  bool placed = false;
};

CycleSpan SpanOfCycle(const PitchPeriod& q, double samplesPerMs, DWORD n) {
  CycleSpan span;
  const double first = samplesPerMs * q.start + 0.5;
  const double length = samplesPerMs * (double(q.end) - double(q.start)) + 0.5;
  if (!std::isfinite(first) || !std::isfinite(length) || first <= -1.0) return span;
  span.first = TruncateClamped(first, 0, n);
  span.length = std::min<int64_t>(TruncateClamped(length, 0, INT32_MAX), int64_t(n) - span.first);
  span.placed = true;
  return span;
}

// How many cycles on each side of each cycle of the run [s, e) share its period closely enough
// to be averaged with it, into reach[c - s]. Cycles a vibrato's half-period away differ in period
// by several percent, and in waveform with it: averaged with them, a clean voice with a vibrato
// of 5 % at 220 Hz read 14 dB. Random jitter is smoothed away and keeps all 25.
void NeighbourReaches(const PitchPeriod* cycles, int s, int e, std::vector<double>& smoothed, std::vector<int>& reach) {
  const int count = e - s;
  smoothed.resize(static_cast<size_t>(count));
  for (int q = s; q < e; ++q) {
    double sum = 0;
    int terms = 0;
    for (int r = std::max(s, q - kDriftSmoothing); r <= std::min(e - 1, q + kDriftSmoothing); ++r) {
      sum += double(cycles[r].end) - double(cycles[r].start);
      ++terms;
    }
    smoothed[static_cast<size_t>(q - s)] = sum / terms;
  }
  reach.assign(static_cast<size_t>(count), kNeighbourCycles);
  for (int c = s; c < e; ++c) {
    const double own = smoothed[static_cast<size_t>(c - s)];
    if (!(own > 0)) continue;
    for (int k = 1; k <= kNeighbourCycles && reach[static_cast<size_t>(c - s)] == kNeighbourCycles; ++k) {
      for (const int q : {c - k, c + k}) {
        if (q >= s && q < e && std::fabs(smoothed[static_cast<size_t>(q - s)] / own - 1) > kMostDrift) {
          reach[static_cast<size_t>(c - s)] = std::max(kLeastNeighbourCycles, k - 1);
          break;
        }
      }
    }
  }
}

// The cycles of one voiced run as the periodic estimate reads them: each cycle's samples from its
// start (to a fraction of a sample) onward, interpolated once for as many samples as the longest
// cycle it is averaged into holds. Every cycle is averaged into up to 51 of its neighbours' splits:
// interpolating it again for each would cost 51 times the run's samples.
// Cycles aligned at their starts differ by their period changes towards their ends. Where the
// boundaries sit on the voice's response to each closure (ResponseSpanOffset moves the spans), a
// cycle ends on the next closure's response: from where its moved span would end (or, for a span
// moved later, from where it would start) to its end, the cycle is compared with its neighbours
// aligned at their ends, read backwards from there.
struct RunCycles {
  int first = 0;                            // the run's first record
  double offset = 0;                        // ResponseSpanOffset of the run, samples
  std::vector<std::vector<float>> samples;  // per record of the run
  std::vector<std::vector<float>> tails;    // per record, backwards from its end; empty: offset 0
  std::vector<char> aligned;                // whether the record takes part
  std::vector<int> reach;                   // per record, the neighbours averaged on each side
  std::vector<double> smoothed;             // per record, its period smoothed (NeighbourReaches)

  // Samples from a record's start after which it is aligned at its end; DBL_MAX: nowhere.
  double TailFrom(double length) const {
    if (offset == 0) return DBL_MAX;
    return offset > 0 ? offset : length + offset;
  }
  // Samples of a record's tail that its split reads, interpolation included.
  int64_t TailLength(double length) const {
    const double from = TailFrom(length);
    return from >= length ? 0 : static_cast<int64_t>(std::ceil(length - std::max(from, 0.0))) + 3;
  }

  // Throws std::bad_alloc when the samples do not fit in memory. responseTails: whether the
  // cycles' ends are aligned as ResponseSpanOffset tells (otherwise every cycle is aligned at its
  // start throughout).
  void Read(const short* x, DWORD n, double samplesPerMs, const PitchPeriod* cycles, int s, int e,
            int64_t capacity, bool responseTails) {
    first = s;
    NeighbourReaches(cycles, s, e, smoothed, reach);
    const int total = static_cast<int>(std::min<DWORD>(n, INT32_MAX));
    offset = responseTails ? ResponseSpanOffset(x, total, samplesPerMs, cycles, s, e) : 0;
    const int count = e - s;
    std::vector<int64_t> lengths(static_cast<size_t>(count), -1), tailLengths(static_cast<size_t>(count), 0);
    for (int c = s; c < e; ++c) {
      const CycleSpan own = SpanOfCycle(cycles[c], samplesPerMs, n);
      if (own.placed && own.length <= capacity) {
        lengths[static_cast<size_t>(c - s)] = own.length;
        tailLengths[static_cast<size_t>(c - s)] = TailLength(samplesPerMs * (double(cycles[c].end) - double(cycles[c].start)));
      }
    }
    // The records' samples keep the memory of the last read (another way, or another run): every
    // sample a split reads is written below first.
    samples.resize(static_cast<size_t>(count));
    tails.resize(static_cast<size_t>(count));
    aligned.assign(static_cast<size_t>(count), 0);
    for (int q = s; q < e; ++q) {
      const CycleSpan span = SpanOfCycle(cycles[q], samplesPerMs, n);
      if (!span.placed || span.length > capacity) continue;
      aligned[static_cast<size_t>(q - s)] = 1;
      int64_t needed = 0, tailNeeded = 0;
      for (int c = std::max(s, q - kNeighbourCycles); c <= std::min(e - 1, q + kNeighbourCycles); ++c) {
        needed = std::max(needed, lengths[static_cast<size_t>(c - s)]);
        tailNeeded = std::max(tailNeeded, tailLengths[static_cast<size_t>(c - s)]);
      }
      std::vector<float>& own = samples[static_cast<size_t>(q - s)];
      own.resize(static_cast<size_t>(needed));
      dsp_between::ForEachBetween<1>(x, total, samplesPerMs * cycles[q].start, 0, needed,
                                     [&own](int64_t k, double v) { own[static_cast<size_t>(k)] = static_cast<float>(v); });
      std::vector<float>& tail = tails[static_cast<size_t>(q - s)];
      tail.resize(static_cast<size_t>(tailNeeded));
      dsp_between::ForEachBetween<-1>(x, total, samplesPerMs * cycles[q].end, 0, tailNeeded,
                                      [&tail](int64_t k, double v) { tail[static_cast<size_t>(k)] = static_cast<float>(v); });
    }
  }
  // Record q's samples, or nullptr when it cannot be aligned with the others (F0 under 30 Hz).
  const std::vector<float>* Of(int q) const {
    const auto at = static_cast<size_t>(q - first);
    return aligned[at] ? &samples[at] : nullptr;
  }
  const std::vector<float>& TailOf(int q) const { return tails[static_cast<size_t>(q - first)]; }
  int ReachOf(int q) const { return reach[static_cast<size_t>(q - first)]; }
};

// Splits cycle c of the voiced run [s, e) into its periodic part (the average of up to 25 cycles
// on either side, aligned at their starts) and the noise left over; returns the energy ratio. Without
// periodic and noise arrays the parts are only measured.
// The cycle is one of the j it is compared with: its periodic part holds 1/j of its own noise, and
// the rest holds (1 - 1/j) of the noise's energy. The ratio is read with both taken out, so that a
// cycle compared with few neighbours does not read a cleaner voice.
// The cycles are aligned at their starts to a fraction of a sample, and each contributes as many
// samples as cycle c holds: a misalignment of half a sample, or an average whose last samples
// lack the shorter cycles, would be counted as noise, and more so the higher the voice.
float SplitCycle(const short* x, DWORD n, double samplesPerMs, const PitchPeriod* cycles, const RunCycles& run,
                 int s, int e, int c, std::vector<float>& acc, std::vector<float>& tailAcc,
                 std::vector<double>& average, short* periodic, short* noise) {
  std::fill(acc.begin(), acc.end(), 0.0f);
  const int64_t capacity = static_cast<int64_t>(acc.size());
  const CycleSpan own = SpanOfCycle(cycles[c], samplesPerMs, n);
  const double cycleLength = samplesPerMs * (double(cycles[c].end) - double(cycles[c].start));
  // A cycle that ends before it starts has no samples to split; one longer than the accumulator
  // (its span cut short by the end of the signal) none to compare.
  if (!own.placed || own.length > capacity || !(cycleLength > 0) || cycleLength > static_cast<double>(capacity))
    return CycleNoiseRatio::kTooFewCycles;
  const double tailFrom = run.TailFrom(cycleLength);
  const int64_t tailLength = run.TailLength(cycleLength);
  std::fill(tailAcc.begin(), tailAcc.begin() + tailLength, 0.0f);
  int j = 0;
  const int reach = run.ReachOf(c);
  for (int q = std::max(s, c - reach); q <= std::min(e - 1, c + reach); ++q) {
    const std::vector<float>* samples = run.Of(q);
    if (samples == nullptr) continue;
    const float* from = samples->data();
    int64_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= own.length; k += 4)
      _mm_storeu_ps(acc.data() + k, _mm_add_ps(_mm_loadu_ps(acc.data() + k), _mm_loadu_ps(from + k)));
#endif
    for (; k < own.length; ++k) acc[k] += from[k];
    const float* tail = run.TailOf(q).data();
    for (k = 0; k < tailLength; ++k) tailAcc[k] += tail[k];
    ++j;
  }
  if (j < std::min(kMinimumCycles, reach + 1)) return CycleNoiseRatio::kTooFewCycles;
  // Sample own.first + k lies k - shift after the cycle's start; from tailFrom on it is aligned at
  // the cycle's end, cycleLength - (k - shift) before it.
  const double shift = samplesPerMs * cycles[c].start - static_cast<double>(own.first);
  const int length = static_cast<int>(own.length);
  // The average at the cycle's own level: the least-squares gain of the average over the cycle.
  // A voice's cycles differ in level (its shimmer) as well as in noise; left at the average's
  // level, every cycle louder or softer than its neighbours would count its difference as noise.
  // A cycle that is no louder or softer copy of the average (a gain outside [1/2, 2]) is split
  // against the average itself. The part aligned at the cycle's end belongs to the next closure's
  // response, whose level is the next cycle's: it has its own gain.
  double product[2] = {0, 0}, averageEnergy[2] = {0, 0};
  for (int64_t k = 0; k < own.length; ++k) {
    const double t = k - shift;
    const bool tail = t >= tailFrom;
    const double a = tail ? SampleBetween(tailAcc.data(), static_cast<int>(tailLength), cycleLength - t)
                          : SampleBetween(acc.data(), length, t);
    average[static_cast<std::size_t>(k)] = a;
    product[tail] += a * x[own.first + k];
    averageEnergy[tail] += a * a;
  }
  double gains[2];
  for (int part = 0; part < 2; ++part) {
    const double fitted = averageEnergy[part] > 0 ? j * product[part] / averageEnergy[part] : 1.0;
    gains[part] = fitted >= 0.5 && fitted <= 2.0 ? fitted : 1.0;
  }
  double periodicEnergy = 0;
  double noiseEnergy = 0;
  for (int64_t k = 0; k < own.length; ++k) {
    const int64_t at = own.first + k;
    const double gain = gains[k - shift >= tailFrom];
    const int p = static_cast<int>(static_cast<float>(gain * average[static_cast<std::size_t>(k)]) / j + 0.5f);
    const int rest = x[at] - p;
    if (periodic != nullptr) {
      periodic[at] = static_cast<short>(p);
      noise[at] = Saturate(rest);
    }
    periodicEnergy += double(p) * p;
    noiseEnergy += double(rest) * rest;
  }
  if (noiseEnergy == 0) return FLT_MAX;
  const double ratio = periodicEnergy / noiseEnergy * (j - 1) / j - 1.0 / j;
  return static_cast<float>(std::clamp(ratio, 0.0, double(FLT_MAX)));
}

// How the cycles of a run are cut and aligned for their split: the spans moved from the records,
// and their ends aligned as ResponseSpanOffset tells or not.
struct Alignment {
  double moveMs = 0;       // every span moved by this time
  double movePeriods = 0;  // and by this part of its record's period
  bool responseTails = true;
};

}  // namespace

cSigNoise::cSigNoise(DWORD n, DWORD fs, const short* samples) : n_(n), fs_(fs), samples_(samples) {
  valid_ = (samples != nullptr && n != 0 && fs != 0) ? 1 : 0;
}

cSigNoise::~cSigNoise() = default;

int cSigNoise::ExtractPeriodicAndNoiseWithTemporalMethod(int count, const PitchPeriod* records) {
  if (!valid_) {
    torvi::TraceText("ExtractPeriodicAndNoiseWithTemporalMethod : bad parameters\n");
    return -1;
  }
  if (count <= 0 || records == nullptr) {
    torvi::TraceText("ExtractPeriodicAndNoiseWithTemporalMethod:: no F0 results available\n");
    return -1;
  }
  // Nothing half-split is left behind when memory runs out.
  auto outOfMemory = [this] {
    periodic_.clear();
    noise_.clear();
    ratios_.clear();
    ratioCount_ = 0;
    torvi::TraceText("ExtractPeriodicAndNoiseWithTemporalMethod : N.E.M\n");
    return -1;
  };
  std::vector<float> acc, tailAcc;
  std::vector<double> average;  // the cycle's interpolated sum of its neighbours
  std::vector<PitchPeriod> spans;  // the records as the chosen alignment cuts them
  try {
    periodic_.assign(n_, 0);
    noise_.assign(samples_, samples_ + n_);
    // One ratio per record; the record that closes a run ending with the table lands in the spare.
    ratios_.assign(static_cast<size_t>(count) + 1, CycleNoiseRatio{});
    acc.resize(static_cast<size_t>(fs_ / kLowestCycleF0 + 1));
    average.resize(acc.size());
    tailAcc.resize(acc.size() + 4);
    spans.assign(records, records + count);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
  cycles_ = records;
  cycleCount_ = count;
  ratioCount_ = 0;
  const double samplesPerMs = fs_ / 1000.0;
  auto store = [&](float start, float end, float ratio) {
    ratios_[ratioCount_] = CycleNoiseRatio{start, end, ratio};
    if (ratioCount_ < count) ++ratioCount_;
  };
  RunCycles run;
  int s = 0;
  for (;;) {
    while (s < count && records[s].f0 == 0) ++s;
    if (s >= count) break;
    int e = s;
    while (e < count && records[e].f0 != 0) ++e;
    // Where the marked boundaries sit within the cycle (on the closure, on a peak of its response,
    // in the open phase) is the marking's choice, and no one way of aligning the cycles suits them
    // all: a pulse whose phases follow the period puts its closure a varying time after a boundary
    // that lies on another event. Of a few ways, the run is split by the one that leaves it the
    // least noise (as the zone reads it: the cycles' ratios averaged in dB), judged on up to
    // kJudgedCycles cycles in the middle of the run, each with all its neighbours. The noise
    // itself is the same in each way; what differs is what misaligned cycles add to it. The ways:
    // the spans as marked, or moved to the closures (found on the same cycles) by one time or by
    // one part of each record's period (a closure that follows the period), each aligned at the
    // spans' starts throughout or with their ends aligned as ResponseSpanOffset tells.
    const int judgedFrom = std::max(s, s + (e - s - kJudgedCycles) / 2);
    const int judgedTo = std::min(e, judgedFrom + kJudgedCycles);
    const int readFrom = std::max(s, judgedFrom - kNeighbourCycles);
    const int readTo = std::min(e, judgedTo + kNeighbourCycles);
    const double closureMs = ExcitationSpanOffset(samples_, static_cast<int>(std::min<DWORD>(n_, INT32_MAX)),
                                                  samplesPerMs, records, readFrom, readTo) /
                             samplesPerMs;
    double periodMs = 0;
    for (int c = readFrom; c < readTo; ++c) periodMs += records[c].end - records[c].start;
    periodMs /= std::max(1, readTo - readFrom);
    const double closurePeriods = periodMs > 0 ? closureMs / periodMs : 0;
    const Alignment ways[] = {{0, 0, true},         {0, 0, false},
                              {closureMs, 0, true}, {closureMs, 0, false},
                              {0, closurePeriods, true}, {0, closurePeriods, false}};
    const int wayCount = e - s < kMinimumCycles ? 1 : closureMs != 0 && closurePeriods != 0 ? 6 : 2;
    auto cut = [&](const Alignment& way) {
      auto length = [&](int c) { return double(records[c].end) - double(records[c].start); };
      auto moved = [&](int c) { return records[c].start + way.moveMs + way.movePeriods * length(c); };
      for (int c = s; c < e; ++c) {
        spans[static_cast<size_t>(c)].start = static_cast<float>(moved(c));
        spans[static_cast<size_t>(c)].end = static_cast<float>(c + 1 < e ? moved(c + 1) : moved(c) + length(c));
      }
    };
    // A way that would move a span off the signal is not taken.
    auto inside = [&] {
      return spans[static_cast<size_t>(s)].start >= 0 && samplesPerMs * spans[static_cast<size_t>(e - 1)].end < n_;
    };
    Alignment chosen = ways[0];
    double bestLog = -DBL_MAX;  // the mean of the judged cycles' ratios, in decades
    try {
      for (int w = 0; w < wayCount && wayCount > 1; ++w) {
        cut(ways[w]);
        if (!inside()) continue;
        run.Read(samples_, n_, samplesPerMs, spans.data(), readFrom, readTo, static_cast<int64_t>(acc.size()),
                 ways[w].responseTails);
        double sumLog = 0;
        int judged = 0;
        for (int c = judgedFrom; c < judgedTo; ++c) {
          const float ratio = SplitCycle(samples_, n_, samplesPerMs, spans.data(), run, readFrom, readTo, c, acc,
                                         tailAcc, average, nullptr, nullptr);
          if (ratio == CycleNoiseRatio::kTooFewCycles) continue;
          sumLog += std::log10(std::max(ratio, FLT_MIN));
          ++judged;
        }
        if (judged > 0 && sumLog / judged > bestLog) {
          bestLog = sumLog / judged;
          chosen = ways[w];
        }
      }
      cut(chosen);
      run.Read(samples_, n_, samplesPerMs, spans.data(), s, e, static_cast<int64_t>(acc.size()), chosen.responseTails);
    } catch (const std::bad_alloc&) {
      return outOfMemory();
    }
    for (int c = s; c < e; ++c) {
      const float ratio = SplitCycle(samples_, n_, samplesPerMs, spans.data(), run, s, e, c, acc, tailAcc, average,
                                     periodic_.data(), noise_.data());
      store(records[c].start, records[c].end, ratio);
    }
    // No record follows a run that ends the table: its closing record sits at the run's end.
    const float closeStart = e < count ? records[e].start : records[count - 1].end;
    const float closeEnd = e < count ? records[e].end : records[count - 1].end;
    store(closeStart, closeEnd, CycleNoiseRatio::kRunEnd);
    s = e;
  }
  return 0;
}

int cSigNoise::ExtractSignalRatio(float t1, float t2, float window, float fLow, float fHigh) {
  const bool finite = std::isfinite(t1) && std::isfinite(t2) && std::isfinite(window) &&
                      std::isfinite(fLow) && std::isfinite(fHigh);
  if (!valid_ || !finite || t1 < 0 || t2 < 0 || !(window > 0)) {
    torvi::TraceText("ExtractSignalRatio:: Bad parameters\n");
    return -1;
  }
  const int64_t s0 = TruncateClamped(double(fs_) * t1 / 1000.0, 0, INT32_MAX);
  const int64_t s1 = std::min<int64_t>(TruncateClamped(double(fs_) * t2 / 1000.0, 0, INT32_MAX), n_);
  const int64_t L =
      std::max<int64_t>(TruncateClamped(double(fs_) * window / 1000.0, 0, INT32_MAX), kMinimumFrameLength);
  const int64_t K = (s1 - s0) / L;
  firstSample_ = static_cast<int>(s0);
  endSample_ = static_cast<int>(s1);
  frameLength_ = static_cast<int>(L);
  frameCount_ = 0;
  if (K <= 0 || L > static_cast<int64_t>(n_)) {
    frames_.clear();
    torvi::TraceText("ExtractSignalRatio : stretch shorter than one frame\n");
    return -1;
  }
  std::unique_ptr<cSigFFTcompute> fft;
  try {
    frames_.assign(static_cast<size_t>(K), SignalRatioFrame{});
    fft = std::make_unique<cSigFFTcompute>(frameLength_);
  } catch (const std::bad_alloc&) {
    frames_.clear();
    torvi::TraceText("ExtractSignalRatio : N.E.M\n");
    return -1;
  }
  if (fft->IsNotValid()) {
    frames_.clear();
    torvi::TraceText("ExtractSignalRatio : N.E.M\n");
    return -1;
  }
  const int S = fft->GetSpectrumSize();
  const int N = fft->GetSize();
  const double binsPerHz = S / (fs_ / 2.0);
  const int kLow = static_cast<int>(TruncateClamped(fLow * binsPerHz, INT32_MIN, INT32_MAX));
  const int kHigh = static_cast<int>(TruncateClamped(fHigh * binsPerHz, INT32_MIN, INT32_MAX));
  const int k1k = static_cast<int>(1000.0 * binsPerHz);
  const float halfWidth = static_cast<float>(2.0 * N / L);

  for (int64_t k = 0; k < K; ++k) {
    const int64_t first = s0 + k * L;
    if (first + L > static_cast<int64_t>(n_)) break;
    const float* X = fft->ComputeSpectrum(samples_ + first, cSignalWindowing::kHammingMode);
    if (X == nullptr) break;
    SignalRatioFrame& frame = frames_[k];
    const int B = FindF0Bin(X, S, kLow, kHigh);
    if (B > kLow && B < kHigh) {
      frame.f0 = static_cast<float>(B / binsPerHz);
      const double E = SpectrumEnergy(X, S, 1, S);
      const double H = HarmonicEnergy(X, S, 1, S, B, halfWidth, HarmonicEdge::kFractional);
      if (E > 0) frame.signalRatio = static_cast<float>(H * 100.0 / E);
      if (E > 0 && E - H > 0) frame.nne = static_cast<float>(10.0 * std::log10((E - H) / E));
      const double E1k = SpectrumEnergy(X, S, std::max(k1k, 1), S);
      const double H1k = HarmonicEnergy(X, S, k1k, S, B, halfWidth, HarmonicEdge::kFractional);
      if (E1k > 0) frame.signalRatioAbove1k = static_cast<float>(H1k * 100.0 / E1k);
    } else {
      frame.f0 = -1;
    }
    ++frameCount_;
  }
  return 0;
}
