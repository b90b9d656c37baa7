// The voice quality profile's measures on generated sustained vowels: every result of a 1 s
// analysis zone (what a zone change costs, once the recording is open), and the whole chain of
// opening a 10 s 44.1 kHz speech-only recording and measuring a 3 s zone (F0 and intensity
// derivation, periods and jitter set, cycle noise, then jitter, shimmer, noise and the mean
// spectrum). Reported in ms per run and as seconds of recording per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "TimbrixMeasures.h"
#include "VoiceSignals.h"

namespace {

std::unique_ptr<DataSignal> Vowel(int sampleRate, double voicedMs) {
  torvi::test::VoiceSettings s = torvi::test::TenSecondVowel();
  s.sampleRate = sampleRate;
  s.voicedMs = voicedMs;
  return torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(s));
}

// One opening's analyses, then the results of the zone; the measures borrow the signals.
struct Opened {
  std::unique_ptr<DataSignal> f0, intensity;
  TimbrixMeasures measures;
  bool Open(DataSignal& speech) {
    f0.reset(TimbrixMeasures::DeriveF0Signal(speech, 400, nullptr));
    intensity.reset(TimbrixMeasures::DeriveIntensitySignal(speech));
    if (!f0 || !intensity) return false;
    measures.SetSignals(&speech, f0.get(), intensity.get(), nullptr, nullptr);
    if (measures.AnalysePeriods() != 0) return false;
    measures.ComputeCycleNoise();
    return true;
  }
};

void BM_ComputeResultsOf1sZone(benchmark::State& state) {
  auto speech = Vowel(22050, 2000);
  Opened opened;
  if (!opened.Open(*speech)) {
    state.SkipWithError("no F0 in the generated vowel");
    return;
  }
  TimbrixResults results;
  for (auto _ : state) {
    opened.measures.ComputeResults(750, 1000, 1024, results);
    benchmark::DoNotOptimize(results.f0[0]);
  }
  state.counters["zone_s_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComputeResultsOf1sZone)->Unit(benchmark::kMillisecond);

void BM_Open10sRecordingAndCompute3sZone(benchmark::State& state) {
  auto speech = Vowel(44100, 9500);
  TimbrixResults results;
  for (auto _ : state) {
    Opened opened;
    if (!opened.Open(*speech)) {
      state.SkipWithError("no F0 in the generated vowel");
      return;
    }
    opened.measures.ComputeResults(3500, 3000, 1024, results);
    benchmark::DoNotOptimize(results.f0[0]);
  }
  state.counters["recording_s_per_s"] = benchmark::Counter(speech->GetDuration() / 1000.0,
                                                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Open10sRecordingAndCompute3sZone)->Unit(benchmark::kMillisecond);

}  // namespace
