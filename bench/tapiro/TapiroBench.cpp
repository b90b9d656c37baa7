// The sound-card recorder's live analysis: what one channel's worker does with each block, the
// level and the median F0, on a generated voice at 44.1 kHz (twice the recorder's rate, so the
// figure holds for a faster input) in blocks of 68 ms (3000 samples; a 1500-sample block at that
// rate is too short for the detector to find voicing). The worker must stay far below real time:
// the counter "core_share" is the share of one core that one channel takes (two channels run on
// two workers), printed as a time: the seconds of work per second of sound. It must stay under
// 0.05 s per channel, 0.1 s for both together.
#include <benchmark/benchmark.h>

#include <vector>

#include "ChannelAnalysisBlock.h"
#include "MathIntensity.h"
#include "SyntheticVoice.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 3000;

const torvi::test::SyntheticVoice& Voice() {
  static const torvi::test::SyntheticVoice voice = [] {
    torvi::test::VoiceSettings settings = torvi::test::FemaleVoice();
    settings.sampleRate = kRate;
    settings.f0Hz = 220;
    settings.silenceBeforeMs = 0;
    settings.silenceAfterMs = 0;
    settings.voicedMs = 2000;
    settings.jitterPercent = 0.5;
    settings.shimmerPercent = 2;
    settings.hnrDb = 25;
    return torvi::test::MakeSyntheticVoice(settings);
  }();
  return voice;
}

void BM_ChannelBlock(benchmark::State& state) {
  const auto& speech = Voice().speech;
  MathIntensity intensity;
  const std::size_t blocks = speech.size() / kBlock;
  std::size_t next = 0;
  double f0 = 0;
  for (auto _ : state) {
    const short* block = speech.data() + (next++ % blocks) * kBlock;
    benchmark::DoNotOptimize(BlockLevel(intensity, block, kBlock));
    f0 = BlockF0(kRate, block, kBlock, false, 0, 500);
    benchmark::DoNotOptimize(f0);
  }
  const double blockSeconds = static_cast<double>(kBlock) / kRate;
  state.counters["f0_hz"] = f0;
  state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Seconds of work per second of sound: the share of a core one channel takes.
  state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}
BENCHMARK(BM_ChannelBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
