/*
 * Holds the state common to the markers drawn over two-dimensional graphs: position, unit, pen,
 * selection and owner. A marker enters the Graph2D register on construction and leaves it on
 * destruction. The setters for position, pen, selection and visibility store first and then call
 * Graph2D::MarkerChanged. Derived classes get helpers for owner and unit matching, near tests and
 * label drawing.
 */
#include "GraphMarker.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "DebugAssert.h"
#include "Graph2D.h"

namespace {
unsigned long long g_nextMarkerSerial = 1;
}

GraphMarker::GraphMarker() : x_(FLT_MAX), previousX_(FLT_MAX), y_(FLT_MAX), previousY_(FLT_MAX) {
  Graph2D::RegisterMarker(this);
  id_ = Graph2D::NewMarkerId();
  serial_ = g_nextMarkerSerial++;
}

GraphMarker::~GraphMarker() { Graph2D::UnregisterMarker(this); }

void GraphMarker::SetX(float x) {
  // The old position is saved before it is overwritten; the reverse order would lose where the
  // marker stood.
  previousX_ = x_;
  x_ = x;
  Graph2D::MarkerChanged(this);
}

void GraphMarker::SetXY(float x, float y) {
  previousX_ = x_;
  previousY_ = y_;
  x_ = x;
  y_ = y;
  Graph2D::MarkerChanged(this);
}

void GraphMarker::SetPen(int style, COLORREF color) {
  penStyle_ = style;
  penColor_ = color;
  pen_ = std::make_unique<CPen>(style, 1, color);
  Graph2D::MarkerChanged(this);
}

void GraphMarker::SetSelected(BOOL selected) {
  selected_ = selected;
  Graph2D::MarkerChanged(this);
}

void GraphMarker::SetShown(BOOL shown) {
  shown_ = shown;
  Graph2D::MarkerChanged(nullptr);
}

int GraphMarker::Describe(int& unitCount, int& valueCount) const {
  unitCount = (xUnit_ != "no unit") + (yUnit_ != "no unit");
  valueCount = (x_ != FLT_MAX) + (y_ != FLT_MAX);
  return type_;
}

BOOL GraphMarker::Exists(const GraphMarker* marker) { return Graph2D::IsMarkerRegistered(marker); }

void GraphMarker::SetUnit(const char* unit) {
  ASSERT(unit != nullptr);
  xUnit_ = unit != nullptr ? unit : "";
  xUnitId_ = Graph2D::GetUnitId(xUnit_.c_str());
}

void GraphMarker::SetOwner(Graph2D* owner) {
  owner_ = owner;
  ownerSerial_ = owner != nullptr ? owner->GetSerial() : 0;
}

BOOL GraphMarker::MatchesOwnerAndUnit(Graph2D* graph) {
  if (graph == nullptr) return FALSE;
  // An owner that died never matches, not even a newer graph at its old address.
  if (owner_ != nullptr && (graph != owner_ || graph->GetSerial() != ownerSerial_)) return FALSE;
  int unitId;
  // Besides the unit, this refills viewStart_ and viewEnd_, so they describe the last graph that
  // got past the owner test.
  graph->GetHorizontalScale(unitId, viewStart_, viewEnd_);
  return unitId == xUnitId_ ? TRUE : FALSE;
}

BOOL GraphMarker::NearStart(Graph2D* graph, float x) {
  return std::abs(graph->PixelFromX(x) - graph->PixelFromX(x_)) < 3 ? TRUE : FALSE;
}

void GraphMarker::DrawLabel(CDC* pDC, const CRect& r, int p, const std::string& text, const std::string& face,
                            int points) {
  CFont font;
  // CreatePointFont takes tenths of a point, so 8 points are passed as 80.
  font.CreatePointFont(points * 10, face.c_str(), pDC);
  CFont* oldFont = pDC->SelectObject(&font);
  const CSize extent = pDC->GetTextExtent(text);
  const int w = static_cast<int>(extent.cx * 1.25);
  // A text 80 pixels wide gives w = 100; on a plot from 0 to 400 with p = 10 the centre moves from
  // 10 to 50 and the box spans 0 to 100. The right edge is tested last and wins when the box is
  // wider than the plot.
  int c = r.left + p;
  if (c - w / 2 < r.left) c = r.left + w / 2;
  if (c + w / 2 > r.right) c = r.right - w / 2;
  const UINT oldAlign = pDC->SetTextAlign(TA_CENTER | TA_TOP);
  const CRect box(c - w / 2, r.top - extent.cy, c + w / 2, r.top);
  const COLORREF oldBk = selected_ ? pDC->SetBkColor(0x00FFFF) : pDC->GetBkColor();
  pDC->ExtTextOut(c, r.top - extent.cy, ETO_OPAQUE | ETO_CLIPPED, &box, text);
  if (selected_) {
    CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
    CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(box);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
    pDC->SetBkColor(oldBk);
  }
  pDC->SetTextAlign(oldAlign);
  // The local font must be selected out before it is destroyed at the end of this function.
  pDC->SelectObject(oldFont);
}

std::string GraphMarker::FormatText(const char* format, va_list args) {
  char buffer[255];
  std::vsnprintf(buffer, sizeof buffer, format != nullptr ? format : "", args);
  return buffer;
}
