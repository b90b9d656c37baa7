// The lines of a curve in a plot: the walk over a curve's points (sorted by x) within the
// visible horizontal range, the ends interpolated at the range's edges, and the points of one
// pixel column folded into one vertical stroke, so a curve of many thousand points costs
// about one line per column.
#pragma once

#include <functional>
#include <vector>

#include "CPoint.h"

namespace torvi::graph {

struct CurveSegment {
  CPoint from;
  CPoint to;  // not drawn, as the platform draws lines
  bool operator==(const CurveSegment&) const = default;
};

struct CurveGeometry {
  float x0 = 0;  // visible horizontal range
  float x1 = 0;
  CPoint origin;                      // the plot's top-left corner
  std::function<int(float)> column;   // pixel offset of a horizontal value
  std::function<int(float)> row;      // pixel offset of a vertical value (clipped rows)
};

// The segments to draw for count points read by point(i, x, y). Nothing when no point lies at
// or after the range's start, or when the curve lies wholly after its end.
std::vector<CurveSegment> WalkCurve(unsigned count, const std::function<void(unsigned, float&, float&)>& point,
                                    const CurveGeometry& geometry);

}  // namespace torvi::graph
