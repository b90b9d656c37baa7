// Scales, layout, scale drawing, the scale layer, the selection band and the registry of the
// two-dimensional graph.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "CWnd.h"
#include "DebugAssert.h"
#include "Graph2D.h"
#include "GraphCursor.h"

namespace {

struct VerticalCase {
  float limitLow, limitHigh, defLow, defHigh;
  float y0, y1;
  float expectLow, expectHigh;
};

TEST(Graph2DScales, SetVerticalScaleTable) {
  const float U = FLT_MAX;
  const VerticalCase cases[] = {
      {-U, U, -U, U, 5, -5, -5, 5},          // reversed ends are ordered
      {-10, 10, -U, U, -50, 3, -10, 3},      // clamped into the limits
      {-10, 10, -2, 2, -U, U, -2, 2},        // unset ends take the default
      {-10, U, -U, U, 4, 4, 0, 1},           // equal ends, an unset limit: 0 to 1
      {-10, 10, -U, U, 4, 4, -10, 10},       // equal ends, set limits: the limits
      {-10, 10, -U, U, 20, 30, -10, 10},     // both above the limit: equal, so the limits
  };
  for (const VerticalCase& c : cases) {
    Graph2D g;
    g.SetVerticalLimits(c.limitLow, c.limitHigh);
    g.SetVerticalDefault(c.defLow, c.defHigh);
    g.SetVerticalScale("V", c.y0, c.y1);
    int id;
    float a, b;
    EXPECT_STREQ(g.GetVerticalScale(id, a, b), "V");
    EXPECT_FLOAT_EQ(a, c.expectLow) << c.y0 << " " << c.y1;
    EXPECT_FLOAT_EQ(b, c.expectHigh) << c.y0 << " " << c.y1;
  }
}

TEST(Graph2DScales, UnitTableAndHorizontalScale) {
  Graph2D g;
  g.SetHorizontalScale("ms", 10, 0);
  int id;
  float a, b;
  g.GetHorizontalScale(id, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(Graph2D::GetUnitId("ms"), id);
  EXPECT_STREQ(Graph2D::GetUnitName(id), "ms");
  EXPECT_EQ(Graph2D::GetUnitName(99), nullptr);
  // The table grows past ten names without losing any.
  for (int i = 0; i < 15; ++i) Graph2D::GetUnitId(("u" + std::to_string(i)).c_str());
  EXPECT_STREQ(Graph2D::GetUnitName(Graph2D::GetUnitId("u14")), "u14");
}

// A graph drawn into a recording context (fixed text metrics).
struct Recorded {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
};

TEST(Graph2DLayout, StripsPlotAndStepsFromTheMeasuredFont) {
  Recorded r;
  Graph2D g;
  g.AttachDC(r.dc.get());
  g.SetHorizontalScale("ms", 0, 1000);
  g.SetVerticalScale("V", -1, 1);
  g.SetRect(CRect(0, 0, 400, 200));
  const int e = 5 * g.GetCharWidth(), f = g.GetTextHeight();
  ASSERT_GT(g.GetCharWidth(), 0);
  EXPECT_EQ(*g.GetPlotRect(), CRect(e, f + 1, 400 - e, 200 - f));
  EXPECT_EQ(g.GetHorizontalStrip(), CRect(e, 200 - f, 400, 200));
  EXPECT_FLOAT_EQ(g.GetVerticalStep(),
                  torvi::graph::ChooseTickStep(2, g.GetPlotRect()->Height(), g.GetTextHeight()));
  EXPECT_FLOAT_EQ(g.GetHorizontalStep(), torvi::graph::ChooseTickStep(1000, 400 - e, 6 * g.GetCharWidth()));
  // A window too small for the strips: negative plot height, steps still chosen.
  g.SetRect(CRect(0, 0, 30, 10));
  EXPECT_LT(g.GetPlotRect()->Height(), 0);
  EXPECT_FLOAT_EQ(g.GetVerticalStep(), 2);
}

TEST(Graph2DDraw, DirectDrawingHasFrameScalesZeroLineAndGrid) {
  Recorded r;
  Graph2D g;
  g.AttachDC(r.dc.get());
  g.SetHorizontalScale("ms", 0, 1000);
  g.SetVerticalScale("V", -1, 1);
  g.SetRect(CRect(0, 0, 400, 200));
  g.SetActive(TRUE);
  r.log.Clear();
  g.Draw(r.dc.get());
  const CRect p = *g.GetPlotRect();
  auto rects = r.log.Named("Rectangle");
  ASSERT_GE(rects.size(), 2u);
  EXPECT_EQ(rects[1].args, (std::vector<int>{p.left, p.top, p.right, p.bottom}));  // the frame
  EXPECT_EQ(rects[1].state.brush.style, BS_NULL);
  EXPECT_EQ(r.log.TextCalls("0.0").size(), 1u);
  EXPECT_EQ(r.log.TextCalls("-1.0").size(), 1u);
  EXPECT_EQ(r.log.TextCalls("V").size(), 1u);
  EXPECT_EQ(r.log.TextCalls("ms").size(), 1u);
  EXPECT_EQ(r.log.TextCalls("1000").size(), 1u);
  // The zero line in the frame's pen, the other lines dotted under the AND raster operation.
  int zero = 0, grid = 0;
  for (const auto& c : r.log.Named("LineTo")) {
    if (c.state.pen.style == PS_DOT) {
      ++grid;
      EXPECT_EQ(c.state.rop2, R2_MASKPEN);
    } else if (c.args[1] == c.args[3] && c.args[0] == p.left + 1) {
      ++zero;
    }
  }
  EXPECT_EQ(zero, 1);
  EXPECT_GT(grid, 4);
  // Flags 0: no scale at all.
  g.SetScaleFlags(0);
  r.log.Clear();
  g.Draw(r.dc.get());
  EXPECT_TRUE(r.log.Named("TextOut").empty());
}

// The horizontal unit sits at the axis' end and never on its last tick label, whatever the
// range; with no label under it, it stays centred on the axis.
TEST(Graph2DDraw, TheHorizontalUnitNeverOverlapsTheLastTickLabel) {
  struct Case {
    float x1;
    int width;
  };
  for (const Case& c : {Case{2500, 800}, Case{1000, 400}, Case{100000, 600}, Case{7, 300}}) {
    Recorded r;
    Graph2D g;
    g.AttachDC(r.dc.get());
    g.SetHorizontalScale("ms", 0, c.x1);
    g.SetVerticalScale("V", -1, 1);
    g.SetRect(CRect(0, 0, c.width, 200));
    r.log.Clear();
    g.Draw(r.dc.get());
    const auto units = r.log.TextCalls("ms");
    ASSERT_EQ(units.size(), 1u) << c.x1;
    const int th = g.GetTextHeight();
    const CSize unitSize = r.dc->GetTextExtent("ms");
    const CRect unit(units[0].args[0], units[0].args[1], units[0].args[0] + unitSize.cx, units[0].args[1] + th);
    for (const auto& call : r.log.Named("TextOut")) {
      if (call.text == "ms" || call.state.textAlign != (TA_CENTER | TA_TOP) || call.args[1] < g.GetPlotRect()->bottom)
        continue;
      const int w = r.dc->GetTextExtent(call.text).cx;
      const CRect label(call.args[0] - w / 2, call.args[1], call.args[0] + w - w / 2, call.args[1] + th);
      CRect both;
      EXPECT_FALSE(both.IntersectRect(unit, label)) << c.x1 << ": unit over \"" << call.text << "\"";
    }
  }
}

// The vertical unit sits above the plot, centred on its left edge; tick labels at the plot's top
// and bottom stay within its height, so neither the unit nor the horizontal labels cover them.
TEST(Graph2DDraw, TheVerticalLabelsStayBetweenTheUnitAndTheHorizontalLabels) {
  for (float y1 : {10.0f, 2.0f, 100.0f}) {
    Recorded r;
    Graph2D g;
    g.AttachDC(r.dc.get());
    g.SetHorizontalScale("ms", 0, 7000);
    g.SetVerticalScale("dm3/s", -y1, y1);
    g.SetRect(CRect(0, 0, 600, 300));
    r.log.Clear();
    g.Draw(r.dc.get());
    const CRect p = *g.GetPlotRect();
    const int th = g.GetTextHeight();
    const auto units = r.log.TextCalls("dm3/s");
    ASSERT_EQ(units.size(), 1u);
    const int uw = r.dc->GetTextExtent("dm3/s").cx;
    const CRect unit(units[0].args[0] - uw / 2, units[0].args[1], units[0].args[0] + uw - uw / 2, units[0].args[1] + th);
    int labels = 0;
    for (const auto& call : r.log.Named("TextOut")) {
      if (call.state.textAlign != (TA_RIGHT | TA_TOP)) continue;
      ++labels;
      const int w = r.dc->GetTextExtent(call.text).cx;
      const CRect label(call.args[0] - w, call.args[1], call.args[0], call.args[1] + th);
      EXPECT_GE(label.top, p.top) << y1 << ": \"" << call.text << "\"";
      EXPECT_LE(label.bottom, p.bottom) << y1 << ": \"" << call.text << "\"";
      CRect both;
      EXPECT_FALSE(both.IntersectRect(unit, label)) << y1 << ": unit over \"" << call.text << "\"";
    }
    EXPECT_GT(labels, 2) << y1;
  }
}

// On a short plot (a speech row of a printed page) the labels of the vertical scale never cover
// one another, though the ends are pushed inside the plot; the ends stay labelled.
TEST(Graph2DDraw, VerticalLabelsOfAShortPlotNeverCoverOneAnother) {
  struct Case {
    float y1;
    int height;
    const char* top;
    const char* bottom;
  };
  for (const Case& c : {Case{1, 120, "1.0", "-1.0"}, Case{1, 140, "1.0", "-1.0"}, Case{1, 170, "1.0", "-1.0"},
                        Case{20, 130, "20", "-20"}, Case{1, 400, "1.0", "-1.0"}, Case{1, 50, "1", "-1"}}) {
    Recorded r;
    Graph2D g;
    g.AttachDC(r.dc.get());
    g.SetHorizontalScale("ms", 0, 2000);
    g.SetVerticalScale("", -c.y1, c.y1);
    g.SetRect(CRect(0, 0, 600, c.height));
    r.log.Clear();
    g.Draw(r.dc.get());
    const int th = g.GetTextHeight();
    std::vector<std::pair<std::string, CRect>> labels;
    for (const auto& call : r.log.Named("TextOut")) {
      if (call.state.textAlign != (TA_RIGHT | TA_TOP)) continue;
      const int w = r.dc->GetTextExtent(call.text).cx;
      labels.push_back({call.text, CRect(call.args[0] - w, call.args[1], call.args[0], call.args[1] + th)});
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        CRect both;
        EXPECT_FALSE(both.IntersectRect(labels[i].second, labels[j].second))
            << c.height << " px: \"" << labels[i].first << "\" over \"" << labels[j].first << "\"";
      }
    EXPECT_EQ(r.log.TextCalls(c.top).size(), 1u) << c.height << " px";
    EXPECT_EQ(r.log.TextCalls(c.bottom).size(), 1u) << c.height << " px";
  }
}

TEST(Graph2DDraw, ScaleLayerIsComposedUnderMarkersAndKeptForOverlayRedraws) {
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 300, 200));
  Graph2D g;
  g.SetHorizontalScale("ms", 0, 100);
  g.SetVerticalScale("V", 0, 10);
  g.AttachWindow(&view);
  g.SetRect(CRect(0, 0, 300, 200));
  g.SetVisible(TRUE);
  g.SetActive(TRUE);
  g.SetScaleColor(0xFF0000);
  CDC* dc = view.GetDC();
  g.Paint(dc);
  const CRect p = *g.GetPlotRect();
  EXPECT_EQ(view.GetBackingPixel(p.left, p.top + 10), 0xFF0000u);  // frame in the scale colour
  EXPECT_EQ(view.GetBackingPixel(p.left + 3, p.top + 3), 0xFFFFFFu);
  auto* cursor = new GraphCursor(50, "ms");
  Graph2D::UpdateMarkers();
  EXPECT_EQ(g.NeedsRedraw(), 2u);  // overlay only
  g.Paint(dc);
  const int x = p.left + g.PixelFromX(50);
  EXPECT_EQ(view.GetBackingPixel(x, p.top + 20), 0x0000FFu);  // red cursor (0x0000FF is red)
  EXPECT_EQ(view.GetBackingPixel(p.left, p.top + 10), 0xFF0000u);  // frame still there
  view.ReleaseDC(dc);
  delete cursor;
}

