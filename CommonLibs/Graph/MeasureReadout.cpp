/*
 * Marks a picked point on a plot with a cross-hair and writes its values in a filled box above it.
 * ReadoutBox places the box from the measured text, so the font must be selected before the text
 * is measured. A null context or text draws nothing.
 */
#include "MeasureReadout.h"

#include "CFont.h"
#include "CPen.h"

namespace torvi::graph {

CRect ReadoutBox(const CRect& plot, int x, CSize text, float widthRatio) {
  const int width = static_cast<int>(static_cast<float>(text.cx) * widthRatio);
  int left = plot.left + x - width / 2;
  if (left < plot.left) left = plot.left;
  // The right edge is tested last and wins: on a plot from 0 to 100, a box 120 wide gets left =
  // -20 and sticks out on the left.
  if (left + width > plot.right) left = plot.right - width;
  return CRect(left, plot.top - text.cy, left + width, plot.top);
}

void DrawMeasureReadout(CDC* pDC, const CRect& plot, int x, int y, const char* text, float widthRatio) {
  if (pDC == nullptr || text == nullptr) return;
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* oldPen = pDC->SelectObject(&red);
  pDC->MoveTo(plot.left, plot.top + y);
  pDC->LineTo(plot.right, plot.top + y);
  pDC->MoveTo(plot.left + x, plot.top);
  pDC->LineTo(plot.left + x, plot.bottom);

  CFont font;
  font.CreatePointFont(80, "Arial", pDC);
  CFont* oldFont = pDC->SelectObject(&font);
  const CRect box = ReadoutBox(plot, x, pDC->GetTextExtent(text), widthRatio);
  const UINT oldAlign = pDC->SetTextAlign(TA_CENTER | TA_TOP);
  const COLORREF oldBk = pDC->SetBkColor(RGB(255, 255, 0));
  pDC->ExtTextOut(box.CenterPoint().x, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text);
  pDC->SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  pDC->Rectangle(box);

  // The old pen and font go back before the local ones are destroyed at the end of the scope.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldFont);
  pDC->SetBkColor(oldBk);
  pDC->SetTextAlign(oldAlign);
}

}  // namespace torvi::graph
