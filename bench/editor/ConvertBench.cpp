// The editor's converter on a 10-minute 22050 Hz signal: MB/s of source file for WAVE to WAVE and
// WAVE to 16-bit raw, samples per second for WAVE to float text, and the time to describe a
// 100 MB WAVE file opened without its samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataWsig.h"
#include "FileIo.h"
#include "RiffConvert.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WsigFixtures.h"

namespace {

constexpr unsigned kRate = 22050;
constexpr unsigned kCount = kRate * 600;

struct BenchFiles {
  torvi::test::ScopedTorviHome home;
  std::string wave = home.Path() + "/ten-minutes.wav";
  std::string large = home.Path() + "/large.wav";
  BenchFiles() {
    torvi::SetUserMessagePresenter([](const torvi::UserMessage& m) { return torvi::DefaultUserMessageAnswer(m.style); });
    const auto samples = torvi::test::MakeVoiceSamples(kCount, kRate, 140, 16000, 1);
    chunkel::DataWsig signal;
    signal.SetSamples(kRate, kCount, samples.data());
    signal.Save(wave.c_str(), FourCC("WAVE"), 0);
    // 100 MB of 16-bit samples: 50 million of them, repeating the ten minutes.
    std::vector<short> many;
    many.reserve(50000000);
    while (many.size() < 50000000) many.insert(many.end(), samples.begin(), samples.begin() + std::min<std::size_t>(samples.size(), 50000000 - many.size()));
    chunkel::DataWsig big;
    big.SetSamples(kRate, static_cast<DWORD>(many.size()), many.data());
    big.Save(large.c_str(), FourCC("WAVE"), 0);
  }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

void Convert(benchmark::State& state, int target, const char* extension) {
  const BenchFiles& files = Files();
  const std::string out = files.home.Path() + "/out." + extension;
  for (auto _ : state) {
    chunkel::RiffConvert converter;
    if (converter.Convert(files.wave.c_str(), chunkel::RiffConvert::kWaveFile, out.c_str(), target) != 1) {
      state.SkipWithError("conversion failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * torvi::io::FileSize(files.wave));
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_WaveToWave(benchmark::State& state) { Convert(state, chunkel::RiffConvert::kWaveFile, "wav"); }
BENCHMARK(BM_WaveToWave)->Unit(benchmark::kMillisecond);

void BM_WaveToRawIntel(benchmark::State& state) { Convert(state, chunkel::RiffConvert::kRawIntel, "raw"); }
BENCHMARK(BM_WaveToRawIntel)->Unit(benchmark::kMillisecond);

void BM_WaveToFloatText(benchmark::State& state) { Convert(state, chunkel::RiffConvert::kTextFloat, "txt"); }
BENCHMARK(BM_WaveToFloatText)->Unit(benchmark::kMillisecond);

void BM_DescribeLargeWave(benchmark::State& state) {
  const BenchFiles& files = Files();
  for (auto _ : state) {
    chunkel::DataWsig described(files.large.c_str(), 0);
    if (described.GetCount() != 50000000u) state.SkipWithError("not described");
    benchmark::DoNotOptimize(described.GetSignalDescriptor());
  }
}
BENCHMARK(BM_DescribeLargeWave)->Unit(benchmark::kMicrosecond);

}  // namespace