TEST(Graph2DSelection, ShiftPressOnANonSelectableGraphDropsTheOtherBand) {
  Recorded r;
  Graph2D a, b;
  for (Graph2D* g : {&a, &b}) {
    g->AttachDC(r.dc.get());
    g->SetHorizontalScale("ms", 0, 100);
    g->SetRect(CRect(0, 0, 300, 200));
  }
  a.EnableSelection();
  const CRect p = *a.GetPlotRect();
  EXPECT_EQ(a.OnLButtonDown(MK_LBUTTON | MK_SHIFT, CPoint(p.left + 10, p.top + 5)), 1);
  a.OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(p.left + 50, p.top + 5));
  float s, e;
  EXPECT_EQ(Graph2D::GetSelection(s, e), &a);
  EXPECT_NEAR(s, a.XFromPixel(10), 1e-3);
  EXPECT_NEAR(e, a.XFromPixel(50), 1e-3);
  // The band is drawn inverted within the plot.
  r.log.Clear();
  a.DrawSelection(r.dc.get());
  ASSERT_EQ(r.log.Named("Rectangle").size(), 1u);
  EXPECT_EQ(r.log.Named("Rectangle")[0].state.rop2, R2_NOTXORPEN);
  // Scrolled away: nothing is drawn.
  a.SetHorizontalScale("ms", 200, 300);
  r.log.Clear();
  a.DrawSelection(r.dc.get());
  EXPECT_TRUE(r.log.calls.empty());
  EXPECT_EQ(b.OnLButtonDown(MK_LBUTTON | MK_SHIFT, CPoint(p.left + 10, p.top + 5)), 0);
  EXPECT_EQ(Graph2D::GetSelection(s, e), nullptr);
}

TEST(Graph2DRegistryTest, LastGraphDeletesEveryMarker) {
  auto* g = new Graph2D;
  g->SetHorizontalScale("ms", 0, 100);
  auto* c = new GraphCursor(10, "ms");
  const unsigned long long serial = c->GetSerial();
  EXPECT_TRUE(Graph2D::IsMarkerRegistered(c));
  EXPECT_TRUE(Graph2D::IsMarkerAlive(c, serial));
  EXPECT_FALSE(Graph2D::IsMarkerAlive(c, serial + 1));
  delete g;
  EXPECT_FALSE(Graph2D::IsMarkerRegistered(c));
  EXPECT_FALSE(Graph2D::IsMarkerAlive(c, serial));
  EXPECT_EQ(Graph2D::FindGraph2DRegistry(), nullptr);
}

}  // namespace
