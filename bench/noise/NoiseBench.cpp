// Jitter, shimmer and noise measures against synthetic voices whose truth is read from the cycles
// actually produced: the errors per case and overall, then the time of the whole chain (F0
// detection, jitter and shimmer, temporal and spectral noise) on 10 s at 44.1 kHz.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DspPitch.h"
#include "DspPitchJit.h"
#include "DspSigNoise.h"
#include "SyntheticVoice.h"
#include "VoiceCycleRecords.h"

namespace {

using torvi::test::GlottalCycle;
using torvi::test::MakeSyntheticVoice;
using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;
using torvi::test::Vowel;

// The voice quality profile's detector: one channel, no cuts, filter kind 1, cycle mode 2,
// median length 3, grain 1.
std::vector<PitchPeriod> DetectCycles(const SyntheticVoice& v) {
  cPitchDetector detector(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(), short{0}, short{1},
                          0.0f, 0.0f, short{1});
  detector.SetDetectionMode(2);
  detector.SetMedianSize(3);
  detector.SetGrainSize(1);
  // A failed detection yields no records, which MeasureChain reports as undefined measures.
  if (detector.Run() != 0) return {};
  // Copies the records out, since the detector is destroyed on return.
  return {detector.GetResults(), detector.GetResults() + detector.GetResultCount()};
}

// The truth over the realised cycles lying inside [t1, t2], by the textbook forms of each measure
// (the APQ with the window and divisor the suite's norms use).
struct Truth {
  double jitterPercent = 0;  // mean |T(i+1) - T(i)| / mean T
  // Mean distance of a period from the average of itself and its two neighbours, over mean T.
  double rapPercent = 0;
  double shimmerDb = 0;      // mean |20 log10(A(i+1) / A(i))|
  // Distance of a cycle's amplitude from the mean of a ten-cycle window, over mean A.
  double apqPercent = 0;
  double hnrDb = 0;
};

Truth TruthOf(const SyntheticVoice& v, double t1, double t2) {
  std::vector<double> T, A;
  for (const GlottalCycle& c : v.cycles) {
    // A cycle that crosses either limit is dropped whole, so no shortened period enters the sums.
    if (c.startMs < t1 || c.endMs > t2) continue;
    T.push_back((c.endMs - c.startMs) / 1000.0);
    A.push_back(c.peakAmplitude);
  }
  Truth truth;
  truth.hnrDb = v.HnrDb();
  const size_t n = T.size();
  // With fewer than 25 cycles only the HNR is filled in and the other measures stay 0. The limit
  // also keeps the divisors below positive: at n = 25 the APQ loop makes 15 terms and divides by
  // 5.
  if (n < 25) return truth;
  double meanT = 0, meanA = 0;
  for (size_t i = 0; i < n; ++i) {
    meanT += T[i] / n;
    meanA += A[i] / n;
  }
  double jitter = 0, shimmer = 0, rap = 0, apq = 0;
  for (size_t i = 1; i < n; ++i) {
    jitter += std::fabs(T[i] - T[i - 1]) / (n - 1);
    shimmer += std::fabs(20 * std::log10(A[i] / A[i - 1])) / (n - 1);
  }
  // The first and last periods lack a neighbour, which leaves n - 2 terms. Periods of 5.0, 5.0 and
  // 5.3 ms average 5.1 ms, so the middle one contributes 0.1 ms.
  for (size_t i = 1; i + 1 < n; ++i) rap += std::fabs((T[i - 1] + T[i] + T[i + 1]) / 3 - T[i]) / (n - 2);
  int terms = 0;
  for (size_t p = 5; p + 5 < n; ++p, ++terms) {
    double window = 0;
    // The window runs from p - 5 to p + 4, so it includes cycle p itself and reaches one cycle
    // further back than forward.
    for (size_t q = p - 5; q < p + 5; ++q) window += A[q] / 10;
    apq += std::fabs(window - A[p]);
  }
  // Dividing by the mean period or amplitude cancels the unit. Shimmer is already a ratio in dB
  // and is not scaled.
  truth.jitterPercent = 100 * jitter / meanT;
  truth.rapPercent = 100 * rap / meanT;
  truth.shimmerDb = shimmer;
  truth.apqPercent = 100 * apq / (terms - 10) / meanA;
  return truth;
}

// DBL_MAX marks a measure that could not be computed. Cell and ErrorSum test for exactly this
// value, so it has to pass through every conversion unchanged.
struct Measured {
  double jitterPercent = DBL_MAX;
  double rapPercent = DBL_MAX;
  double shimmerDb = DBL_MAX;
  double apqPercent = DBL_MAX;
  double temporalHnrDb = DBL_MAX;  // mean of the cycles' 10 log10(ratio)
  double nneDb = DBL_MAX;          // mean NNE of the frames with an F0
  // Averaged over the same frames as nneDb, so the two are defined or undefined together.
  double signalRatio = DBL_MAX;
};

// The marker is passed through untouched: multiplied by 100 it would overflow to infinity and no
// longer compare equal to DBL_MAX.
double Percent(double ratio) { return ratio == DBL_MAX ? DBL_MAX : 100 * ratio; }

// Fills the measures in three stages: jitter and shimmer from the records, the temporal noise
// ratio per cycle, then the spectral measures in a band set by the mean F0 of the first stage. A
// stage that fails leaves its own fields at DBL_MAX and keeps the others.
Measured MeasureChain(const SyntheticVoice& v, std::vector<PitchPeriod>& records, float t1, float t2) {
  Measured m;
  if (records.empty()) return m;
  const cPitchJitter jitter(static_cast<int>(records.size()), records.data(), static_cast<DWORD>(v.speech.size()),
                            static_cast<DWORD>(v.sampleRate), v.speech.data());
  const double ratio = jitter.GetJitterRatio(t1, t2);
  // GetJitterRatio is on a scale ten times that of percent, so 5 becomes 0.5 %.
  m.jitterPercent = ratio == DBL_MAX ? DBL_MAX : ratio / 10;
  m.rapPercent = Percent(jitter.GetRAP(t1, t2));
  m.shimmerDb = jitter.GetShimmerAbsolute(t1, t2);
  m.apqPercent = Percent(jitter.GetAPQ(t1, t2));

  cSigNoise noise(static_cast<DWORD>(v.speech.size()), static_cast<DWORD>(v.sampleRate), v.speech.data());
  if (noise.ExtractPeriodicAndNoiseWithTemporalMethod(static_cast<int>(records.size()), records.data()) == 0) {
    double sum = 0;
    int count = 0;
    for (int i = 0; i < noise.GetCycleRatioCount(); ++i) {
      const CycleNoiseRatio& r = noise.GetCycleRatios()[i];
      // Leaves out cycles not wholly inside the zone and those marked as having too few cycles. A
      // ratio of exactly 1.0 is skipped too; it would count as 0 dB and pull the mean down.
      if (r.start < t1 || r.end > t2 || r.ratio == CycleNoiseRatio::kTooFewCycles || r.ratio == 1.0f) continue;
      // The mean is taken over dB values, not ratios: ratios of 10 and 1000 give 20 dB, whereas
      // their average of 505 would give about 27 dB.
      sum += 10 * std::log10(r.ratio);
      ++count;
    }
    if (count > 0) m.temporalHnrDb = sum / count;
  }
  const double meanF0 = jitter.GetMeanF0(t1, t2);
  // The mean F0 is checked first because it sets the search band of 25 % either side: 120 Hz gives
  // 90 to 150 Hz. Zero or the undefined marker would give a meaningless band, so the extraction is
  // then not run.
  if (meanF0 > 0 && meanF0 < DBL_MAX &&
      noise.ExtractSignalRatio(t1, t2, 200, static_cast<float>(0.75 * meanF0), static_cast<float>(1.25 * meanF0)) == 0) {
    double nne = 0, share = 0;
    int count = 0;
    for (unsigned k = 0; k < noise.GetSignalRatioFrameCount(); ++k) {
      const SignalRatioFrame& f = noise.GetSignalRatioFrames()[k];
      // Frames without an F0 add to neither sum nor to the count.
      if (f.f0 <= 0) continue;
      nne += f.nne;
      share += f.signalRatio;
      ++count;
    }
    if (count > 0) {
      m.nneDb = nne / count;
      m.signalRatio = share / count;
    }
  }
  return m;
}

// The name repeats the jitter, shimmer and HNR settings by hand, so change both together.
struct Case {
  const char* name;
  VoiceSettings settings;
};

// Takes the preset by value and returns the altered copy. It also fixes the voiced length at 3000
// ms, so a caller wanting another length must set it afterwards.
VoiceSettings With(VoiceSettings s, double jitter, double shimmer, double hnr, unsigned seed) {
  s.voicedMs = 3000;
  s.jitterPercent = jitter;
  s.shimmerPercent = shimmer;
  s.hnrDb = hnr;
  s.rampMs = 30;
  s.seed = seed;
  return s;
}

std::vector<Case> Cases() {
  using torvi::test::ChildVoice;
  using torvi::test::FemaleVoice;
  using torvi::test::MaleVoice;
  return {
      {"male a, clean", With(MaleVoice(Vowel::A), 0.0, 0.0, 200, 1)},
      {"male a, j0.5 s3 hnr30", With(MaleVoice(Vowel::A), 0.5, 3, 30, 2)},
      {"male o, j1 s5 hnr25", With(MaleVoice(Vowel::O), 1.0, 5, 25, 3)},
      {"male a, j2 s8 hnr15", With(MaleVoice(Vowel::A), 2.0, 8, 15, 4)},
      {"female e, j0.5 s3 hnr30", With(FemaleVoice(Vowel::E), 0.5, 3, 30, 5)},
      {"female i, j1.5 s6 hnr20", With(FemaleVoice(Vowel::I), 1.5, 6, 20, 6)},
      {"child a, j0.8 s4 hnr25", With(ChildVoice(Vowel::A), 0.8, 4, 25, 7)},
      {"child u, j0.3 s2 hnr35", With(ChildVoice(Vowel::U), 0.3, 2, 35, 8)},
  };
}

// Both forms are 14 characters wide, matching the table's column headings: 0.52 against 0.5 gives
// two six-character numbers, a slash and a trailing space. Values too long for six characters push
// the row to the right.
std::string Cell(double measured, double truth) {
  char text[48];
  if (measured == DBL_MAX) return "      -       ";
  std::snprintf(text, sizeof text, "%6.2f/%6.2f ", measured, truth);
  return text;
}

// Collects absolute errors for one measure. Undefined results are counted apart, since a single
// DBL_MAX would swamp both the mean and the worst error.
struct ErrorSum {
  double sum = 0;
  double worst = 0;
  int count = 0;
  int undefined = 0;
  void Add(double measured, double truth) {
    if (measured == DBL_MAX) {
      ++undefined;
      return;
    }
    const double e = std::fabs(measured - truth);
    sum += e;
    worst = std::max(worst, e);
    ++count;
  }
  void Print(const char* what, const char* unit) const {
    // With no defined case the mean prints as 0.0, so read it together with the two counts.
    std::printf("  %-22s mean |error| %7.3f %s, worst %7.3f %s over %d cases (%d undefined)\n", what,
                count ? sum / count : 0.0, unit, worst, unit, count, undefined);
  }
};

// One pass over the cases: the detector's records, then with the realised cycles as records
// (ideal cycle marks), which separates the measures' own error from the detector's.
void BM_NoiseMeasuresAgainstTruth(benchmark::State& state) {
  const std::vector<Case> cases = Cases();
  for (auto _ : state) {
    // Pass 0 uses the detector's records and pass 1 the realised cycles. The error sums are
    // declared inside this loop so that the passes do not mix.
    for (int ideal = 0; ideal < 2; ++ideal) {
      std::printf("\n%s records: measured/truth\n", ideal ? "Realised-cycle" : "Detector");
      std::printf("%-26s %-14s%-14s%-14s%-14s%-14s%-14s%s\n", "case", "jitter %", "RAP %", "shimmer dB", "APQ %",
                  "HNR dB (time)", "-NNE dB", "signal ratio %");
      ErrorSum jitterErrors, rapErrors, shimmerErrors, apqErrors, hnrErrors, nneErrors;
      for (const Case& c : cases) {
        const SyntheticVoice v = MakeSyntheticVoice(c.settings);
        // Skips 100 ms at both ends, well beyond the 30 ms ramp set in With. Truth and measurement
        // use the same limits.
        const float t1 = static_cast<float>(v.phonationStartMs + 100);
        const float t2 = static_cast<float>(v.phonationEndMs - 100);
        std::vector<PitchPeriod> records = ideal ? torvi::test::RealisedCycleRecords(v) : DetectCycles(v);
        const Truth truth = TruthOf(v, t1, t2);
        const Measured m = MeasureChain(v, records, t1, t2);
        // Caps very large HNR values so that the figure still fits its six-character column.
        const double hnrTruth = std::min(truth.hnrDb, 200.0);
        // NNE is negated to compare with HNR, so -18 dB is set against the truth as 18. The marker
        // is tested before the sign changes, as -DBL_MAX would pass for a real value. An undefined
        // signal ratio prints as -1.
        std::printf("%-26s %s%s%s%s%s%s%6.2f\n", c.name, Cell(m.jitterPercent, truth.jitterPercent).c_str(),
                    Cell(m.rapPercent, truth.rapPercent).c_str(), Cell(m.shimmerDb, truth.shimmerDb).c_str(),
                    Cell(m.apqPercent, truth.apqPercent).c_str(), Cell(m.temporalHnrDb, hnrTruth).c_str(),
                    Cell(m.nneDb == DBL_MAX ? DBL_MAX : -m.nneDb, hnrTruth).c_str(),
                    m.signalRatio == DBL_MAX ? -1.0 : m.signalRatio);
        jitterErrors.Add(m.jitterPercent, truth.jitterPercent);
        rapErrors.Add(m.rapPercent, truth.rapPercent);
        shimmerErrors.Add(m.shimmerDb, truth.shimmerDb);
        apqErrors.Add(m.apqPercent, truth.apqPercent);
        // Voices with a true HNR of 100 dB or more are still printed, but stay out of these two
        // sums, where their huge differences would hide the errors of the noisy cases.
        if (hnrTruth < 100) {
          hnrErrors.Add(m.temporalHnrDb, hnrTruth);
          nneErrors.Add(m.nneDb == DBL_MAX ? DBL_MAX : -m.nneDb, hnrTruth);
        }
      }
      std::printf("Overall (%s records):\n", ideal ? "realised-cycle" : "detector");
      jitterErrors.Print("jitter (local)", "pt");
      rapErrors.Print("RAP", "pt");
      shimmerErrors.Print("shimmer (absolute)", "dB");
      apqErrors.Print("APQ", "pt");
      hnrErrors.Print("HNR (temporal)", "dB");
      nneErrors.Print("-NNE against HNR", "dB");
    }
    std::printf("Truth: the realised cycles' measures; HNR is the aspiration noise alone, while the temporal\n"
                "ratio also counts jitter, shimmer and sub-sample misalignment of the cycles as noise.\n\n");
  }
}
// One iteration prints the tables once. Synthesis and printing are inside the timed loop, so the
// errors are the result here, not the time.
BENCHMARK(BM_NoiseMeasuresAgainstTruth)->Iterations(1)->Unit(benchmark::kMillisecond);

// The voice quality profile's chain on 10 s of voice at 44.1 kHz.
void BM_NoiseChain10s(benchmark::State& state) {
  VoiceSettings s = With(torvi::test::MaleVoice(Vowel::A), 0.8, 4, 25, 11);
  // Has to follow With, which sets 3000 ms.
  s.voicedMs = 9600;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  const float t1 = static_cast<float>(v.phonationStartMs);
  const float t2 = static_cast<float>(v.phonationEndMs);
  for (auto _ : state) {
    // Detection is repeated in each iteration as part of the timed chain, while the voice is
    // synthesised only once, before the loop.
    std::vector<PitchPeriod> records = DetectCycles(v);
    const Measured m = MeasureChain(v, records, t1, t2);
    benchmark::DoNotOptimize(m);
  }
  // Taken from the actual sample count, so any silence around the voice counts as analysed signal
  // too.
  const double seconds = v.speech.size() / static_cast<double>(v.sampleRate);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.speech.size()));
  // Seconds of signal analysed per second of computing.
  state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NoiseChain10s)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
