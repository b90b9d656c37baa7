/*
 * Draws pressure-flow curves through the base class and lays a cross, reference lines and a circle
 * over them. The setters only store a value and invalidate the graph; DrawOverlay reads all of
 * them at the next drawing. A stored 0 stands for "nothing to draw" in the references, the mean
 * flows and the mean points. The vertical range leads: MakeIsotropic derives the horizontal one
 * from it after each new layout and each new set of curves.
 */
#include "GraphPressureFlow.h"

#include "CBrush.h"
#include "CDC.h"
#include "CPen.h"
#include "DataCurve.h"

namespace {

constexpr const char* kPressureUnit = "Pa";
constexpr const char* kFlowUnit = "cc/s";
constexpr int kCrossHalf = 4;

}  // namespace

GraphPressureFlow::GraphPressureFlow() {
  SetHorizontalScale(kPressureUnit, -kInitialRange, kInitialRange);
  SetVerticalScale(kFlowUnit, -kInitialRange, kInitialRange);
}

GraphPressureFlow::~GraphPressureFlow() = default;

void GraphPressureFlow::SetCurves(const DataCurve* right, const DataCurve* left) {
  // A null curve leaves its slot untouched. Slot 0 is the right nostril, slot 1 the left.
  if (right != nullptr) {
    SetCurve(0, kFlowUnit, kPressureUnit, right, 0, 1);
    SetCurveColor(0, kRightColor);
  }
  if (left != nullptr) {
    SetCurve(1, kFlowUnit, kPressureUnit, left, 0, 1);
    SetCurveColor(1, kLeftColor);
  }
  // The curves reset the ranges to their extent: the plane is made round again.
  MakeIsotropic();
  Invalidate(2);
}

// The flow comes first here, while SetBromsPoint takes the pressure first.
void GraphPressureFlow::SetLivePoint(float flow, float pressure) {
  liveFlow_ = flow;
  livePressure_ = pressure;
  Invalidate(2);
}

void GraphPressureFlow::SetIscReference(float pressure) {
  isc_ = pressure;
  Invalidate(2);
}

void GraphPressureFlow::SetQuadrantFlow(int index, float flow) {
  if (index < 0 || index >= 4) return;
  quadrantFlows_[index] = flow;
  Invalidate(2);
}

float GraphPressureFlow::GetQuadrantFlow(int index) const {
  // An index outside 0 to 3 gives 0, the same answer as a flow that was not found.
  return index >= 0 && index < 4 ? quadrantFlows_[index] : 0;
}

void GraphPressureFlow::SetBromsRadius(float radius) {
  radius_ = radius;
  Invalidate(2);
}

void GraphPressureFlow::SetBromsPoint(int index, float pressure, float flow) {
  if (index < 0 || index >= 4) return;
  bromsPoints_[index][0] = pressure;
  bromsPoints_[index][1] = flow;
  Invalidate(2);
}

void GraphPressureFlow::GetBromsPoint(int index, float* pressure, float* flow) const {
  const bool valid = index >= 0 && index < 4;
  if (pressure != nullptr) *pressure = valid ? bromsPoints_[index][0] : 0;
  if (flow != nullptr) *flow = valid ? bromsPoints_[index][1] : 0;
}

void GraphPressureFlow::MakeIsotropic() {
  const CRect* plot = GetPlotRect();
  if (plot == nullptr || plot->Height() <= 0 || plot->Width() <= 0) return;
  // With a plot of 600 by 300 pixels the ratio is 2, and a vertical range of -400 to 400 makes the
  // horizontal one -800 to 800. Both axes then have 0.375 pixels per unit.
  const float ratio = static_cast<float>(plot->Width()) / static_cast<float>(plot->Height());
  int unitId = 0;
  float y0 = 0, y1 = 0;
  GetVerticalScale(unitId, y0, y1);
  SetHorizontalScale(kPressureUnit, y0 * ratio, y1 * ratio);
  SetHorizontalLimits(y0 * ratio, y1 * ratio);
}

void GraphPressureFlow::SetRect(const CRect& rect) {
  // The base goes first because MakeIsotropic works from the plot rectangle of the new layout.
  GraphCurve::SetRect(rect);
  MakeIsotropic();
}

