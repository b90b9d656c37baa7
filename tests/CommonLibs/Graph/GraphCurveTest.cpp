// Curve graphs: slots, colours, extents, signals turned into curves, lines and marks drawn.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GraphCurve.h"
#include "GraphSignalFixtures.h"

using torvi::test::MakeGraphSignal;

namespace {

// Graphs of hand-made points are checked in two ways: through their getters for slots, colours and
// scales, and by drawing into a recording DC whose logged calls are then counted and measured.
// Curve builds the points, and the test keeps ownership and passes the raw pointer, so a curve has
// to outlive its use by the graph. The fourth argument of AddCurve selects how points are drawn: 1
// joins them with lines, 2 gives rectangles and 0 gives marks made with LineTo.
std::unique_ptr<DataCurve> Curve(std::initializer_list<std::pair<float, float>> points) {
  auto c = std::make_unique<DataCurve>();
  for (auto [x, y] : points) c->AddPoint(x, y, 0);
  return c;
}

TEST(GraphCurveSlots, ColoursExtentAndEmptySlots) {
  GraphCurve g;
  auto a = Curve({{0, 1}, {10, 5}});
  EXPECT_EQ(g.AddCurve("V", "s", a.get(), 1, 1), 0);
  EXPECT_EQ(g.GetCurve(0)->color, 127u);
  g.SetCurveColor(0, 0xFF0000);
  auto b = Curve({{-5, 0}, {20, 9}});
  g.SetCurve(0, "V", "s", b.get(), 1, 2);
  EXPECT_EQ(g.GetCurve(0)->color, 0xFF0000u);  // kept when replacing
  float x0, y0, x1, y1;
  g.GetDataExtent(x0, y0, x1, y1);
  EXPECT_EQ(x0, -5);
  EXPECT_EQ(x1, 20);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(y1, 9);
  GraphCurve empty;
  // Writing slot 5 of an empty graph makes six slots, with 0 to 4 null. A null slot and an index
  // past the end both refuse a style change, and AddCurve appends at 6 instead of filling a gap.
  empty.SetCurve(5, "V", "s", a.get(), 1, 1);
  EXPECT_EQ(empty.GetCurveCount(), 6);
  EXPECT_EQ(empty.GetCurve(2), nullptr);
  EXPECT_FALSE(empty.SetCurveColor(2, 1));
  EXPECT_FALSE(empty.SetCurveWidth(7, 1));
  EXPECT_EQ(empty.AddCurve("V", "s", a.get(), 1, 1), 6);
  // Zooming then adding a curve returns the view to the whole extent.
  g.SetHorizontalScale("s", 2, 3);
  g.Graph2D::SetHorizontalScale("s", 2, 3);
  g.AddCurve("V", "s", a.get(), 1, 1);
  int id;
  float v0, v1;
  g.GetHorizontalScale(id, v0, v1);
  // 0 and 10 are the ends of the curve just added; the one in slot 0 runs from -5 to 20.
  EXPECT_EQ(v0, 0);
  EXPECT_EQ(v1, 10);
}

TEST(GraphCurveSlots, SignalsTakeTheChannelStyleExceptWav2) {
  std::vector<short> samples(100, 1000);
  auto intensity = MakeGraphSignal(FourCC("int "), 100, samples, 16, 120.0);
  auto wav2 = MakeGraphSignal(FourCC("wav2"), 100, samples);
  GraphCurve g;
  EXPECT_EQ(g.AddSignal(intensity.get(), 1, 1, 1), 0);
  EXPECT_EQ(g.GetCurve(0)->color, 0x000080u);
  float lo, hi;
  g.GetVerticalLimits(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 120);
  EXPECT_EQ(g.GetCurve(0)->GetCount(), 100u);
  GraphCurve h;
  h.AddSignal(wav2.get(), 2, 1, 1);
  EXPECT_EQ(h.GetCurve(0)->color, 127u);
  h.GetVerticalLimits(lo, hi);
  EXPECT_EQ(hi, FLT_MAX);
  int id;
  float x0, x1;
  EXPECT_STREQ(h.GetHorizontalScale(id, x0, x1), "ms");
  // 100 samples at 100 per second lie 10 ms apart, so the last one is at 99 * 10 = 990 ms.
  EXPECT_NEAR(x1, 990, 1e-3);
}

TEST(GraphCurveDraw, LinesLeftOfInsideRightOfTheViewAndMarks) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphCurve g;
  g.AttachDC(dc.get());
  auto inside = Curve({{0, 0}, {50, 50}, {100, 100}});
  g.AddCurve("V", "s", inside.get(), 1, 2);
  g.SetRect(CRect(0, 0, 400, 300));
  auto right = Curve({{500, 10}, {600, 20}});
  auto left = Curve({{-100, 10}, {-50, 20}});
  g.AddCurve("V", "s", right.get(), 1, 1);
  g.AddCurve("V", "s", left.get(), 1, 1);
  // Adding a curve resets the view, so the zoom to 0..100 has to come after the last AddCurve.
  g.Graph2D::SetHorizontalScale("s", 0, 100);
  g.Graph2D::SetVerticalScale("V", 0, 100);
  log.Clear();
  g.Draw(dc.get());
  int curveLines = 0;
  for (const auto& c : log.Named("LineTo"))
    if (c.state.pen.color == 127u) {
      ++curveLines;
      EXPECT_GE(c.args[0], g.GetPlotRect()->left);
      EXPECT_LE(c.args[2], g.GetPlotRect()->right);
    }
  EXPECT_EQ(curveLines, 2);  // only the curve inside; none across the plot for the others
  // Marks: none on or beyond the range's ends.
  GraphCurve m;
  m.AttachDC(dc.get());
  // The horizontal scale comes from these points, 0 to 100, so the first and last lie on its ends,
  // and y 150 is above the vertical range set below. Only (50, 50) is left to get a mark.
  auto pts = Curve({{0, 50}, {50, 50}, {50, 150}, {100, 50}});
  m.AddCurve("V", "s", pts.get(), 2, 1);
  m.Graph2D::SetVerticalScale("V", 0, 100);
  m.SetRect(CRect(0, 0, 400, 300));
  log.Clear();
  m.Draw(dc.get());
  int marks = 0;
  for (const auto& c : log.Named("Rectangle"))
    if (c.state.brush.color == 127u) ++marks;
  EXPECT_EQ(marks, 1);
}

