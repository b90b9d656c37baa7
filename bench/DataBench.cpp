// Read and write of a 10-minute 22050 Hz WSIG signal, in MB/s of file.
#include <benchmark/benchmark.h>

#include "DataSignal.h"
#include "FileIo.h"
#include "TestHome.h"
#include "WsigFixtures.h"

namespace {

constexpr unsigned kRate = 22050;
// Ten minutes of samples: 22050 * 600 = 13,230,000.
constexpr unsigned kCount = kRate * 600;

struct BenchFolder {
  // Must stay declared before path, whose initialiser calls home.Path(); members are initialised
  // in declaration order.
  torvi::test::ScopedTorviHome home;
  std::string path = home.Path() + "/bench.sig";
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

DataSignal& TenMinuteSignal() {
  // The lambda runs on the first call only, and both benchmarks call this before their timed loop,
  // so generating the samples is not measured.
  static DataSignal* signal = [] {
    auto* s = new DataSignal;
    const auto samples = torvi::test::MakeVoiceSamples(kCount, kRate, 140, 16000, 1);
    s->InitSamples(kRate, kCount, samples.data());
    s->SetInfo("sustained vowel", "[BENCH][MARK][1][40][a][][]");
    return s;
  }();
  return *signal;
}

void BM_WriteWsig(benchmark::State& state) {
  DataSignal& signal = TenMinuteSignal();
  const std::string& path = Folder().path;
  for (auto _ : state) {
    if (signal.WriteWSIGFile(path.c_str()) != 0) state.SkipWithError("write failed");
  }
  // The size is read after the loop, when the file has been written, and multiplied by the
  // iterations to give the throughput.
  state.SetBytesProcessed(state.iterations() * torvi::io::FileSize(path));
}
BENCHMARK(BM_WriteWsig)->Unit(benchmark::kMillisecond);

void BM_ReadWsig(benchmark::State& state) {
  const std::string& path = Folder().path;
  // Writes its own input outside the timed loop, so this benchmark also works when BM_WriteWsig is
  // filtered out.
  if (TenMinuteSignal().WriteWSIGFile(path.c_str()) != 0) state.SkipWithError("write failed");
  for (auto _ : state) {
    DataSignal signal(path.c_str());
    if (!signal.IsValid()) state.SkipWithError("read failed");
    // Keeps the compiler from treating the loaded data as unused.
    benchmark::DoNotOptimize(signal.GetData());
  }
  state.SetBytesProcessed(state.iterations() * torvi::io::FileSize(path));
}
BENCHMARK(BM_ReadWsig)->Unit(benchmark::kMillisecond);

}  // namespace