void GraphPressureFlow::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  GraphCurve::Draw(pDC);
  DrawOverlay(pDC);
}

void GraphPressureFlow::DrawOverlay(CDC* pDC) {
  const CRect plot = *GetPlotRect();
  if (plot.Width() <= 0 || plot.Height() <= 0) return;
  // The pixel positions count from the plot's corner, so this origin is added to each of them.
  const CPoint o = plot.TopLeft();

  CPen* oldPen = nullptr;
  const int lx = PixelFromX(livePressure_), ly = PixelFromY(liveFlow_);
  CPen livePen(PS_SOLID, 1, kLiveColor);
  // Pixel 0 is the frame itself, and -1 lies outside the visible range.
  if (lx > 0 && ly > 0) {
    oldPen = pDC->SelectObject(&livePen);
    // LineTo leaves out its end pixel: with a half of 4 the horizontal arm covers lx - 4 to lx +
    // 3.
    pDC->MoveTo(o.x + lx - kCrossHalf, o.y + ly);
    pDC->LineTo(o.x + lx + kCrossHalf, o.y + ly);
    pDC->MoveTo(o.x + lx, o.y + ly - kCrossHalf);
    pDC->LineTo(o.x + lx, o.y + ly + kCrossHalf);
  }

  CPen referencePen(PS_SOLID, 1, kReferenceColor);
  CPen* previous = pDC->SelectObject(&referencePen);
  // If the cross was drawn, previous is livePen and oldPen already holds the caller's pen;
  // otherwise previous is the caller's.
  if (oldPen == nullptr) oldPen = previous;

  if (isc_ != 0) {
    const int plus = PixelFromX(isc_), minus = PixelFromX(-isc_);
    for (int x : {plus, minus}) {
      if (x < 0) continue;
      pDC->MoveTo(o.x + x, plot.top);
      pDC->LineTo(o.x + x, plot.bottom);
    }
    const int axis = PixelFromX(0);
    for (int i = 0; i < 4; ++i) {
      const float f = quadrantFlows_[i];
      if (f == 0) continue;
      const int y = PixelFromY(f);
      // Right at +P and left at +P lie right of the axis; the other two left of it.
      const int from = (i == 0 || i == 3) ? axis : minus;
      const int to = (i == 0 || i == 3) ? plus : axis;
      // A segment with one end outside the visible range is left out as a whole.
      if (y < 0 || from < 0 || to < 0) continue;
      pDC->MoveTo(o.x + from, o.y + y);
      pDC->LineTo(o.x + to, o.y + y);
    }
  }

  if (radius_ != 0) {
    int unitId = 0;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GetHorizontalScale(unitId, x0, x1);
    GetVerticalScale(unitId, y0, y1);
    // A range of zero width would divide by zero in the two conversions below.
    if (x1 != x0 && y1 != y0) {
      // The box may reach past the visible range: its corners are placed without clamping.
      const auto column = [&](float x) { return o.x + static_cast<int>((x - x0) / (x1 - x0) * plot.Width()); };
      // Rows grow downwards while flow grows upwards, hence the subtraction. In a 600 by 300 plot
      // with ranges of ±800 and ±400, a radius of 200 gives columns 225 to 375 and rows 75 to 225,
      // a square box.
      const auto row = [&](float y) {
        return o.y + static_cast<int>(plot.Height() - (y - y0) / (y1 - y0) * plot.Height());
      };
      // The hollow brush keeps the circle from painting over the curves inside it.
      CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
      pDC->Ellipse(column(-radius_), row(radius_), column(radius_), row(-radius_));
      pDC->SelectObject(oldBrush);
    }
    const int ox = PixelFromX(0), oy = PixelFromY(0);
    for (const auto& point : bromsPoints_) {
      if (point[0] == 0 || point[1] == 0) continue;
      const int px = PixelFromX(point[0]), py = PixelFromY(point[1]);
      if (ox < 0 || oy < 0 || px < 0 || py < 0) continue;
      pDC->MoveTo(o.x + ox, o.y + oy);
      pDC->LineTo(o.x + px, o.y + py);
    }
  }
  // The caller's pen goes back before the two local pens are destroyed, since a GDI pen must not
  // be deleted while it is selected.
  pDC->SelectObject(oldPen);
}
