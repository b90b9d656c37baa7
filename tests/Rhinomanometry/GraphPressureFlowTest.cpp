// The pressure-flow plane drawn into a recording context: its isotropic ranges, the live cross,
// the ISC lines and quadrant segments, the Broms circle and its radii, and what is left undrawn.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CDC.h"
#include "DataCurve.h"
#include "DrawingLog.h"
#include "GraphPressureFlow.h"

namespace {

struct Recorded {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
};

struct Segment {
  int x0, y0, x1, y1;
  bool operator==(const Segment&) const = default;
};

// The lines drawn in a pen of that colour, from and to.
std::vector<Segment> Lines(const torvi::ui::DrawingLog& log, COLORREF color) {
  std::vector<Segment> lines;
  for (const auto& c : log.calls)
    if (c.name == "LineTo" && c.state.pen.color == color && c.args.size() == 4)
      lines.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
  return lines;
}

class PressureFlowGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    graph_.AttachDC(r_.dc.get());
    graph_.SetRect(CRect(0, 0, 700, 400));
  }
  void Draw() {
    r_.log.Clear();
    graph_.Draw(r_.dc.get());
  }
  CPoint Pixel(float pressure, float flow) {
    const CPoint o = graph_.GetPlotRect()->TopLeft();
    return CPoint(o.x + graph_.PixelFromX(pressure), o.y + graph_.PixelFromY(flow));
  }
  void Range(float* x0, float* x1, float* y0, float* y1) const {
    int unit = 0;
    graph_.GetHorizontalScale(unit, *x0, *x1);
    graph_.GetVerticalScale(unit, *y0, *y1);
  }
  Recorded r_;
  GraphPressureFlow graph_;
};

}  // namespace

TEST_F(PressureFlowGraph, ThePlaneIsIsotropicAndAResizeKeepsTheVerticalRange) {
  // A plot twice as wide as high: +-400 cc/s up, +-800 Pa across.
  const CRect plot = *graph_.GetPlotRect();
  graph_.SetRect(CRect(0, 0, 700 + (600 - plot.Width()), 400 + (300 - plot.Height())));
  ASSERT_EQ(graph_.GetPlotRect()->Width(), 600);
  ASSERT_EQ(graph_.GetPlotRect()->Height(), 300);
  float x0, x1, y0, y1;
  Range(&x0, &x1, &y0, &y1);
  EXPECT_FLOAT_EQ(y0, -400);
  EXPECT_FLOAT_EQ(y1, 400);
  EXPECT_FLOAT_EQ(x0, -800);
  EXPECT_FLOAT_EQ(x1, 800);
  int unit = 0;
  EXPECT_STREQ(graph_.GetHorizontalScale(unit, x0, x1), "Pa");
  EXPECT_STREQ(graph_.GetVerticalScale(unit, y0, y1), "cc/s");
  // Square: the same range both ways.
  graph_.SetRect(CRect(0, 0, 700 + (300 - plot.Width()), 400 + (300 - plot.Height())));
  Range(&x0, &x1, &y0, &y1);
  EXPECT_FLOAT_EQ(y1, 400);
  EXPECT_FLOAT_EQ(x1, 400);
  // A plot without height keeps what it had.
  graph_.SetRect(CRect(0, 0, 700, 5));
  Range(&x0, &x1, &y0, &y1);
  EXPECT_FLOAT_EQ(x1, 400);
  EXPECT_FLOAT_EQ(y1, 400);
}

