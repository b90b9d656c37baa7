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
torvi::test::SyntheticSpeech OneMinuteOfSpeech() { return torvi::test::MakeRunningSpeech(60000, 60); }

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
    // No one answers the F0 range: the program's settings are used.
    KalimoEngineProsody::SetF0RangeChooser([](PitchParams*, int*, int*) {});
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
  KalimoEngineProsody::SetF0RangeChooser(nullptr);
  torvi::test::RemoveTree(folder);
  state.counters["recording_s_per_s"] =
      benchmark::Counter(speech.DurationMs() / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenOneMinuteAndDeriveChannels)->Unit(benchmark::kMillisecond);

}  // namespace
