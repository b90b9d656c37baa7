// Redrawing the voice range profile in a window: a dense profile (every semitone from G1 to G6, 40
// levels each) with a full trail, drawn whole (with and without rebuilding the grid, scales and
// piano) and after one new trail point, as the live feed does 12 to 15 times a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "CWnd.h"
#include "DspUnitConv.h"
#include "GraphPhonetogram.h"
#include "OffscreenApplication.h"

namespace {

QApplication& App() { return torvi::test::OffscreenApplication("bench_phonetogram"); }

struct Scene {
  CWnd view;
  std::unique_ptr<GraphPhonetogram> graph;

  Scene() {
    App();
    view.Create(nullptr, 1024, 640);
    graph = std::make_unique<GraphPhonetogram>(nullptr, 0, 1, 1, GraphPhonetogram::kTrailSlots);
    graph->AttachWindow(&view);
    graph->SetRect(CRect(0, 0, 1024, 640));
    graph->SetVisible(TRUE);
    graph->SetActive(TRUE);
    cUnitConverter semitones(2, 1, 0);
    for (int s = GraphPhonetogram::kLowestKey; s <= GraphPhonetogram::kHighestKey; ++s) {
      const float f = std::round(semitones.Convert(static_cast<float>(s)));
      graph->AddPoint(f, 50);  // the cell's extent
      for (int level = 50; level < 90; ++level) graph->AddPoint(f, static_cast<float>(level));
    }
    for (int i = 0; i < GraphPhonetogram::kTrailSlots; ++i) graph->AddTrailPoint(200.0f + 5 * i, 80);
    Paint();
  }
  void Paint() {
    CDC* dc = view.GetDC();
    graph->Paint(dc);
    view.ReleaseDC(dc);
  }
};

void BM_FullRedrawWithStaticLayer(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.graph->SetNoteNames(1);  // grid, scales and piano drawn again
    scene.Paint();
  }
}
BENCHMARK(BM_FullRedrawWithStaticLayer)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.graph->Invalidate(1);
    scene.Paint();
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterTrailPoint(benchmark::State& state) {
  Scene scene;
  int i = 0;
  for (auto _ : state) {
    scene.graph->AddTrailPoint(300.0f + static_cast<float>(i++ % 40), 70);
    scene.Paint();
  }
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawAfterTrailPoint)->Unit(benchmark::kMillisecond);

}  // namespace
