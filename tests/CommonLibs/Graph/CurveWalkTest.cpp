#include "CurveWalk.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvi::graph;

namespace {

// A view of 0..100 over 100 columns and a vertical 0..100 over 100 rows.
CurveGeometry View(float x0 = 0, float x1 = 100) {
  CurveGeometry g;
  g.x0 = x0;
  g.x1 = x1;
  g.origin = CPoint(10, 20);
  g.column = [x0, x1](float x) { return static_cast<int>((x - x0) / (x1 - x0) * 100); };
  g.row = [](float y) { return static_cast<int>(100 - y); };
  return g;
}

std::vector<CurveSegment> Walk(const std::vector<std::pair<float, float>>& pts, const CurveGeometry& g) {
  return WalkCurve(static_cast<unsigned>(pts.size()),
                   [&](unsigned i, float& x, float& y) {
                     x = pts[i].first;
                     y = pts[i].second;
                   },
                   g);
}

TEST(CurveWalk, LeftOfInsideAndRightOfTheView) {
  CurveGeometry g = View(100, 200);
  EXPECT_TRUE(Walk({{10, 5}, {50, 6}}, g).empty());    // wholly left
  EXPECT_TRUE(Walk({{250, 5}, {300, 6}}, g).empty());  // wholly right: nothing across the plot
  // Starting before the view: from the left edge with the interpolated value.
  auto s = Walk({{50, 0}, {150, 100}}, g);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].from, CPoint(10 + 0, 20 + 50));
  EXPECT_EQ(s[0].to, CPoint(10 + 50, 20 + 0));
  // Spanning the view with no point inside: edge to edge.
  s = Walk({{0, 0}, {300, 60}}, g);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].from, CPoint(10, 20 + 80));
  EXPECT_EQ(s[0].to, CPoint(10 + 100, 20 + 60 + 1));
}

TEST(CurveWalk, PointsOfOneColumnFoldIntoOneStroke) {
  CurveGeometry g = View();
  g.row = [](float y) { return static_cast<int>(y); };
  // Previous column at row 30, then rows 10, 40, 20 in column 5, then column 8.
  auto s = Walk({{4, 30}, {5.1f, 10}, {5.2f, 40}, {5.3f, 20}, {8, 20}}, g);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (CurveSegment{CPoint(14, 50), CPoint(15, 30)}));
  EXPECT_EQ(s[1], (CurveSegment{CPoint(15, 30), CPoint(15, 61)}));
  EXPECT_EQ(s[2], (CurveSegment{CPoint(15, 40), CPoint(18, 40)}));
  // Also when the curve ends in that column.
  s = Walk({{4, 30}, {5.1f, 10}, {5.2f, 40}, {5.3f, 20}}, g);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], (CurveSegment{CPoint(15, 30), CPoint(15, 61)}));
}

}  // namespace
