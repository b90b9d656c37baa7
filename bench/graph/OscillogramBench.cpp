// The oscillogram of a 10-minute recording at 44.1 kHz in a 1000-pixel plot: drawing the whole
// signal, and scrolling a one-minute window by one screen per redraw. The block extremes of
// the envelope are made once, so a redraw visits the column edges, not every sample.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GraphSignal.h"
#include "ToneFixtures.h"

namespace {

struct Oscillogram {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  std::unique_ptr<DataSignal> signal = std::make_unique<DataSignal>();
  std::unique_ptr<GraphSignal> graph;

  Oscillogram() {
    const unsigned n = 44100u * 600u;
    std::vector<short> samples = torvi::test::MakeTone(150, 44100, static_cast<int>(n), 12000);
    signal->InitSamples(44100, n, samples.data());
    graph = std::make_unique<GraphSignal>(signal.get(), FALSE);
    graph->AttachDC(dc.get());
    graph->SetActive(TRUE);
    graph->SetRect(CRect(0, 0, 1000, 300));
    const int strips = 1000 - graph->GetPlotRect()->Width();
    graph->SetRect(CRect(0, 0, 1000 + strips, 300));
  }
};

void BM_OscillogramWholeSignal(benchmark::State& state) {
  Oscillogram o;
  o.graph->SetTimeWindow(0, o.signal->GetDuration());
  for (auto _ : state) {
    o.log.Clear();
    o.graph->Draw(o.dc.get());
  }
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(o.signal->GetSampleCount()) *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OscillogramWholeSignal)->Unit(benchmark::kMillisecond);

void BM_OscillogramScrollByOneScreen(benchmark::State& state) {
  Oscillogram o;
  const float width = 60000, duration = o.signal->GetDuration();
  float start = 0;
  for (auto _ : state) {
    if (start + width > duration) start = 0;
    o.graph->SetTimeWindow(start, start + width);
    start += width;
    o.log.Clear();
    o.graph->Draw(o.dc.get());
  }
}
BENCHMARK(BM_OscillogramScrollByOneScreen)->Unit(benchmark::kMillisecond);

}  // namespace
