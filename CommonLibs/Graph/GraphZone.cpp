/*
 * Draws a labelled interval of the horizontal axis on a 2D graph and answers whether the interval
 * meets the view. The constructor fills the fields inherited from the marker base, and the setters
 * store the new value first and then report it through Graph2D::MarkerChanged. Draw and HitTest
 * both go through IsVisibleOn, so a zone that fails MatchesGraph or lies outside the view is
 * neither drawn nor hit.
 */
#include "GraphZone.h"

#include "DebugAssert.h"
#include "Graph2D.h"

GraphZone::GraphZone(const char* text, float x, float width, const char* unit, const char* face, int points,
                     Graph2D* owner) {
  type_ = kTypeZone;
  x_ = x;
  SetUnit(unit);
  SetOwner(owner);
  pen_ = std::make_unique<CPen>(PS_SOLID, 1, penColor_);
  width_ = width;
  ASSERT(text != nullptr);
  face_ = face != nullptr ? std::string(face).substr(0, 80) : "Arial";
  points_ = points != 0 ? points : 8;
  text_ = std::string(text != nullptr ? text : "").substr(0, 254);
}

void GraphZone::SetWidth(float width) {
  width_ = width;
  Graph2D::MarkerChanged(this);
}

void GraphZone::SetText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  text_ = FormatText(format, args);
  va_end(args);
  Graph2D::MarkerChanged(this);
}

BOOL GraphZone::MatchesGraph(Graph2D* graph) { return MatchesOwnerAndUnit(graph); }

// Three cases count: the start is in view, the end is in view, or the zone covers the whole view.
// With a view of 100 to 200, x = 50 and width 200, neither edge (50 and 250) is inside and only
// the last test finds the zone.
BOOL GraphZone::Meets(float x) const {
  const float e = x + width_;
  return (viewStart_ <= x && x <= viewEnd_) || (viewStart_ <= e && e <= viewEnd_) ||
         (x < viewStart_ && e > viewEnd_);
}

BOOL GraphZone::IsVisibleOn(Graph2D* graph) { return MatchesGraph(graph) && Meets(x_); }
// Tests the previous position with the current width.
BOOL GraphZone::WasVisibleOn(Graph2D* graph) { return MatchesGraph(graph) && Meets(previousX_); }
BOOL GraphZone::HitTest(Graph2D* graph, float x, float) { return IsVisibleOn(graph) && NearStart(graph, x); }

void GraphZone::Draw(Graph2D* graph, CDC* pDC) {
  if (!shown_ || !IsVisibleOn(graph)) return;
  const CRect r = *graph->GetPlotRect();
  int unitId;
  float s0, s1;
  graph->GetHorizontalScale(unitId, s0, s1);
  float a = x_ + width_ / 2;
  if (a < s0) a = s0;
  if (a > s1) a = s1;
  DrawLabel(pDC, r, graph->PixelFromX(a), text_, face_, points_);
  CPen* oldPen = pDC->SelectObject(pen_.get());
  // An edge outside the view leaves its offset at the plot's border, so the bars run up to the
  // border and no vertical line is drawn there.
  int l = 0, e = r.Width();
  if (s0 <= x_ && x_ <= s1) {
    l = graph->PixelFromX(x_);
    pDC->MoveTo(r.left + l, r.top - 2);
    pDC->LineTo(r.left + l, r.bottom + 2);
  }
  const float end = x_ + width_;
  if (s0 <= end && end <= s1) {
    e = graph->PixelFromX(end);
    pDC->MoveTo(r.left + e, r.top - 2);
    pDC->LineTo(r.left + e, r.bottom + 2);
  }
  pDC->MoveTo(r.left + l, r.top - 2);
  pDC->LineTo(r.left + e, r.top - 2);
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  if (selected_) {
    pDC->Rectangle(r.left + l - 2, r.top - 3, r.left + l + 3, r.top + 3);
    pDC->Rectangle(r.left + l - 2, r.bottom - 2, r.left + l + 3, r.bottom + 3);
  }
  pDC->MoveTo(r.left + l, r.bottom + 1);
  pDC->LineTo(r.left + e, r.bottom + 1);
  if (selected_) {
    pDC->Rectangle(r.left + e - 2, r.top - 3, r.left + e + 3, r.top + 3);
    pDC->Rectangle(r.left + e - 2, r.bottom - 2, r.left + e + 3, r.bottom + 3);
  }
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}
