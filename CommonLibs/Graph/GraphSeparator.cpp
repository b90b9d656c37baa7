/*
 * Draws a strip from its own copy of the rectangle, which SetRect stores and Assign carries over
 * together with the orientation.
 */
#include "GraphSeparator.h"

#include "DebugAssert.h"

// Any nonzero argument becomes kVertical, which keeps to the two values AssertValid accepts.
GraphSeparator::GraphSeparator(int vertical) : orientation_(vertical != 0 ? kVertical : kHorizontal) {}

void GraphSeparator::AssertValid() const {
  Graph::AssertValid();
  ASSERT(orientation_ == kHorizontal || orientation_ == kVertical);
}

void GraphSeparator::SetRect(const CRect& rect) {
  Graph::SetRect(rect);
  areaCopy_ = rect;
}

void GraphSeparator::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  if (pDC == nullptr) return;
  const CRect& a = areaCopy_;
  CGdiObject* oldBrush = pDC->SelectStockObject(LTGRAY_BRUSH);
  CGdiObject* oldPen = pDC->SelectStockObject(NULL_PEN);
  if (orientation_ == kVertical) {
    // With a null pen GDI fills one pixel less at the right and bottom; the extra row makes up for
    // the bottom, and the black line covers the right column.
    pDC->Rectangle(a.left, a.top, a.right, a.bottom + 1);
    pDC->SelectStockObject(WHITE_PEN);
    pDC->MoveTo(a.left + 1, a.top);
    // LineTo leaves out its end point, so the line stops at bottom - 1.
    pDC->LineTo(a.left + 1, a.bottom);
    pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(a.right - 1, a.top);
    pDC->LineTo(a.right - 1, a.bottom);
  } else {
    pDC->Rectangle(a);
    pDC->SelectStockObject(WHITE_PEN);
    pDC->MoveTo(a.left, a.top + 1);
    pDC->LineTo(a.right, a.top + 1);
    pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(a.left, a.bottom - 1);
    pDC->LineTo(a.right, a.bottom - 1);
  }
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void GraphSeparator::Assign(const GraphSeparator* other) {
  if (other == nullptr || other == this) return;
  CopyFrom(other);
  orientation_ = other->orientation_;
  areaCopy_ = other->areaCopy_;
}