TEST(GraphCurveDraw, AMarkIsDrawnOncePerPixelWhateverThePointsOnIt) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphCurve g;
  g.AttachDC(dc.get());
  // Three points on one pixel, then two on pixels of their own.
  auto pts = Curve({{50, 50}, {50.001f, 50.001f}, {50, 50}, {20, 30}, {80, 70}});
  g.AddCurve("V", "s", pts.get(), 0, 1);
  g.SetRect(CRect(0, 0, 400, 300));
  g.Graph2D::SetHorizontalScale("s", 0, 100);
  g.Graph2D::SetVerticalScale("V", 0, 100);
  log.Clear();
  g.Draw(dc.get());
  std::vector<std::vector<int>> marks;
  for (const auto& c : log.Named("LineTo"))
    if (c.state.pen.color == 127u) marks.push_back(c.args);
  ASSERT_EQ(marks.size(), 3u);
  const CPoint o = g.GetPlotRect()->TopLeft();
  // marks[0] is the one shared by the first three points. PixelFromX and PixelFromY count from the
  // plot's corner, while the log holds positions in the DC, hence the added origin.
  EXPECT_EQ(marks[1][0], o.x + g.PixelFromX(20));
  EXPECT_EQ(marks[2][1], o.y + g.PixelFromY(70));
}

}  // namespace
