/*
 * Holds a list of curves, fits the graph's scales to them and paints them as lines or marks.
 * Curves and signals alike end up in ShowWhole, which widens the extent, sets the scales and hands
 * the item to Store. Slots in curves_ may be empty, so code that walks or indexes the list checks
 * for null. Painting goes through curveLayer_, whose mode decides whether Draw renders the curves
 * or copies the kept bitmap. SetRect has to run before drawing, because the drawing code takes its
 * origin from plotCopy_.
 */
#include "GraphCurve.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "ChannelStyleTable.h"
#include "CurveWalk.h"
#include "DebugAssert.h"

void GraphCurveItem::GetXRange(float* minimum, float* maximum) const {
  // Starting from inverted extremes lets the first point set both ends: a single x of 5 gives 5
  // and 5. Either output pointer may be null.
  float lo = FLT_MAX, hi = -FLT_MAX;
  for (unsigned i = 0; i < GetCount(); ++i) {
    const float x = GetX(i);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  if (minimum != nullptr) *minimum = lo;
  if (maximum != nullptr) *maximum = hi;
}

void GraphCurve::ResetExtent() {
  // An inverted extent is the neutral start for the min and max in ShowWhole, so the first curve
  // defines the range alone.
  xMin_ = yMin_ = FLT_MAX;
  xMax_ = yMax_ = -FLT_MAX;
}

GraphCurve::GraphCurve() { ResetExtent(); }

GraphCurve::GraphCurve(const char* name) : GraphCurve() { SetName(name); }

GraphCurve::GraphCurve(const char* verticalUnit, const char* horizontalUnit, const DataCurve* curve, int mode,
                       int width)
    : GraphCurve() {
  AddCurve(verticalUnit, horizontalUnit, curve, mode, width);
}

GraphCurve::~GraphCurve() {
  curves_.clear();
  curveLayer_.Drop();
}

void GraphCurve::SetHorizontalScale(const char* unit, float x0, float x1) {
  // The base gets the ends in the order given, while the extent is kept sorted: 100 and 0 are
  // stored as 0 and 100. The extent is replaced, not widened, so the next ShowWhole starts from
  // these values.
  Graph2D::SetHorizontalScale(unit, x0, x1);
  xMin_ = std::min(x0, x1);
  xMax_ = std::max(x0, x1);
}

void GraphCurve::SetVerticalScale(const char* unit, float y0, float y1) {
  Graph2D::SetVerticalScale(unit, y0, y1);
  yMin_ = std::min(y0, y1);
  yMax_ = std::max(y0, y1);
}

int GraphCurve::AddCurve(const char* verticalUnit, const char* horizontalUnit, const DataCurve* curve, int mode,
                         int width) {
  // The current count is the first free index, so SetCurve appends; it must be read before the
  // list grows.
  const int index = GetCurveCount();
  SetCurve(index, verticalUnit, horizontalUnit, curve, mode, width);
  return index;
}

int GraphCurve::AddSignal(DataSignal* signal, float scale, int mode, int width) {
  const int index = GetCurveCount();
  SetSignal(index, signal, scale, mode, width);
  return index;
}

void GraphCurve::ShowWhole(int index, const char* horizontalUnit, const char* verticalUnit,
                           std::unique_ptr<GraphCurveItem> item) {
  float a, b;
  item->GetXRange(&a, &b);
  // The extent only grows here: 0 to 10 joined with an item from 5 to 30 becomes 0 to 30.
  xMin_ = std::min(xMin_, a);
  xMax_ = std::max(xMax_, b);
  item->GetYRange(&a, &b);
  yMin_ = std::min(yMin_, a);
  yMax_ = std::max(yMax_, b);
  // Local copies keep the joined extent fixed while the virtual scale setters below write the
  // members.
  const float x0 = xMin_, x1 = xMax_, y0 = yMin_, y1 = yMax_;
  SetHorizontalScale(horizontalUnit, x0, x1);
  SetHorizontalLimits(x0, x1);
  SetVerticalScale(verticalUnit, y0, y1);
  SetVerticalDefault(y0, y1);
  Store(index, std::move(item));
}

void GraphCurve::Store(int index, std::unique_ptr<GraphCurveItem> item) {
  // Storing beyond the end leaves null slots: index 3 in a list of one grows it to four, with
  // slots 1 and 2 empty.
  if (index >= GetCurveCount()) curves_.resize(static_cast<size_t>(index) + 1);
  curves_[static_cast<size_t>(index)] = std::move(item);
}

BOOL GraphCurve::SetCurve(int index, const char* verticalUnit, const char* horizontalUnit, const DataCurve* curve,
                          int mode, int width) {
  ASSERT(index >= 0 && curve != nullptr);
  if (index < 0) return TRUE;
  COLORREF color = 127;
  if (index < GetCurveCount() && curves_[static_cast<size_t>(index)]) {
    // A replaced curve hands its colour on to the new one; only a fresh or empty slot starts with
    // the default.
    color = curves_[static_cast<size_t>(index)]->color;
    curves_[static_cast<size_t>(index)].reset();
  }
  auto item = std::make_unique<GraphCurveItem>();
  if (curve != nullptr) item->Copy(*curve);
  item->color = color;
  item->drawMode = mode;
  item->width = width;
  ShowWhole(index, horizontalUnit, verticalUnit, std::move(item));
  return TRUE;
}

BOOL GraphCurve::SetSignal(int index, DataSignal* signal, float scale, int mode, int width) {
  ASSERT(index >= 0 && signal != nullptr);
  if (index < 0 || signal == nullptr) return TRUE;
  // Unlike SetCurve, the old curve is dropped without keeping its colour, since SetSignalPoints
  // assigns a new one.
  if (index < GetCurveCount()) curves_[static_cast<size_t>(index)].reset();
  auto points = std::make_unique<GraphCurveItem>();
  const unsigned n = signal->GetSampleCount();
  points->SetCapacity(std::max(n, DataCurve::kInitialCapacity));
  for (unsigned i = 0; i < n; ++i) {
    // Each sample becomes one point at its own time in milliseconds, with the value multiplied by
    // scale.
    const float t = signal->IndexToMs(i);
    points->AddPoint(t, signal->GetValueAtTime(t) * scale, 0);
  }
  return SetSignalPoints(index, signal, std::move(points), mode, width);
}

int GraphCurve::AddSignalPoints(const DataSignal* signal, std::unique_ptr<GraphCurveItem> points, int mode,
                                int width) {
  const int index = GetCurveCount();
  SetSignalPoints(index, signal, std::move(points), mode, width);
  return index;
}

BOOL GraphCurve::SetSignalPoints(int index, const DataSignal* signal, std::unique_ptr<GraphCurveItem> points,
                                 int mode, int width) {
  ASSERT(index >= 0 && signal != nullptr && points != nullptr);
  if (index < 0 || signal == nullptr || points == nullptr) return TRUE;
  if (index < GetCurveCount()) curves_[static_cast<size_t>(index)].reset();
  points->color = 127;
  points->width = width;
  points->drawMode = mode;
  // The item has to be stored before the style is applied, because SetCurveColor does nothing on
  // an empty slot. Ownership of the points passes on here.
  ShowWhole(index, "ms", signal->GetUnit(), std::move(points));
  const ChannelStyle* style = ChannelStyleTable::Find(signal->GetType());
  // A type without a table entry, and wav2 even with one, keeps colour 127 and gets no vertical
  // limits from the table.
  if (style != nullptr && signal->GetType() != FourCC("wav2"))
    SetCurveStyle(index, style->color, style->minimum, style->maximum);
  return TRUE;
}

void GraphCurve::SetCurveStyle(int index, COLORREF color, float ymin, float ymax) {
  SetCurveColor(index, color);
  SetVerticalLimits(ymin, ymax);
}

GraphCurveItem* GraphCurve::GetCurve(int index) {
  ASSERT(index >= 0 && index < GetCurveCount());
  if (index < 0 || index >= GetCurveCount()) return nullptr;
  // Null is also possible for a valid index whose slot is empty. The graph keeps ownership, and
  // the pointer dies when the slot is set again.
  return curves_[static_cast<size_t>(index)].get();
}

BOOL GraphCurve::SetCurveColor(int index, COLORREF color) {
  if (index < 0 || index >= GetCurveCount() || !curves_[static_cast<size_t>(index)]) return FALSE;
  curves_[static_cast<size_t>(index)]->color = color;
  return TRUE;
}

BOOL GraphCurve::SetCurveWidth(int index, int width) {
  if (index < 0 || index >= GetCurveCount() || !curves_[static_cast<size_t>(index)]) return FALSE;
  curves_[static_cast<size_t>(index)]->width = width;
  return TRUE;
}

// Drawing --------------------------------------------------------------------------------------

void GraphCurve::DrawCurves(CDC* pDC) {
  // With a hollow brush the rectangle is only a white outline, so whatever was painted inside the
  // plot before stays.
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  CGdiObject* oldPen = pDC->SelectStockObject(WHITE_PEN);
  pDC->Rectangle(*GetPlotRect());
  for (const auto& curve : curves_) {
    if (!curve) continue;
    if (curve->drawMode == 1)
      DrawCurveLines(pDC, *curve);
    else
      DrawCurveMarks(pDC, *curve);
  }
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}

void GraphCurve::DrawCurveLines(CDC* pDC, const GraphCurveItem& curve) {
  torvi::graph::CurveGeometry g;
  int unitId;
  GetHorizontalScale(unitId, g.x0, g.x1);
  // PixelFromX and PixelFromYClipped count from the plot's corner, so the walk needs the origin to
  // return segments in device coordinates, which are drawn below without a shift.
  g.origin = plotCopy_.TopLeft();
  g.column = [this](float x) { return PixelFromX(x); };
  g.row = [this](float y) { return PixelFromYClipped(y); };
  const auto segments = torvi::graph::WalkCurve(
      curve.GetCount(), [&curve](unsigned i, float& x, float& y) { curve.GetPoint(i, &x, &y); }, g);
  if (segments.empty()) return;
  CPen pen(PS_SOLID, curve.width, curve.color);
  CPen* oldPen = pDC->SelectObject(&pen);
  for (const auto& s : segments) {
    pDC->MoveTo(s.from);
    pDC->LineTo(s.to);
  }
  // The local pen must leave the device context before it is destroyed at the end of the function.
  pDC->SelectObject(oldPen);
}

void GraphCurve::DrawCurveMarks(CDC* pDC, const GraphCurveItem& curve) {
  CPen pen(PS_SOLID, curve.width, curve.color);
  CBrush brush(curve.color);
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  const CSize star = pDC->GetTextExtent("*");
  // Marks take their size from an asterisk in the current font, so they follow the text size of
  // the device. With s = 7 the halves are 3, and a mark reaches from c - 3 to c + 3.
  const int s = std::min(star.cx, star.cy);
  int unitId;
  float x0, x1, y0, y1;
  GetHorizontalScale(unitId, x0, x1);
  GetVerticalScale(unitId, y0, y1);
  const CPoint o = plotCopy_.TopLeft();
  // A long curve (a session of many thousand points) puts many marks on the same pixel: each
  // pixel is marked once, which draws the same picture.
  const int columns = std::max(plot_.Width(), 0) + 1, rows = std::max(plot_.Height(), 0) + 1;
  std::vector<bool> marked(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (unsigned i = 0; i < curve.GetCount(); ++i) {
    float x, y;
    curve.GetPoint(i, &x, &y);
    // The comparisons are strict, so points lying exactly on the edge of the visible range are
    // skipped too.
    if (!(x0 < x && x < x1 && y0 < y && y < y1)) continue;
    const int px = PixelFromX(x), py = PixelFromY(y);
    if (px >= 0 && py >= 0 && px < columns && py < rows) {
      // Cells are stored row by row: with 201 columns, px 5 and py 2 give cell 407. A pixel
      // outside the table is still drawn, just without the duplicate test.
      const std::size_t at =
          static_cast<std::size_t>(py) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(px);
      if (marked[at]) continue;
      marked[at] = true;
    }
    const int c = o.x + px, r = o.y + py;
    switch (curve.drawMode) {
      case 0:
        pDC->MoveTo(c, r);
        // LineTo omits its end, so a pen of width 1 sets a single pixel.
        pDC->LineTo(c, r + 1);
        break;
      case 2: pDC->Rectangle(c - s / 2, r - s / 2, c + s / 2, r + s / 2); break;
      case 3: pDC->Ellipse(c - s / 2, r - s / 2, c + s / 2, r + s / 2); break;
      default: break;
    }
  }
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void GraphCurve::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  // Mode 2 renders the curves alone, and mode 1 copies the kept bitmap in place of walking the
  // curves. Otherwise all is drawn directly. Graph::Draw comes before the curves and Graph2D::Draw
  // after them, so the latter's output lies on top. A subclass that reports another type than 21
  // does not get the Graph::Draw step here.
  switch (curveLayer_.Mode()) {
    case 2:
      DrawCurves(pDC);
      break;
    case 1:
      if (GetType() == 21) Graph::Draw(pDC);
      curveLayer_.CopyTo(pDC, plotCopy_);
      Graph2D::Draw(pDC);
      break;
    default:
      if (GetType() == 21) Graph::Draw(pDC);
      DrawCurves(pDC);
      Graph2D::Draw(pDC);
      break;
  }
}

void GraphCurve::Paint(CDC* pDC) {
  // The qualified call bypasses virtual dispatch, so what an override adds, such as the cross-hair
  // of GraphCurveMeasure, is not drawn by this callback.
  curveLayer_.Paint(this, plotCopy_, [this](CDC* dc) { GraphCurve::Draw(dc); }, [&] { Graph2D::Paint(pDC); });
}

void GraphCurve::SetRect(const CRect& rect) {
  Graph2D::SetRect(rect);
  // The base must lay out the plot first; the copy and the layer then have to follow each new
  // size, or curves would be drawn at the old origin.
  plotCopy_ = *GetPlotRect();
  curveLayer_.Fit(plotCopy_);
}
