/*
 * Draws and hit-tests a vertical marker line at one x value of a graph. Drawing and hit testing
 * both go through IsVisibleOn, so a cursor on another graph or outside viewStart_ to viewEnd_ is
 * neither painted nor hit.
 */
#include "GraphCursor.h"

#include "DebugAssert.h"
#include "Graph2D.h"

GraphCursor::GraphCursor(float x, const char* unit, Graph2D* owner) {
  type_ = kTypeCursor;
  x_ = x;
  SetUnit(unit);
  SetOwner(owner);
  penStyle_ = PS_SOLID;
  penColor_ = 255;
  pen_ = std::make_unique<CPen>(PS_SOLID, 1, penColor_);
  if (owner != nullptr) owner->Invalidate(2);
}

BOOL GraphCursor::MatchesGraph(Graph2D* graph) { return MatchesOwnerAndUnit(graph); }

BOOL GraphCursor::IsVisibleOn(Graph2D* graph) {
  return MatchesGraph(graph) && viewStart_ <= x_ && x_ <= viewEnd_;
}

BOOL GraphCursor::WasVisibleOn(Graph2D* graph) {
  return MatchesGraph(graph) && viewStart_ <= previousX_ && previousX_ <= viewEnd_;
}

BOOL GraphCursor::HitTest(Graph2D* graph, float x, float) { return IsVisibleOn(graph) && NearStart(graph, x); }

void GraphCursor::Draw(Graph2D* graph, CDC* pDC) {
  if (!shown_ || !IsVisibleOn(graph)) return;
  CRect r = *graph->GetPlotRect();
  r.bottom -= 1;
  const int p = graph->PixelFromX(x_);
  CPen* oldPen = pDC->SelectObject(pen_.get());
  // LineTo leaves out its end point, so the line stops one row below r.top.
  pDC->MoveTo(r.left + p, r.bottom);
  pDC->LineTo(r.left + p, r.top);
  CGdiObject* oldBrush = nullptr;
  if (selected_) {
    oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    // Rectangle excludes its right and bottom edges, so each handle spans p - 2 to p + 2, five
    // pixels centred on the line.
    pDC->Rectangle(r.left + p - 2, r.top - 1, r.left + p + 3, r.top + 2);
    pDC->Rectangle(r.left + p - 2, r.bottom - 1, r.left + p + 3, r.bottom + 2);
    pDC->SelectObject(oldBrush);
  }
  pDC->SelectObject(oldPen);
}
