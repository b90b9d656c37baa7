// The F0 detector over synthetic voices of known F0: per case and overall, the gross error rate
// (voiced frames more than 20 % off), the mean absolute error of the other voiced frames, the
// voicing errors and the real-time factor; then the speed of the whole detector (construction
// with its prefilter, and the run) over 10 s of speech at 44.1 kHz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DspPitch.h"
#include "SyntheticVoice.h"
#include "Trace.h"

using torvi::test::MakeSyntheticVoice;
using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;
using torvi::test::Vowel;

namespace {

struct Score {
  int voicedFrames = 0;
  int grossErrors = 0;
  double errorSum = 0;      // percent, over the frames without a gross error
  int missedVoiced = 0;     // voiced frames called unvoiced
  int unvoicedFrames = 0;
  int falseVoiced = 0;      // silent frames called voiced
  double seconds = 0;
  double audioSeconds = 0;

  void Add(const Score& o) {
    voicedFrames += o.voicedFrames;
    grossErrors += o.grossErrors;
    errorSum += o.errorSum;
    missedVoiced += o.missedVoiced;
    unvoicedFrames += o.unvoicedFrames;
    falseVoiced += o.falseVoiced;
    seconds += o.seconds;
    audioSeconds += o.audioSeconds;
  }
  double GrossPercent() const { return voicedFrames ? 100.0 * grossErrors / voicedFrames : 0; }
  double MeanErrorPercent() const {
    const int fine = voicedFrames - grossErrors - missedVoiced;
    return fine > 0 ? errorSum / fine : 0;
  }
  double VoicingErrorPercent() const {
    const int all = voicedFrames + unvoicedFrames;
    return all ? 100.0 * (missedVoiced + falseVoiced) / all : 0;
  }
  double RealTimeFactor() const { return audioSeconds > 0 ? seconds / audioSeconds : 0; }
};

// The voice quality profile's detector on frames (mode 1), median length 3. A frame counts as
// voiced when its AMDF span (window and one period) lies within the realised cycles, as
// unvoiced when its window lies outside the phonation; frames across an onset count for neither.
Score Evaluate(const VoiceSettings& settings) {
  const SyntheticVoice v = MakeSyntheticVoice(settings);
  Score score;
  const auto t0 = std::chrono::steady_clock::now();
  cPitchDetector d(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(), 0, 1, 0.0f, 0.0f, 1);
  d.SetDetectionMode(1);
  d.SetMedianSize(3);
  d.SetGrainSize(1);
  const int result = d.Run();
  score.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  score.audioSeconds = v.DurationMs() / 1000.0;
  if (result != 0) return score;
  for (int i = 0; i < d.GetResultCount(); ++i) {
    const PitchPeriod& r = d.GetResults()[i];
    if (r.start == r.end) continue;  // end record
    const double period = v.F0At(r.start) > 0 ? 1000.0 / v.F0At(r.start) : 0;
    if (period > 0 && r.start >= v.cycles.front().startMs && r.end + period <= v.cycles.back().endMs) {
      ++score.voicedFrames;
      const double truth = v.MeanF0(r.start, r.end + period);
      if (r.f0 <= 0) {
        ++score.missedVoiced;
      } else if (std::fabs(r.f0 - truth) > 0.2 * truth) {
        ++score.grossErrors;
      } else {
        score.errorSum += 100.0 * std::fabs(r.f0 - truth) / truth;
      }
    } else if (r.end < v.phonationStartMs || r.start > v.phonationEndMs) {
      ++score.unvoicedFrames;
      if (r.f0 > 0) ++score.falseVoiced;
    }
  }
  return score;
}

void PrintRow(const char* label, const Score& s) {
  std::printf("%-34s %6d %8.2f %9.3f %9.2f %9.4f\n", label, s.voicedFrames, s.GrossPercent(), s.MeanErrorPercent(),
              s.VoicingErrorPercent(), s.RealTimeFactor());
}

void AccuracyTable(benchmark::State& state) {
  const torvi::TraceSink quiet = torvi::SetTraceSink([](const std::string&) {});
  Score all, clean;
  for (auto _ : state) {
    all = Score{};
    clean = Score{};
    std::printf("\n%-34s %6s %8s %9s %9s %9s\n", "case (rate, F0, jitter, HNR)", "frames", "gross %", "mean err %",
                "voicing %", "RTF");
    const Vowel vowels[] = {Vowel::A, Vowel::I, Vowel::U, Vowel::E, Vowel::O};
    int n = 0;
    for (int rate : {22050, 44100}) {
      for (double f0 : {80.0, 120.0, 200.0, 300.0, 400.0}) {
        for (double jitter : {0.0, 1.0, 2.0}) {
          for (double hnr : {10.0, 20.0, 30.0, 40.0}) {
            VoiceSettings s;
            s.sampleRate = rate;
            s.f0Hz = s.f0EndHz = f0;
            s.jitterPercent = jitter;
            s.shimmerPercent = 2 * jitter;
            s.hnrDb = hnr;
            s.vowel = vowels[n % 5];
            s.formantScale = f0 < 150 ? 1.0 : f0 < 260 ? 1.15 : 1.3;
            s.backgroundDbfs = -66;
            s.voicedMs = 1000;
            s.seed = static_cast<std::uint32_t>(100 + n++);
            const Score score = Evaluate(s);
            char label[64];
            std::snprintf(label, sizeof label, "%5d Hz %3.0f Hz j %.0f%% HNR %2.0f dB", rate, f0, jitter, hnr);
            PrintRow(label, score);
            all.Add(score);
            if (hnr >= 20) clean.Add(score);
          }
        }
      }
    }
    PrintRow("overall", all);
    PrintRow("overall, HNR 20 dB and more", clean);
    std::printf("\n");
  }
  torvi::SetTraceSink(quiet);
  state.counters["gross_pct_hnr20+"] = clean.GrossPercent();
  state.counters["mean_err_pct_hnr20+"] = clean.MeanErrorPercent();
  state.counters["voicing_err_pct"] = all.VoicingErrorPercent();
  state.counters["rtf"] = all.RealTimeFactor();
}
BENCHMARK(AccuracyTable)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole detector over 10 s of a voice at 44.1 kHz: a glide with jitter and noise, silence
// around. The counter rtf is the real-time factor (seconds of work per second of speech).
void Detector10s(benchmark::State& state) {
  const torvi::TraceSink quiet = torvi::SetTraceSink([](const std::string&) {});
  VoiceSettings s;
  s.sampleRate = 44100;
  s.silenceBeforeMs = 200;
  s.voicedMs = 9600;
  s.silenceAfterMs = 200;
  s.contour = torvi::test::F0Contour::Glide;
  s.f0Hz = 110;
  s.f0EndHz = 220;
  s.jitterPercent = 1;
  s.shimmerPercent = 3;
  s.hnrDb = 25;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    cPitchDetector d(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(), 0, 1, 0.0f, 0.0f, 1);
    d.SetDetectionMode(mode);
    d.SetMedianSize(3);
    d.SetGrainSize(1);
    benchmark::DoNotOptimize(d.Run());
  }
  torvi::SetTraceSink(quiet);
  state.counters["rtf"] = benchmark::Counter(v.DurationMs() / 1000.0,
                                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.speech.size()));
}
BENCHMARK(Detector10s)->ArgName("mode")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
