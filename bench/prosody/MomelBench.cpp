// Melody targets over 10 minutes of F0 at 10 ms frames (60 000 frames): MOMEL with the prosody
// program's 300 ms window, and the targets the program takes from the F0 itself (when its
// engine is built): frames per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "DataSignal.h"
#include "DspMomel.h"
#include "F0Contours.h"
#include "SyntheticVoice.h"
#if __has_include("ProsodyMelody.h")
#include "ProsodyMelody.h"
#define TORVI_BENCH_PROSODY_MELODY 1
#endif

namespace {

// Voiced stretches of 0.5 to 2 s (rise-falls and sinusoids, a little jitter, an octave error
// now and then) between unvoiced gaps of 50 to 600 ms.
std::vector<float> TenMinutesOfF0() {
  using namespace torvi::test;
  std::vector<float> f0;
  SeededNoise draw(60000);
  for (std::uint32_t stretch = 1; f0.size() < 60000; ++stretch) {
    F0ContourSettings s;
    s.frames = 50 + static_cast<int>(150 * draw.Uniform());
    const double lengthMs = s.frames * s.stepMs;
    const double base = 90 + 120 * draw.Uniform();
    s.shape = stretch % 2 ? SinusoidF0(base, 0.25 * base, 300 + 500 * draw.Uniform())
                          : RiseFallF0(base, 1.5 * base, lengthMs * (0.2 + 0.5 * draw.Uniform()), 0.9 * base, lengthMs);
    s.jitterPercent = 0.8;
    s.octaveDownEvery = 37;
    s.octaveDownFirst = static_cast<int>(37 * draw.Uniform());
    s.seed = stretch;
    const std::vector<float> part = MakeF0Contour(s);
    f0.insert(f0.end(), part.begin(), part.end());
    f0.insert(f0.end(), static_cast<std::size_t>(5 + 55 * draw.Uniform()), 0.0f);
  }
  f0.resize(60000);
  return f0;
}

void BM_MomelTargets(benchmark::State& state) {
  const std::vector<float> f0 = TenMinutesOfF0();
  const int n = static_cast<int>(f0.size());
  for (auto _ : state) {
    cMomel momel(n, f0.data(), 300.0f, 200.0f, 10.0f);
    benchmark::DoNotOptimize(momel.Run());
    benchmark::DoNotOptimize(momel.GetTargets());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MomelTargets)->Unit(benchmark::kMillisecond);

#ifdef TORVI_BENCH_PROSODY_MELODY
void BM_MelodyTargetsFromTheF0(benchmark::State& state) {
  const std::vector<float> f0 = TenMinutesOfF0();
  std::vector<PitchPeriod> periods(f0.size());
  for (std::size_t i = 0; i < f0.size(); ++i)
    periods[i] = {10.0f * static_cast<float>(i), 10.0f * static_cast<float>(i + 1), f0[i], 0.5f, 0};
  const int n = static_cast<int>(periods.size());
  for (auto _ : state) benchmark::DoNotOptimize(prosody::MelodyTargets(periods.data(), n, 10.0f));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MelodyTargetsFromTheF0)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
