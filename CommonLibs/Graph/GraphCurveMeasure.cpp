/*
 * Lets the user pick a point on a curve graph and shows its values. Pick stores the pixel and the
 * values under it, and Draw turns the values back into pixels, so the cross-hair follows a change
 * of scale. A point_.x of zero stands for no pick in drawing, queries and mouse handling.
 */
#include "GraphCurveMeasure.h"

#include <cstdio>

#include "MeasureReadout.h"

GraphCurveMeasure::GraphCurveMeasure() = default;

GraphCurveMeasure::GraphCurveMeasure(const char* verticalUnit, const char* horizontalUnit, const DataCurve* first)
    : GraphCurve(verticalUnit, horizontalUnit, first, 1, 1) {}

GraphCurveMeasure::~GraphCurveMeasure() = default;

BOOL GraphCurveMeasure::GetMeasure(float* x, float* y) const {
  if (point_.x == 0) return FALSE;
  if (x != nullptr) *x = x_;
  if (y != nullptr) *y = y_;
  return TRUE;
}

void GraphCurveMeasure::Pick(CPoint point) {
  const CRect& plot = *GetPlotRect();
  point_ = point;
  // The conversion expects offsets within the plot: with plot.left at 40, a press at 100 is passed
  // as 60.
  x_ = XFromPixel(point.x - plot.left);
  y_ = YFromPixel(point.y - plot.top);
  Invalidate(2);
}

void GraphCurveMeasure::Draw(CDC* pDC) {
  GraphCurve::Draw(pDC);
  if (pDC == nullptr || point_.x == 0) return;
  const int x = PixelFromX(x_), y = PixelFromY(y_);
  if (x < 0 || y < 0) return;
  torvi::graph::DrawMeasureReadout(pDC, *GetPlotRect(), x, y, ReadoutText(x_, y_).c_str(), ReadoutWidthRatio());
}

std::string GraphCurveMeasure::ReadoutText(float x, float y) {
  int id;
  float a, b;
  // The unit is copied before the next scale call, so the text does not depend on how long the
  // returned pointer stays valid.
  const std::string xUnit = GetHorizontalScale(id, a, b);
  const char* yUnit = GetVerticalScale(id, a, b);
  char text[96];
  std::snprintf(text, sizeof text, "%.1f %s, %.1f %s", static_cast<double>(x), xUnit.c_str(), static_cast<double>(y),
                yUnit);
  return text;
}

BOOL GraphCurveMeasure::OnLButtonDown(UINT flags, CPoint point) {
  if (!GetPlotRect()->PtInRect(point)) return Graph2D::OnLButtonDown(flags, point);
  // The base class goes first, and a press it reports as handled sets no point.
  if (Graph2D::OnLButtonDown(flags, point)) return 1;
  Pick(point);
  return Graph::OnLButtonDown(flags, point);
}

BOOL GraphCurveMeasure::OnMouseMove(UINT flags, CPoint point) {
  if ((flags & MK_LBUTTON) != 0) {
    if (GetPlotRect()->PtInRect(point)) {
      if (Graph2D::OnMouseMove(flags, point)) return 1;
      Pick(point);
    } else if (point_.x != 0) {
      point_ = CPoint();
      Invalidate(2);
    }
  }
  return Graph2D::OnMouseMove(flags, point);
}
