// The board recorder's aerodynamic low-pass: the order-8 Bessel over 10 minutes at 6250 Hz, in
// samples per second (design included).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "DspFiltering.h"

namespace {

void BM_BesselLowPassOrder8(benchmark::State& state) {
  constexpr double kRate = 6250.0;
  const int count = static_cast<int>(kRate * 600);
  std::vector<short> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Breathing-like airflow: a slow swing with a faster ripple on it.
    samples[i] = static_cast<short>(12000.0 * std::sin(2.0 * std::numbers::pi * 0.3 * i / kRate) +
                                    2000.0 * std::sin(2.0 * std::numbers::pi * 40.0 * i / kRate));
  }
  for (auto _ : state) {
    IirDesign design;
    design.SetParameters(IirDesign::kBessel, IirDesign::kLowPass, 8, kRate, 0.0, 125.0, 0.0);
    design.Design();
    IirFilter filter(false);
    filter.SetSignal(kRate, count, samples.data());
    filter.Run(design.Numerator(), design.Denominator(), design.Order());
    benchmark::DoNotOptimize(filter.Output());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(count));
}
BENCHMARK(BM_BesselLowPassOrder8)->Unit(benchmark::kMillisecond);

}  // namespace
