// The live path of the vowel feedback program: a block of a sustained /a/ written into the record
// map as the sound-card recorder writes it (1500 samples of "wave" and "wav2" at 22050 Hz, one
// every 68 ms), then the program's read of the map, its analysis (FFT, LPC envelope, formants)
// and the idle passes that redraw the spectrum and the vowel chart into the view's backing image.
// The counter is the real-time factor: the time per block over the 68 ms between two blocks;
// it must stay under 0.05.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchHome.h"
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "FileMapping.h"
#include "KalimoEngineMatcher.h"
#include "LibRegistry.h"
#include "NamedMutex.h"
#include "OffscreenApplication.h"
#include "RecordMap.h"
#include "SuiteFolders.h"
#include "SyntheticVoice.h"

using namespace torvi::sys;

namespace {

constexpr unsigned kRate = 22050;
constexpr std::uint32_t kBlockSamples = 1500;
constexpr double kBlockPeriodUs = 1e6 * kBlockSamples / kRate;

using torvi::test::UseOwnBenchHome;

void BM_BlockToRedrawnCharts(benchmark::State& state) {
  UseOwnBenchHome();
  torvi::test::OffscreenApplication("bench_matcher");
  LibRegistry registry("Kalimo");
  registry.SetMachineString("AppListener", "none");
  registry.SetMachineString("AppRecorder", "Tapiro.exe");

  torvi::test::VoiceSettings settings = torvi::test::MaleVoice(torvi::test::Vowel::A);
  settings.sampleRate = static_cast<int>(kRate);
  settings.silenceBeforeMs = settings.silenceAfterMs = 0;
  settings.voicedMs = 1000;
  settings.hnrDb = 25;
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(settings);

  auto mutex = NamedMutex::Create("KALIMORECORDREALTIME", false);
  auto map = FileMapping::Create("KALIMORECORDMAP", TemporaryFolder() + "/~uvomap.raw", RecordMap::kSize);
  if (!mutex || !map) {
    state.SkipWithError("the record map cannot be made");
    return;
  }
  torvi::res::InstallCommonDialogs();
  auto app = std::make_unique<CKalimoMFCApp>("Matcher");
  app->SetArguments({});
  app->InitInstance();
  app->RunIdlePasses(3);
  auto* engine = dynamic_cast<KalimoEngineMatcher*>(KalimoEngine::Get());
  if (engine == nullptr || engine->GetSpectrumGraph() == nullptr) {
    state.SkipWithError("the program did not start");
    return;
  }
  // The blocks are read as from a running recorder; no process is started.
  engine->SetRecorderActive(1);
  std::uint32_t stamp = 0;
  std::size_t from = 0;
  double total = 0;
  for (auto _ : state) {
    if (from + kBlockSamples > voice.speech.size()) from = 0;
    if (mutex->Wait(5000) != WaitResult::Acquired) {
      state.SkipWithError("the map's mutex is held");
      break;
    }
    RecordMapWriter writer(map->Data(), map->Size());
    writer.Begin(++stamp);
    writer.AddBlock(FourCC("wave"), voice.speech.data() + from, kBlockSamples);
    writer.AddBlock(FourCC("wav2"), voice.speech.data() + from, kBlockSamples);
    writer.Finish();
    mutex->Release();
    from += kBlockSamples;

    const auto start = std::chrono::steady_clock::now();
    engine->ReadRecordMap();
    app->RunIdlePasses(2);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  const double perBlockUs = state.iterations() ? 1e6 * total / static_cast<double>(state.iterations()) : 0;
  state.counters["us_per_block"] = perBlockUs;
  state.counters["real_time_factor"] = perBlockUs / kBlockPeriodUs;
  state.counters["blocks_analysed"] = engine->GetBlockCount();
  engine->SetRecorderActive(0);
  app.reset();
}
BENCHMARK(BM_BlockToRedrawnCharts)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
