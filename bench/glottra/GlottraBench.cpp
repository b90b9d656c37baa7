// The EGG program: the closed-quotient pass over 10 minutes of 44.1 kHz EGG at 220 Hz, in samples
// per second (a linear pass over the cycles).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DataSignal.h"
#include "DspEggParam.h"
#include "SyntheticEgg.h"

namespace {

void BM_ClosedQuotient(benchmark::State& state) {
  constexpr int kRate = 44100;
  constexpr double kDurationMs = 600000.0;
  std::vector<torvi::test::EggClosure> closures;
  for (double t = 5.0; t + 10.0 < kDurationMs; t += 1000.0 / 220.0) closures.push_back({t, 1000.0 / 220.0, 1.0});
  torvi::test::PiecewiseEggShape shape;
  shape.noiseDb = 40;
  const auto count = static_cast<std::size_t>(kDurationMs * kRate / 1000.0);
  const torvi::test::PiecewiseEgg egg = torvi::test::MakePiecewiseEgg(closures, shape, kRate, count);
  DataSignal signal;
  signal.InitSamples(kRate, static_cast<unsigned>(count), egg.samples.data());
  cEggParam param(&signal, static_cast<int>(egg.periods.size()), egg.periods.data());
  for (auto _ : state) {
    param.ComputeClosedQuotient(0.35f);
    benchmark::DoNotOptimize(param.GetCycles());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(count));
  // Real-time factor: seconds of EGG per second of computing.
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDurationMs / 1000.0,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClosedQuotient)->Unit(benchmark::kMillisecond);

}  // namespace
