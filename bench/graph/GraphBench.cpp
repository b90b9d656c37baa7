// Redrawing a page of 8 graphs (frames per second) and printing a page to PDF (ms per page).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "DisplayManager.h"
#include "GraphArray.h"
#include "GraphBar.h"
#include "GraphVUMeter.h"
#include "OffscreenApplication.h"
#include "PrinterJob.h"

namespace {

QApplication& App() { return torvi::test::OffscreenApplication("bench_graph"); }

// Passes paint requests on to the manager. BuildPage has to fill manager before the first paint,
// because OnPaint uses it untested. As a member it is destroyed before the CWnd base, so it never
// outlives the window it points to.
class View : public CWnd {
 public:
  std::unique_ptr<DisplayManager> manager;
  void OnPaint(CDC* pDC) override { manager->OnDraw(pDC); }
};

// A titled page of 2 rows of 4 graphs with labels: tables, texts, bars and level meters.
void BuildPage(View& view) {
  view.Create(nullptr, 1024, 700);
  view.manager = std::make_unique<DisplayManager>(&view, 1);
  DisplayManager& m = *view.manager;
  m.SetPage(0, "Benchmark page", 2, 4, TRUE);
  for (int k = 0; k < 4; ++k) {
    auto* table = new GraphArray(6, 4);
    // Row 0 and column 0 stay unset. The other cells hold r * 0.1 + c, so row 3, column 2 reads
    // 2.300.
    for (int r = 1; r < 6; ++r)
      for (int c = 1; c < 4; ++c) table->SetCell(r, c, "%.3f", r * 0.1 + c);
    m.SetGraph(0, 0, k, k % 2 == 0 ? static_cast<Graph*>(table) : new GraphText("Value 12.5 dB"), TRUE);
    // In odd columns the text took the cell and the table was never handed over, so it is freed
    // here. In even columns the manager holds it and it must stay alive.
    if (k % 2 != 0) delete table;
    Graph* gauge = k % 2 == 0 ? static_cast<Graph*>(new GraphBar(10.0, "V", k == 2)) : new GraphVUMeter(1);
    m.SetGraph(0, 1, k, gauge, TRUE);
    m.SetLabel(0, 0, k, "Column %d", k + 1);
  }
  m.SetCurrentPage(0);
}

void BM_PageRedraw(benchmark::State& state) {
  App();
  View view;
  BuildPage(view);
  for (auto _ : state) {
    // All eight graphs are invalidated before the single idle pass, so one iteration counts as one
    // frame.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c) view.manager->GetGraph(0, r, c)->Invalidate(1);
    view.manager->OnIdle();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageRedraw)->Unit(benchmark::kMillisecond);

void BM_PrintPageToPdf(benchmark::State& state) {
  App();
  View view;
  BuildPage(view);
  const char* tmp = std::getenv("TMPDIR");
  std::string pdf = std::string(tmp != nullptr ? tmp : "/tmp") + "/bench_graph_page.pdf";
  for (auto _ : state) {
    // A new job per iteration puts starting and ending the PDF inside the measured time. The page
    // rectangle and DC are taken from the job between StartPdf and End.
    PrinterJob job;
    job.StartPdf(pdf, 300);
    CPrintInfo info;
    info.m_rectDraw = job.GetPageRect();
    view.manager->OnBeginPrinting(&info);
    view.manager->OnPrint("Benchmark", "Patient", "Subtitle", "Footer", job.GetDC(), &info);
    view.manager->OnEndPrinting(&info);
    job.End();
  }
  // Every iteration writes to the same path, so one removal after the loop is enough.
  std::remove(pdf.c_str());
  // 0.001 page per iteration, inverted: milliseconds per page.
  state.counters["ms/page"] =
      benchmark::Counter(0.001, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintPageToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
