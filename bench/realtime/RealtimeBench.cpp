// The real-time path of a block recorder: the recorder writes a block of 1500 samples per channel
// at 22050 Hz into the record map under its mutex, the program copies the blocks into its slots.
// A block arrives every 68 ms; the copy must take a small fraction of that.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "FileMapping.h"
#include "NamedMutex.h"
#include "RecordMap.h"
#include "RecorderClient.h"
#include "SuiteFolders.h"

using namespace torvi::sys;

namespace {

constexpr unsigned kRate = 22050;
constexpr std::uint32_t kBlockSamples = 1500;
constexpr double kBlockPeriodUs = 1e6 * kBlockSamples / kRate;

using torvi::test::UseOwnBenchHome;

// The recorder's side: the map and its mutex, and one write of every enabled channel.
class BlockRecorder {
 public:
  explicit BlockRecorder(int channels) : samples_(kBlockSamples) {
    mutex_ = NamedMutex::Create("KALIMORECORDREALTIME", false);
    map_ = FileMapping::Create("KALIMORECORDMAP", TemporaryFolder() + "/~uvomap.raw", RecordMap::kSize);
    for (std::uint32_t i = 0; i < kBlockSamples; ++i) samples_[i] = static_cast<short>((i * 37) % 2000 - 1000);
    codes_ = {FourCC("wave"), FourCC("wav2"), FourCC("naf "), FourCC("iop "), FourCC("sgp ")};
    codes_.resize(static_cast<std::size_t>(channels));
  }
  bool Ready() const { return mutex_ && map_; }
  void Write(std::uint32_t stamp) {
    if (mutex_->Wait(5000) != WaitResult::Acquired) return;
    RecordMapWriter writer(map_->Data(), map_->Size());
    writer.Begin(stamp);
    for (FOURCC code : codes_) writer.AddBlock(code, samples_.data(), kBlockSamples);
    writer.Finish();
    mutex_->Release();
  }

 private:
  std::unique_ptr<NamedMutex> mutex_;
  std::unique_ptr<FileMapping> map_;
  std::vector<short> samples_;
  std::vector<FOURCC> codes_;
};

// Per block: the program's read of the map (mutex, walk, copy into the slots), in microseconds,
// with the share of the 68 ms between two blocks it takes.
void BM_ReadRecordMap(benchmark::State& state) {
  UseOwnBenchHome();
  const int channels = static_cast<int>(state.range(0));
  BlockRecorder recorder(channels);
  if (!recorder.Ready()) {
    state.SkipWithError("the record map cannot be made");
    return;
  }
  RecorderClient client;
  std::uint32_t stamp = 0;
  double total = 0;
  for (auto _ : state) {
    recorder.Write(++stamp);
    const auto start = std::chrono::steady_clock::now();
    const int read = client.ReadRecordMap();
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read);
    if (read != 1 || client.GetMapTimeStamp() != stamp) {
      state.SkipWithError("the block was not read");
      return;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  const double perBlockUs = state.iterations() ? 1e6 * total / static_cast<double>(state.iterations()) : 0;
  state.counters["us_per_block"] = perBlockUs;
  state.counters["share_of_block_period"] = perBlockUs / kBlockPeriodUs;
  state.SetItemsProcessed(state.iterations() * channels * kBlockSamples);
}
BENCHMARK(BM_ReadRecordMap)->Arg(1)->Arg(2)->Arg(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
