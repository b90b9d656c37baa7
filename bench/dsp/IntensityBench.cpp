// Intensity curve throughput in input samples per second: 60 s at 44.1 kHz, 10 ms frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "DataCurve.h"
#include "MathIntensity.h"

namespace {

// The envelope runs from 0.10 to 1.00 over a 2 s period, so the tone's peak moves between 2000 and
// 20000 and stays within a short.
std::vector<short> Tone(unsigned count, double rate) {
  std::vector<short> samples(count);
  for (unsigned i = 0; i < count; ++i) {
    // A slow swell over a 220 Hz tone, so the levels vary from frame to frame.
    const double envelope = 0.55 + 0.45 * std::sin(2.0 * std::numbers::pi * 0.5 * i / rate);
    samples[i] = static_cast<short>(
        20000.0 * envelope * std::sin(2.0 * std::numbers::pi * 220.0 * i / rate));
  }
  return samples;
}

void BM_IntensityCurve(benchmark::State& state) {
  constexpr double kRate = 44100.0;
  const unsigned count = static_cast<unsigned>(kRate * 60);
  const std::vector<short> samples = Tone(count, kRate);
  for (auto _ : state) {
    // A new object per pass, so its construction is timed too. A 10 ms frame is 441 samples at
    // this rate.
    MathIntensity intensity(static_cast<float>(kRate), 10.0f, static_cast<int>(count),
                            samples.data(), 1);
    intensity.ComputeAll();
    // Ownership of the curve passes to the unique_ptr, which frees it at the end of each pass,
    // inside the timing.
    std::unique_ptr<DataCurve> curve(intensity.TakeCurve());
    benchmark::DoNotOptimize(curve.get());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IntensityCurve)->Unit(benchmark::kMillisecond);

void BM_IntensityGlobalLevel(benchmark::State& state) {
  // 1500 samples at 22050 Hz last 68 ms, so the envelope only climbs from 0.55 to about 0.65.
  const std::vector<short> samples = Tone(1500, 22050.0);
  for (auto _ : state) {
    MathIntensity intensity(1500, samples.data(), 1);
    benchmark::DoNotOptimize(intensity.ComputeGlobalLevel());
  }
  state.SetItemsProcessed(state.iterations() * 1500);
}
BENCHMARK(BM_IntensityGlobalLevel);

}  // namespace
