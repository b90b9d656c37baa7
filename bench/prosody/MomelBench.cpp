// Melody targets over 10 minutes of F0 at 10 ms frames (60 000 frames), with the prosody
// program's 300 ms window: frames per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "DspMomel.h"
#include "F0Contours.h"
#include "SyntheticVoice.h"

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

}  // namespace
