// Pause detection over 10 minutes of generated connected speech at 44.1 kHz, default settings:
// input samples per second, and the same as a multiple of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "DspPause.h"
#include "SyntheticSpeech.h"

namespace {

// Phonations of 0.8 to 2 s with gliding F0, separated by pauses of 80 to 900 ms.
const torvi::test::SyntheticSpeech& TenMinutesOfSpeech() {
  static const torvi::test::SyntheticSpeech speech = torvi::test::MakeRunningSpeech(600000, 600);
  return speech;
}

void BM_PauseDetection(benchmark::State& state) {
  const torvi::test::SyntheticSpeech& speech = TenMinutesOfSpeech();
  const int count = static_cast<int>(speech.speech.size());
  for (auto _ : state) {
    cPauseDetector detector(speech.sampleRate, count, speech.speech.data());
    benchmark::DoNotOptimize(detector.Run());
    benchmark::DoNotOptimize(detector.GetFrameStates());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count / speech.sampleRate,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PauseDetection)->Unit(benchmark::kMillisecond);

}  // namespace