TEST_F(PressureFlowGraph, CurvesInTheirColoursAndTheLiveCrossOnlyInsideThePlot) {
  DataCurve right, left;
  right.AddPoint(100, 200, 0);
  left.AddPoint(-50, 100, 0);
  graph_.SetCurves(&right, &left);
  ASSERT_EQ(graph_.GetCurveCount(), 2);
  EXPECT_EQ(graph_.GetCurve(0)->color, GraphPressureFlow::kRightColor);
  EXPECT_EQ(graph_.GetCurve(1)->color, GraphPressureFlow::kLeftColor);
  EXPECT_EQ(graph_.GetCurve(0)->drawMode, 0);
  // Still isotropic after the curves reset the ranges.
  float x0, x1, y0, y1;
  Range(&x0, &x1, &y0, &y1);
  EXPECT_NEAR(x1 / y1, static_cast<float>(graph_.GetPlotRect()->Width()) / graph_.GetPlotRect()->Height(), 1e-4);

  graph_.SetLivePoint(100, 50);  // flow, pressure
  Draw();
  const CPoint c = Pixel(50, 100);
  EXPECT_EQ(Lines(r_.log, GraphPressureFlow::kLiveColor),
            (std::vector<Segment>{{c.x - 4, c.y, c.x + 4, c.y}, {c.x, c.y - 4, c.x, c.y + 4}}));
  // Without references nothing else is drawn over the curves.
  EXPECT_TRUE(Lines(r_.log, GraphPressureFlow::kReferenceColor).empty());
  EXPECT_TRUE(r_.log.Named("Ellipse").empty());

  // On the plot's left edge (pixel 0), on its top edge, or outside: no cross.
  const struct {
    float flow, pressure;
  } undrawn[] = {{0, x0}, {y1, 0}, {0, x1 + 10}, {y0 - 10, 0}};
  for (const auto& u : undrawn) {
    graph_.SetLivePoint(u.flow, u.pressure);
    Draw();
    EXPECT_TRUE(Lines(r_.log, GraphPressureFlow::kLiveColor).empty()) << u.flow << " " << u.pressure;
  }
}

TEST_F(PressureFlowGraph, IscLinesQuadrantSegmentsBromsCircleAndRadii) {
  graph_.SetIscReference(150);
  const float flows[4] = {300, 200, -300, -200};
  for (int i = 0; i < 4; ++i) graph_.SetQuadrantFlow(i, flows[i]);
  graph_.SetQuadrantFlow(3, 0);  // not found: no segment
  graph_.SetBromsRadius(200);
  graph_.SetBromsPoint(0, 100, 173);
  graph_.SetBromsPoint(1, -100, 173);
  graph_.SetBromsPoint(2, 0, 0);  // not found
  graph_.SetBromsPoint(3, 0, -200);  // on the flow axis: no pressure, no radius
  Draw();
  const CRect plot = *graph_.GetPlotRect();
  const int plus = plot.left + graph_.PixelFromX(150), minus = plot.left + graph_.PixelFromX(-150);
  const int axis = plot.left + graph_.PixelFromX(0);
  const auto row = [&](float f) { return plot.top + graph_.PixelFromY(f); };
  const CPoint origin = Pixel(0, 0);
  const std::vector<Segment> expected = {
      {plus, plot.top, plus, plot.bottom},
      {minus, plot.top, minus, plot.bottom},
      {axis, row(300), plus, row(300)},     // right at +P: axis to +P
      {minus, row(200), axis, row(200)},    // left at -P: -P to the axis
      {minus, row(-300), axis, row(-300)},  // right at -P
      {origin.x, origin.y, Pixel(100, 173).x, Pixel(100, 173).y},
      {origin.x, origin.y, Pixel(-100, 173).x, Pixel(-100, 173).y},
  };
  EXPECT_EQ(Lines(r_.log, GraphPressureFlow::kReferenceColor), expected);
  const auto ellipses = r_.log.Named("Ellipse");
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].args,
            (std::vector<int>{Pixel(-200, 0).x, row(200), Pixel(200, 0).x, row(-200)}));
  EXPECT_EQ(ellipses[0].state.brush.style, BS_NULL);
  EXPECT_EQ(ellipses[0].state.pen.color, GraphPressureFlow::kReferenceColor);
  // The circle is round: as wide as high within a pixel.
  EXPECT_NEAR(ellipses[0].args[2] - ellipses[0].args[0], ellipses[0].args[3] - ellipses[0].args[1], 1);
  // The pen and brush are given back.
  r_.log.Clear();
  r_.dc->Rectangle(0, 0, 1, 1);
  EXPECT_NE(r_.log.calls.back().state.pen.color, GraphPressureFlow::kReferenceColor);
}
