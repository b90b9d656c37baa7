// The rhinomanometry program in a long session: one board buffer (512 samples of each channel)
// turned into its points, both curves of 100 000 points handed to the plane again and the plane
// redrawn in its page, in ms per block. The budget is a quarter of the 81.92 ms block period.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DataCurve.h"
#include "DisplayManager.h"
#include "GraphPressureFlow.h"
#include "KalimoEngineRhinomanometry.h"
#include "OffscreenApplication.h"

namespace {

QApplication& App() { return torvi::test::OffscreenApplication("bench_rhinomanometry"); }

class View : public CWnd {
 public:
  std::unique_ptr<DisplayManager> manager;
  void OnPaint(CDC* pDC) override { manager->OnDraw(pDC); }
};

void Fill(DataCurve& curve, double resistance, bool left, unsigned count) {
  curve.SetCapacity(count + 1024);
  for (unsigned i = 0; i < count; ++i) {
    const double p = 300 * std::sin(i * 0.01);
    curve.AddPoint(static_cast<float>(left ? -p : p), static_cast<float>(p / resistance), 0);
  }
}

void BM_BlockAndRedraw(benchmark::State& state) {
  App();
  View view;
  view.Create(nullptr, 1024, 700);
  view.manager = std::make_unique<DisplayManager>(&view, 1);
  DisplayManager& m = *view.manager;
  m.SetPage(0, "", 2, 1, TRUE);
  auto* graph = new GraphPressureFlow();
  m.SetGraph(0, 0, 0, graph, TRUE);
  m.SetCurrentPage(0);
  DataCurve right, left;
  Fill(right, 0.25, false, 100000);
  Fill(left, 0.4, true, 100000);
  graph->SetIscReference(150);
  graph->SetBromsRadius(200);
  std::vector<short> naf(512), iop(512, 3), sgp(512);
  for (int i = 0; i < 512; ++i) {
    sgp[i] = static_cast<short>(200 * std::sin(i * 0.02));
    naf[i] = static_cast<short>(4 * (sgp[i] - iop[i]));
  }
  for (auto _ : state) {
    KalimoEngineRhinomanometry::AddBlockMeans(naf.data(), iop.data(), sgp.data(), 512, false, &right);
    graph->SetLivePoint(naf[511], static_cast<float>(sgp[511] - iop[511]));
    graph->SetCurves(&right, &left);
    m.OnIdle();
    // The session stays at 100 000 points.
    state.PauseTiming();
    for (int k = 0; k < 8; ++k) right.RemovePoint(right.GetCount() - 1);
    state.ResumeTiming();
  }
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockAndRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
