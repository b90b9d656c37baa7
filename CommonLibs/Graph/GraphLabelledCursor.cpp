/*
 * Adds a text label to the base cursor: the constructor and SetText store a bounded string, which
 * Draw prints through DrawLabel near the pixel of x_ once the base class has drawn.
 */
#include "GraphLabelledCursor.h"

#include "DebugAssert.h"
#include "Graph2D.h"

namespace {
// The marker keeps at most 254 characters of text and 80 of face, as its stored fields did.
std::string Limit(const char* text, size_t n) {
  std::string s = text != nullptr ? text : "";
  if (s.size() > n) s.resize(n);
  return s;
}
}  // namespace

GraphLabelledCursor::GraphLabelledCursor(const char* text, float x, const char* unit, const char* face, int points,
                                         Graph2D* owner)
    : GraphCursor(x, unit, owner) {
  type_ = kTypeLabelledCursor;
  ASSERT(text != nullptr);
  face_ = Limit(face != nullptr ? face : "Arial", 80);
  points_ = points != 0 ? points : 8;
  text_ = Limit(text, 254);
}

void GraphLabelledCursor::SetText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // FormatText builds the whole string before text_ is replaced, so an argument may point into the
  // current GetText() result.
  text_ = FormatText(format, args);
  va_end(args);
  Graph2D::MarkerChanged(this);
}

void GraphLabelledCursor::Draw(Graph2D* graph, CDC* pDC) {
  if (!shown_ || !IsVisibleOn(graph)) return;
  GraphCursor::Draw(graph, pDC);
  DrawLabel(pDC, *graph->GetPlotRect(), graph->PixelFromX(x_), text_, face_, points_);
}
