// The EGG oscillogram as a clinician sees it: a piecewise-linear EGG with known contact phases,
// its cycle records from the closed-quotient pass, painted through the layers into a window.
// Zoomed in, every measured cycle shows its closing and opening instants at the bottom and its
// start at the top; zoomed out, the curve alone. TORVI_GRAPH_PNG names a file to save the window
// to (and <name>.out.png for the zoomed-out view), for a look at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CWnd.h"
#include "DspEggParam.h"
#include "GraphEggTicked.h"
#include "SyntheticEgg.h"
#include "SyntheticVoice.h"

namespace {

constexpr int kRate = 44100;
constexpr COLORREF kTick = RGB(128, 0, 0);

torvi::test::PiecewiseEgg JitteredEgg() {
  torvi::test::VoiceSettings s;
  s.sampleRate = kRate;
  s.silenceBeforeMs = 50;
  s.voicedMs = 600;
  s.silenceAfterMs = 50;
  s.f0Hz = s.f0EndHz = 160;
  s.jitterPercent = 1.0;
  s.seed = 11;
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(s);
  torvi::test::PiecewiseEggShape shape;
  shape.riseMs = 0.6;
  shape.plateauMs = 1.2;
  shape.fallMs = 2.4;
  return torvi::test::MakePiecewiseEgg(torvi::test::ClosuresOf(voice), shape, kRate, voice.egg.size());
}

// Tick pixels in a row of the plot.
int TickPixels(const CWnd& view, const CRect& plot, int y) {
  int n = 0;
  for (int x = plot.left; x < plot.right; ++x) n += view.GetBackingPixel(x, y) == kTick ? 1 : 0;
  return n;
}

TEST(EggPageRender, TicksAtTheTrueInstantsWhenZoomedInAndNoneWhenZoomedOut) {
  const torvi::test::PiecewiseEgg egg = JitteredEgg();
  auto signal = std::make_unique<DataSignal>();
  signal->InitSamples(kRate, static_cast<unsigned>(egg.samples.size()), egg.samples.data());
  signal->SetDescriptor(FourCC("glo "), 1.0, nullptr, nullptr, -32768, 32767);
  constexpr float kLevel = 0.35f;
  cEggParam param(signal.get(), static_cast<int>(egg.periods.size()), egg.periods.data());
  ASSERT_EQ(param.ComputeClosedQuotient(kLevel), 0);

  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 900, 260));
  GraphEggTicked graph(signal.get(), FALSE, 1, 1);
  graph.SetTicks(static_cast<int>(param.GetCycleCount()), param.GetCycles());
  graph.AttachWindow(&view);
  graph.SetRect(CRect(0, 0, 900, 260));
  graph.SetVisible(TRUE);
  graph.SetActive(TRUE);
  auto paint = [&] {
    CDC* dc = view.GetDC();
    graph.Paint(dc);
    view.ReleaseDC(dc);
  };
  const CRect plot = *graph.GetPlotRect();

  // 40 ms over about 800 columns: about 2 samples per pixel.
  graph.SetTimeWindow(300, 340);
  paint();
  const char* png = std::getenv("TORVI_GRAPH_PNG");
  if (png != nullptr) view.SaveClientImage(png);
  int measured = 0;
  for (std::size_t j = 1; j + 1 < egg.periods.size(); ++j) {
    const EggCycle& c = param.GetCycles()[j];
    if (c.start < 300 || c.start > 340 - 5) continue;
    const torvi::test::EggCycleTruth truth = egg.TruthAt(j, kLevel);
    ASSERT_GT(c.closedQuotient, 0.0f) << j;
    ++measured;
    // Each tick is within a pixel of the true instant (the pixel of a column spans 0.05 ms).
    for (const double ms : {truth.closingMs, truth.openingMs}) {
      const int x = plot.left + graph.PixelFromX(static_cast<float>(ms));
      const bool near = view.GetBackingPixel(x, plot.bottom - 8) == kTick ||
                        view.GetBackingPixel(x - 1, plot.bottom - 8) == kTick ||
                        view.GetBackingPixel(x + 1, plot.bottom - 8) == kTick;
      EXPECT_TRUE(near) << "cycle " << j << " at " << ms << " ms";
    }
    EXPECT_EQ(view.GetBackingPixel(plot.left + graph.PixelFromX(c.start), plot.top + 8), kTick) << j;
  }
  EXPECT_GE(measured, 5);
  EXPECT_GE(TickPixels(view, plot, plot.bottom - 8), 2 * measured);
  // Nothing else of that colour: the ticks run 15 pixels in from the edges.
  EXPECT_EQ(TickPixels(view, plot, plot.top + 40), 0);

  // The whole recording: far more than 10 samples per pixel, no tick.
  graph.SetTimeWindow(0, signal->GetDuration());
  paint();
  if (png != nullptr) view.SaveClientImage(std::string(png) + ".out.png");
  EXPECT_EQ(TickPixels(view, plot, plot.bottom - 8), 0);
  EXPECT_EQ(TickPixels(view, plot, plot.top + 8), 0);
}

}  // namespace
