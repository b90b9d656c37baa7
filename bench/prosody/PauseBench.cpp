// Pause detection over 10 minutes of generated connected speech at 44.1 kHz, default settings:
// input samples per second, and the same as a multiple of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "DspPause.h"
#include "SyntheticSpeech.h"

namespace {

// Phonations of 0.8 to 2 s with gliding F0, separated by pauses of 80 to 900 ms.
const torvi::test::SyntheticSpeech& TenMinutesOfSpeech() {
  static const torvi::test::SyntheticSpeech speech = [] {
    using namespace torvi::test;
    SpeechLayout layout;
    layout.sampleRate = 44100;
    layout.backgroundDbfs = -65;
    layout.seed = 600;
    SeededNoise draw(600);
    double total = 0;
    layout.pausesMs.push_back(500);
    while (total < 600000) {
      VoiceSettings v = draw.Uniform() < 0.5 ? MaleVoice(Vowel::A) : FemaleVoice(Vowel::E);
      v.contour = F0Contour::Glide;
      v.f0EndHz = v.f0Hz * (0.7 + 0.6 * draw.Uniform());
      v.voicedMs = 800 + 1200 * draw.Uniform();
      v.rampMs = 20;
      v.hnrDb = 25;
      v.jitterPercent = 0.6;
      v.seed = static_cast<std::uint32_t>(layout.phonations.size() + 1);
      layout.phonations.push_back(v);
      layout.pausesMs.push_back(80 + 820 * draw.Uniform());
      total += v.voicedMs + layout.pausesMs.back();
    }
    return MakeSyntheticSpeech(layout);
  }();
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
