// The live feed of the voice range profile program: 60 s of a sung glissando, one batch every
// 68 ms as the sound-card recorder posts them (F0, intensity, peak), through the engine's value
// operation and the idle passes that redraw the profile, the trail and the level meter into the
// view's backing image. The counter is the CPU time per second of feed; the feed must stay under
// 100 ms of it (a tenth of one core).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <ctime>
#include <cstdlib>
#include <memory>

#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoEnginePhonetogram.h"
#include "LibRegistry.h"
#include "OffscreenApplication.h"
#include "SungGlissando.h"

namespace {

constexpr double kFeedSeconds = 60;
constexpr double kBatchMs = 68;

void BM_SungGlissandoFeed(benchmark::State& state) {
  // The one application of this program, shared with the drawing benchmarks.
  torvi::test::OffscreenApplication("bench_phonetogram");
  // No playback server is started.
  LibRegistry registry("Kalimo");
  registry.SetMachineString("AppListener", "none");
  torvi::res::InstallCommonDialogs();
  auto app = std::make_unique<CKalimoMFCApp>("Phonetogram");
  app->SetArguments({});
  app->InitInstance();
  app->RunIdlePasses(3);
  auto* engine = dynamic_cast<KalimoEnginePhonetogram*>(KalimoEngine::Get());
  if (engine == nullptr || engine->GetGraph() == nullptr) {
    state.SkipWithError("the program did not start");
    return;
  }
  const std::vector<torvi::test::SungBatch> batches = torvi::test::SungGlissando(kFeedSeconds, kBatchMs);
  double cpuSeconds = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    for (const torvi::test::SungBatch& b : batches) {
      engine->OnRealtimeValue(FourCC("f0  "), static_cast<float>(b.f0));
      engine->OnRealtimeValue(FourCC("int "), static_cast<float>(b.intensity));
      engine->OnRealtimeValue(FourCC("wave"), static_cast<float>(b.peak));
      app->RunIdlePasses(4);
    }
    cpuSeconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.PauseTiming();
    engine->OnStopRecording();
    engine->GetGraph()->ClearCells(-1, GraphPhonetogram::kCellCount);
    engine->GetGraph()->ResetTrail();
    state.ResumeTiming();
  }
  state.counters["cpu_ms_per_s_of_feed"] =
      benchmark::Counter(cpuSeconds * 1000.0 / (kFeedSeconds * static_cast<double>(state.iterations())));
  app.reset();
}
BENCHMARK(BM_SungGlissandoFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
