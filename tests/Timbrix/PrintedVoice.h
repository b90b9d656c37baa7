// A generated voice read as printing reads a speech-only recording: F0 derived in the register
// used when no one can choose, intensity derived, periods and cycle noise, then the results of the
// standard zone (1 s) centred on the recording; beside them the truth, the same measures over the
// cycles the generator actually produced that start in the zone: mean F0 of the cycles, jitter
// factor mean |F0(i) - F0(i-1)| / mean F0, jitter ratio mean |T(i) - T(i-1)| / mean T (per
// thousand), absolute shimmer mean |20 log10(A(i) / A(i-1))| of the
// noise-free cycles' peaks, HNR of the harmonic and noise power actually added.
#pragma once

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <cmath>
#include <memory>
#include <vector>

#include "TimbrixMeasures.h"
#include "VoiceSignals.h"

namespace torvi::test {

struct PrintedReading {
  bool opened = false;
  double f0 = DBL_MAX, jitter = DBL_MAX, shimmerDb = DBL_MAX, hnrDb = DBL_MAX;  // as printed
  double f0StdDev = DBL_MAX;                                                    // Hz, as printed
  double trueF0 = 0, trueJitter = 0, trueShimmerDb = 0, trueHnrDb = 0;
  double trueF0StdDev = 0;  // Hz, population form over the cycles
  double trueJitterRatio = 0;  // per thousand: mean |T(i) - T(i-1)| / mean T
  int cycles = 0, grossCycles = 0;  // voiced records in the zone; those off by more than 20 %
  double radar[kRadarIndices] = {};  // the radar's indices as printed, DBL_MAX undefined
};

inline constexpr float kStandardZoneMs = 1000;

// The truth of the cycles that start in [s, s + w], in the measures the tables show.
inline void TruthInZone(const SyntheticVoice& v, double s, double w, PrintedReading& r) {
  std::vector<const GlottalCycle*> in;
  for (const GlottalCycle& c : v.cycles)
    if (c.startMs >= s && c.startMs <= s + w) in.push_back(&c);
  if (in.size() >= 2) {
    double period = 0, periodChange = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      r.trueF0 += in[i]->f0Hz / static_cast<double>(in.size());
      period += (in[i]->endMs - in[i]->startMs) / static_cast<double>(in.size());
      if (i == 0) continue;
      r.trueJitter += std::fabs(in[i]->f0Hz - in[i - 1]->f0Hz);
      periodChange += std::fabs((in[i]->endMs - in[i]->startMs) - (in[i - 1]->endMs - in[i - 1]->startMs));
      r.trueShimmerDb += std::fabs(20 * std::log10(in[i]->peakAmplitude / in[i - 1]->peakAmplitude));
    }
    for (const GlottalCycle* c : in) r.trueF0StdDev += (c->f0Hz - r.trueF0) * (c->f0Hz - r.trueF0);
    r.trueF0StdDev = std::sqrt(r.trueF0StdDev / static_cast<double>(in.size()));
    r.trueJitter = 100 * r.trueJitter / static_cast<double>(in.size() - 1) / r.trueF0;
    r.trueJitterRatio = 1000 * periodChange / static_cast<double>(in.size() - 1) / period;
    r.trueShimmerDb /= static_cast<double>(in.size() - 1);
  }
  r.trueHnrDb = v.HnrDb();
}

inline PrintedReading ReadAsPrinted(const SyntheticVoice& v) {
  PrintedReading r;
  auto speech = SpeechSignal(v);
  std::unique_ptr<DataSignal> f0(
      TimbrixMeasures::DeriveF0Signal(*speech, HighestF0OfRegister(kDefaultF0Register), nullptr));
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
  const float s = speech->GetDuration() / 2 - kStandardZoneMs / 2;
  TruthInZone(v, s, kStandardZoneMs, r);
  if (!f0 || !intensity) return r;
  TimbrixMeasures measures;
  measures.SetSignals(speech.get(), f0.get(), intensity.get(), nullptr, nullptr);
  if (measures.AnalysePeriods() != 0) return r;
  measures.ComputeCycleNoise();
  TimbrixResults out;
  measures.ComputeResults(s, kStandardZoneMs, 1024, out);
  r.opened = true;
  r.f0 = out.f0[0];
  r.f0StdDev = out.f0[1];
  r.jitter = out.f0[5];
  r.shimmerDb = out.intensity[3];
  r.hnrDb = out.noise[0];
  std::copy(std::begin(out.radar), std::end(out.radar), std::begin(r.radar));
  int count = 0;
  const PitchPeriod* periods = measures.GetPeriods(&count);
  for (int i = 0; i < count; ++i) {
    if (periods[i].f0 <= 0 || periods[i].start < s || periods[i].start > s + kStandardZoneMs) continue;
    const double truth = v.F0At((periods[i].start + periods[i].end) / 2);
    ++r.cycles;
    if (truth <= 0 || std::fabs(periods[i].f0 - truth) > 0.2 * truth) ++r.grossCycles;
  }
  return r;
}

}  // namespace torvi::test
