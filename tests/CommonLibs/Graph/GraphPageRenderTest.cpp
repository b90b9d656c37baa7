// A page as a clinician sees it: the oscillogram of a generated voice, its F0 curve, a zone and
// a cursor on the time axis, and the F0 distribution, painted through the layers into a window.
// TORVI_GRAPH_PNG names a file to save the window to, for a look at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "CWnd.h"
#include "DebugAssert.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphDistrib.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "GraphSignalFixtures.h"
#include "GraphZone.h"
#include "SyntheticVoice.h"

namespace {

TEST(GraphPageRender, OscillogramCurveMarkersAndDistribution) {
  torvi::test::VoiceSettings settings = torvi::test::FemaleVoice();
  settings.contour = torvi::test::F0Contour::Glide;
  settings.f0Hz = 180;
  settings.f0EndHz = 240;
  settings.jitterPercent = 1.0;
  const int assertions = torvi::AssertionFailureCount();
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(settings);
  auto signal = torvi::test::MakeGraphSignal(FourCC("wave"), 44100,
                                             std::vector<short>(voice.speech.begin(), voice.speech.end()));
  DataCurve f0;
  for (const auto& c : voice.cycles) f0.AddPoint(static_cast<float>(c.startMs), static_cast<float>(c.f0Hz), 0);

  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 900, 640));
  GraphSignal osc(signal.get(), FALSE);
  GraphCurve curve("F0");
  curve.AddCurve("Hz", "ms", &f0, 1, 2);
  curve.SetCurveColor(0, 0x800080);
  curve.Graph2D::SetVerticalScale("Hz", 150, 270);
  curve.Graph2D::SetHorizontalScale("ms", 0, signal->GetDuration());
  GraphDistrib distrib;
  distrib.SetCurve(&f0, FourCC("f0  "), 0, 100000, 2, 20);
  osc.AttachWindow(&view);
  curve.AttachWindow(&view);
  distrib.AttachWindow(&view);
  osc.SetRect(CRect(0, 0, 900, 240));
  curve.SetRect(CRect(0, 240, 900, 440));
  distrib.SetRect(CRect(0, 440, 900, 640));
  for (Graph* g : std::initializer_list<Graph*>{&osc, &curve, &distrib}) {
    g->SetVisible(TRUE);
    g->SetActive(TRUE);
  }
  auto* zone = new GraphZone("analysis", 400, 600, "ms");
  auto* cursor = new GraphCursor(700, "ms");
  CDC* dc = view.GetDC();
  for (Graph* g : std::initializer_list<Graph*>{&osc, &curve, &distrib}) g->Paint(dc);
  Graph2D::UpdateMarkers();
  // An overlay redraw after the cursor moves keeps the layers.
  cursor->SetX(800);
  for (Graph* g : std::initializer_list<Graph*>{&osc, &curve, &distrib}) g->Paint(dc);
  view.ReleaseDC(dc);
  if (const char* png = std::getenv("TORVI_GRAPH_PNG")) view.SaveClientImage(png);

  // The cursor shows on both time graphs at 800 ms and not at 700.
  for (Graph2D* g : {static_cast<Graph2D*>(&osc), static_cast<Graph2D*>(&curve)}) {
    const CRect p = *g->GetPlotRect();
    const int x = p.left + g->PixelFromX(800), old = p.left + g->PixelFromX(700);
    EXPECT_EQ(view.GetBackingPixel(x, p.top + 5), 0x0000FFu);
    EXPECT_NE(view.GetBackingPixel(old, p.top + 5), 0x0000FFu);
  }
  // The distribution's mean lies within the glide.
  EXPECT_GT(distrib.GetMean(), 180);
  EXPECT_LT(distrib.GetMean(), 240);
  // The engine narrows the shared window: the oscillogram follows at its idle pass and draws
  // every sample (30 ms, 1323 samples over 800 columns), a selected labelled cursor over it.
  GraphTemporal::SetSharedTimeWindow(700, 730);
  EXPECT_TRUE(osc.OnIdle());
  auto* label = new GraphLabelledCursor("F0 here", 715, "ms");
  label->SetSelected(TRUE);
  dc = view.GetDC();
  osc.Paint(dc);
  view.ReleaseDC(dc);
  if (const char* png = std::getenv("TORVI_GRAPH_PNG")) view.SaveClientImage(std::string(png) + ".zoom.png");
  const CRect p = *osc.GetPlotRect();
  EXPECT_EQ(view.GetBackingPixel(p.left + osc.PixelFromX(715), p.top + 30), 0x0000FFu);
  delete label;
  delete cursor;
  delete zone;
  EXPECT_EQ(torvi::AssertionFailureCount(), assertions);  // no debug check fired on the way
}

}  // namespace
