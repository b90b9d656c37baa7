// Redrawing the sonagram graph: 10 s of speech at 44.1 kHz (8 ms window, 2 ms step, 5000
// frames) drawn into a 1000 x 400 plot: the level image, the segments of every shade and the
// layer copied into the graph's buffer, as after each new result, zoom, colour change or resize.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CWnd.h"
#include "DspSona.h"
#include "GraphSona.h"
#include "OffscreenApplication.h"
#include "SyntheticVoice.h"

namespace {

QApplication& App() { return torvi::test::OffscreenApplication("bench_spectrogram"); }

constexpr int kRate = 44100;

std::unique_ptr<cSonaCompute> TenSecondSonagram(std::vector<short>& speech) {
  torvi::test::VoiceSettings s = torvi::test::MaleVoice(torvi::test::Vowel::E);
  s.sampleRate = kRate;
  s.silenceBeforeMs = 0;
  s.silenceAfterMs = 0;
  s.voicedMs = 10000;
  s.contour = torvi::test::F0Contour::Steps;
  s.stepsHz = {110, 130, 95, 150, 120};
  s.hnrDb = 25;
  s.seed = 10;
  speech = torvi::test::MakeSyntheticVoice(s).speech;
  speech.resize(10 * kRate, 0);
  auto sona = std::make_unique<cSonaCompute>(speech.data(), static_cast<int>(speech.size()), kRate, 0,
                                             static_cast<int>(speech.size()) - 1, 8, 2);
  sona->Prepare(0);
  while (sona->ComputeNextFrame() == 0) {
  }
  return sona;
}

void BM_SonagramRedraw1000x400(benchmark::State& state) {
  App();
  std::vector<short> speech;
  auto sona = TenSecondSonagram(speech);
  CWnd view;
  view.Create(nullptr, 1200, 600);
  GraphSona graph(nullptr, 0, -1);
  graph.SetActive(TRUE);
  graph.SetVisible(TRUE);
  graph.SetTimeRange(0, 10000);
  graph.SetTimeWindow(0, 10000);
  graph.AttachWindow(&view);
  // The area whose plot is 1000 x 400.
  CRect area(0, 0, 1100, 460);
  graph.SetRect(area);
  const CRect plot = *graph.GetPlotRect();
  area.right += 1000 - plot.Width();
  area.bottom += 400 - plot.Height();
  graph.SetRect(area);
  graph.SetSonaData(sona.get(), 1, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    graph.Invalidate(1);
    CDC* dc = view.GetDC();
    graph.Paint(dc);
    view.ReleaseDC(dc);
  }
  state.counters["plot pixels"] = graph.GetPlotRect()->Width() * graph.GetPlotRect()->Height();
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) != 0 ? "grey" : "colour");
}
BENCHMARK(BM_SonagramRedraw1000x400)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
