// Resampling throughput in destination samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DspTrnsform.h"

namespace {

void BM_ResampleFloatArray(benchmark::State& state) {
  const int sourceCount = static_cast<int>(state.range(0));
  const int destinationCount = static_cast<int>(state.range(1));
  std::vector<float> source(sourceCount);
  for (int i = 0; i < sourceCount; ++i) source[i] = std::sin(0.01f * static_cast<float>(i));
  std::vector<float> destination(destinationCount);
  for (auto _ : state) {
    ResampleFloatArray(source.data(), sourceCount, destination.data(), destinationCount);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * destinationCount);
}

// Spectrum columns onto a pixel height (up and down) and a second of signal onto a width.
BENCHMARK(BM_ResampleFloatArray)->Args({513, 1080})->Args({2049, 600})->Args({44100, 1920});

}  // namespace
