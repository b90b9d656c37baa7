/*
 * Turns a curve into line segments in one pass over its points: it skips to the first point in
 * view, then emits a line for each change of column and one stroke for points sharing a column,
 * and ends with the line to the right edge.
 */
#include "CurveWalk.h"

namespace torvi::graph {

namespace {
// Callers pass points on either side of the edge, so xa and xb differ and the slope is finite.
float Interpolate(float xa, float ya, float xb, float yb, float x) {
  const float slope = (yb - ya) / (xb - xa);
  return slope * x + ya - slope * xa;
}
}  // namespace

std::vector<CurveSegment> WalkCurve(unsigned count, const std::function<void(unsigned, float&, float&)>& point,
                                    const CurveGeometry& g) {
  std::vector<CurveSegment> out;
  const CPoint o = g.origin;
  unsigned f = 0;
  float x = 0, y = 0;
  for (; f < count; ++f) {
    point(f, x, y);
    if (x >= g.x0) break;
  }
  if (f == count) return out;
  CPoint previous;
  unsigned i;
  if (f > 0) {
    float xp, yp;
    point(f - 1, xp, yp);
    previous = CPoint(g.column(g.x0), g.row(Interpolate(xp, yp, x, y, g.x0)));
    i = f;
  } else {
    // A curve wholly after the view has no line across it.
    if (x > g.x1) return out;
    previous = CPoint(g.column(x), g.row(y));
    i = 1;
  }
  bool runOpen = false;
  int runLow = 0, runHigh = 0;
  auto closeRun = [&]() {
    if (runOpen) out.push_back({CPoint(o.x + previous.x, o.y + runLow), CPoint(o.x + previous.x, o.y + runHigh + 1)});
    runOpen = false;
  };
  bool stopped = false;
  for (; i < count; ++i) {
    point(i, x, y);
    if (x > g.x1) {
      stopped = true;
      break;
    }
    const int c = g.column(x), r = g.row(y);
    if (c == previous.x) {
      if (runOpen) {
        if (r < runLow) runLow = r;
        if (r > runHigh) runHigh = r;
      } else {
        // The stroke includes the point that entered the column: rows 5, 9 and 3 give 3 to 10, the
        // end not drawn.
        runOpen = true;
        runLow = previous.y < r ? previous.y : r;
        runHigh = previous.y < r ? r : previous.y;
      }
    } else {
      closeRun();
      out.push_back({CPoint(o.x + previous.x, o.y + previous.y), CPoint(o.x + c, o.y + r)});
    }
    previous = CPoint(c, r);
  }
  closeRun();
  // When no point lies inside the view, this adds one line across all of it.
  if (stopped && i > 0) {
    float xp, yp;
    point(i - 1, xp, yp);
    const int r = g.row(Interpolate(xp, yp, x, y, g.x1));
    out.push_back({CPoint(o.x + previous.x, o.y + previous.y), CPoint(o.x + g.column(g.x1), o.y + r + 1)});
  }
  return out;
}

}  // namespace torvi::graph
