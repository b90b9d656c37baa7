// The prosogram graph: its points as marks of curve 1, a pick that reads F0 and intensity in a
// box kept within the plot, a drag out of the plot that drops it, a selection click that picks
// nothing, and the drawing context given back as it was.
#include <gtest/gtest.h>

#include <cstdio>

#include "DataCurve.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "GraphCurveItem.h"
#include "GraphProsogram.h"

namespace {

// Members are destroyed in reverse order, so the graph goes first, then the context it is attached
// to, and last the log that the context records into. Keep this order when adding a member.
struct Prosogram {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  GraphProsogram g;
  Prosogram() {
    g.AttachDC(dc.get());
    g.SetActive(TRUE);
    g.SetRect(CRect(0, 0, 600, 300));
    g.SetFrequencyScale(100, 300);
    g.SetIntensityScale(30, 100);
  }
  const CRect& Plot() { return *g.GetPlotRect(); }
  // PixelFromX and PixelFromY count from the plot's corner, while mouse points count from the
  // graph's rectangle, hence the added left and top.
  CPoint At(float hz, float db) { return CPoint(Plot().left + g.PixelFromX(hz), Plot().top + g.PixelFromY(db)); }
  // Clearing the log first limits the result to the text of this one draw. The tests take an empty
  // result as "nothing picked", so the scales must not be labelled through ExtTextOut.
  std::vector<torvi::ui::DrawCall> Readouts() {
    log.Clear();
    g.Draw(dc.get());
    return log.Named("ExtTextOut");
  }
};

}  // namespace

TEST(GraphProsogram, PointsAreMarksOfCurveOneOnHzAndDbScales) {
  Prosogram p;
  int unit = 0;
  float a = 0, b = 0;
  EXPECT_STREQ(p.g.GetHorizontalScale(unit, a, b), "Hz");
  EXPECT_STREQ(p.g.GetVerticalScale(unit, a, b), "dB");
  DataCurve points;
  points.AddPoint(150, 60, 0);
  points.AddPoint(120, 70, 0);
  p.g.SetProsogramCurve(&points);
  // The points go into slot 1 and slot 0 stays null, so a loop over GetCurveCount has to expect a
  // null curve.
  ASSERT_EQ(p.g.GetCurveCount(), 2);
  EXPECT_EQ(p.g.GetCurve(0), nullptr);
  ASSERT_NE(p.g.GetCurve(1), nullptr);
  EXPECT_EQ(p.g.GetCurve(1)->drawMode, 3);
  EXPECT_EQ(p.g.GetCurve(1)->GetCount(), 2u);
  p.g.SetCurveColor(1, RGB(0, 0, 255));
  p.g.SetProsogramCurve(&points);
  EXPECT_EQ(p.g.GetCurve(1)->color, RGB(0, 0, 255)) << "a replaced curve keeps its colour";
  EXPECT_TRUE(p.Readouts().empty()) << "nothing picked yet";
}

TEST(GraphProsogram, APickReadsF0AndIntensityInABoxKeptWithinThePlot) {
  Prosogram p;
  const CRect plot = p.Plot();
  p.g.OnLButtonDown(0, p.At(180, 62));
  auto r = p.Readouts();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "F0=180 Hz, I=62 dB");
  EXPECT_EQ(r[0].state.bkColor, RGB(255, 255, 0));
  const struct {
    const char* where;
    float hz;
  } picks[] = {{"left edge", 100.5f}, {"centre", 200}, {"right edge", 299.5f}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.where);
    p.g.OnLButtonDown(0, p.At(pick.hz, 50));
    r = p.Readouts();
    ASSERT_EQ(r.size(), 1u);
    // ExtTextOut is logged as x, y and options followed by the box, so arguments 3 to 6 are its
    // left, top, right and bottom.
    const int left = r[0].args[3], top = r[0].args[4], right = r[0].args[5], bottom = r[0].args[6];
    EXPECT_GE(left, plot.left);
    EXPECT_LE(right, plot.right);
    // The box stands on the plot's top edge and reaches upwards. Only its sides are held within
    // the plot.
    EXPECT_EQ(bottom, plot.top);
    EXPECT_GT(bottom, top);
    // Only the middle pick has room on both sides. Near an edge the box is pushed inwards and is
    // no longer centred on the pick, and one pixel of tolerance covers an odd width.
    if (pick.hz == 200) {
      EXPECT_NEAR((left + right) / 2.0, p.At(200, 50).x, 1.0);
    }
  }

  // Dragged out of the plot: the pick goes.
  p.g.OnMouseMove(MK_LBUTTON, CPoint(plot.right + 5, plot.top + 10));
  EXPECT_TRUE(p.Readouts().empty());
  // With null pointers GetMeasure only answers whether a pick exists.
  EXPECT_FALSE(p.g.GetMeasure(nullptr, nullptr));
}

TEST(GraphProsogram, ASelectionClickPicksNothing) {
  for (const UINT key : {UINT(MK_SHIFT), UINT(MK_CONTROL)}) {
    SCOPED_TRACE(key);
    Prosogram p;
    p.g.EnableSelection();
    EXPECT_EQ(p.g.OnLButtonDown(key, p.At(200, 60)), 1);
    EXPECT_FALSE(p.g.GetMeasure(nullptr, nullptr));
    p.g.OnLButtonUp(key, p.At(250, 60));
    // The selection is static and outlives this graph, so it is cleared before the next key is
    // tried.
    Graph2D::ClearSelection();
  }
}

TEST(GraphProsogram, DrawingGivesTheContextBackAsItWas) {
  Prosogram p;
  p.g.OnLButtonDown(0, p.At(180, 62));
  CPen* pen = p.dc->GetCurrentPen();
  CBrush* brush = p.dc->GetCurrentBrush();
  CFont* font = p.dc->GetCurrentFont();
  const COLORREF background = p.dc->GetBkColor();
  const UINT align = p.dc->GetTextAlign();
  // This makes sure the readout was really drawn. Without it the comparisons below would also pass
  // for a draw that selected nothing.
  ASSERT_EQ(p.Readouts().size(), 1u);
  EXPECT_EQ(p.dc->GetCurrentPen(), pen);
  EXPECT_EQ(p.dc->GetCurrentBrush(), brush);
  EXPECT_EQ(p.dc->GetCurrentFont(), font);
  EXPECT_EQ(p.dc->GetBkColor(), background);
  EXPECT_EQ(p.dc->GetTextAlign(), align);
}
