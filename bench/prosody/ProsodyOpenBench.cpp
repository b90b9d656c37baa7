// Opening a speech-only recording in the prosody program: 60 s of generated connected speech at
// 44.1 kHz, read from its file, with everything derived on opening (band-pass, two-channel F0,
// intensity, pauses, MOMEL targets and the melody channel). In ms per opening.
#include <benchmark/benchmark.h>

#include <string>

#include "KalimoEngineProsody.h"
#include "SyntheticSpeech.h"
#include "TestHome.h"

namespace {

// Phonations of 0.8 to 2 s with gliding F0, separated by pauses of 80 to 900 ms.
torvi::test::SyntheticSpeech OneMinuteOfSpeech() {
  using namespace torvi::test;
  SpeechLayout layout;
  layout.sampleRate = 44100;
  layout.backgroundDbfs = -65;
  layout.seed = 60;
  SeededNoise draw(60);
  double total = 0;
  layout.pausesMs.push_back(500);
  while (total < 60000) {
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
}

void BM_OpenOneMinuteAndDeriveChannels(benchmark::State& state) {
  torvi::test::ScopedTorviHome home;
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string path = folder + "/speech.wa1";
  const torvi::test::SyntheticSpeech speech = OneMinuteOfSpeech();
  if (torvi::test::SpeechSignal(speech)->WriteWSIGFile(path.c_str()) != 0) {
    state.SkipWithError("cannot write the recording");
    return;
  }
  {
    KalimoEngineProsody engine;
    for (auto _ : state) {
      if (engine.OpenDocument(path.c_str(), 1) != 1 || engine.ComputeMissingChannels() != 0 ||
          engine.GetMelody() == nullptr || engine.GetPauses() == nullptr) {
        state.SkipWithError("the derivation failed");
        break;
      }
      engine.CloseDocument();
    }
  }
  torvi::test::RemoveTree(folder);
  state.counters["recording_s_per_s"] =
      benchmark::Counter(speech.DurationMs() / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenOneMinuteAndDeriveChannels)->Unit(benchmark::kMillisecond);

}  // namespace
