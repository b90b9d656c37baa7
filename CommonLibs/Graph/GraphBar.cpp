/*
 * Turns a stream of 16-bit samples into the height of one vertical bar and draws it with its
 * scale. SetLevel stores the sample and asks for a redraw only when the height in pixels changes;
 * Draw works out the rectangle again from the stored level. SetRange and SetRect change what a
 * level is worth in pixels, so both recompute the height. OnIdle has to keep running for the clip
 * lamp to go out.
 */
#include "GraphBar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ClipLamp.h"
#include "DebugAssert.h"

GraphBar::GraphBar(double maximum, const char* unit, int symmetric)
    : symmetric_(symmetric != 0 ? -1 : 0), maximum_(maximum) {
  SetUnit(unit);
}

void GraphBar::SetUnit(const char* unit) {
  ASSERT(unit != nullptr);
  unit_ = unit != nullptr ? std::string(unit).substr(0, 19) : std::string();
}

void GraphBar::SetRange(double maximum, const char* unit, int symmetric) {
  maximum_ = maximum;
  SetUnit(unit);
  symmetric_ = symmetric != 0 ? -1 : 0;
  // A level stored while the bar was symmetric may be negative; it is folded as in SetLevel.
  if (!symmetric_ && level_ < 0) level_ = static_cast<short>(-(level_ + 1));
  // The bar height depends on the range: take the level again so the bar stays inside it.
  barHeight_ = LevelHeight(level_);
  Invalidate(2);
}

int GraphBar::FullHeight() const { return symmetric_ ? barRect_.Height() / 2 : barRect_.Height(); }

// The height of the level rectangle for a level already folded for a one-sided bar, clamped
// to the bar.
int GraphBar::LevelHeight(short level) const {
  // With a bar 200 pixels high, level 16384 gives 100 when one-sided and 50 when symmetric, where
  // each direction has half the height. The clamp catches -32768, which comes out just below -1.
  int full = FullHeight();
  double f = static_cast<double>(level) / 32767.0;
  if (!symmetric_ && f < 0) f = 0;
  if (f > 1) f = 1;
  if (f < -1) f = -1;
  return static_cast<int>(full * std::fabs(f));
}

void GraphBar::SetLevel(short sample) {
  int level = sample;
  // Adding 1 before negating maps -32768 to 32767, which fits a short, and -1 to 0.
  if (!symmetric_ && level < 0) level = -(level + 1);
  level_ = static_cast<short>(level);
  // Lights above about 92 percent of full scale, tested on each sample whether or not the height
  // changes.
  if (std::abs(level) > 30000) clip_lamp::Light(clipLamp_, clipTime_);
  int height = LevelHeight(level_);
  if (height != barHeight_) {
    barHeight_ = height;
    Invalidate(2);
  }
}

void GraphBar::SwitchValueDisplay() {
  showValue_ = showValue_ ? FALSE : TRUE;
  Invalidate(2);
}

BOOL GraphBar::OnIdle() {
  bool expired = false;
  BOOL more = clip_lamp::Idle(clipLamp_, clipTime_, expired);
  // The bar changes colour when the lamp goes out, though its height has not moved.
  if (expired) Invalidate(2);
  return Graph::OnIdle() | more;
}

void GraphBar::AssertValid() const {
  Graph::AssertValid();
  ASSERT(!areaCopy_.IsRectEmpty());
}

void GraphBar::Dump(std::string& out) const {
  Graph::Dump(out);
  DumpArea(out, areaCopy_);
}

void GraphBar::SetRect(const CRect& rect) {
  drawable_ = TRUE;
  Graph::SetRect(rect);
  areaCopy_ = rect;
  int W = rect.Width(), H = rect.Height();
  // Smaller areas have no room for the 32-pixel bar with its 10-pixel margins above and below.
  // Draw then paints the background only.
  if (W < 33 || H < 21) {
    drawable_ = FALSE;
    return;
  }
  barSize_ = CSize(32, H - 20);
  int h = barSize_.cy;
  // Centred in the area: 100 by 120 pixels at the origin give a bar from x 34 to 66 and y 10 to
  // 110.
  barRect_.SetRect(rect.left + W / 2 - 16, rect.top + H / 2 - h / 2, rect.left + W / 2 + 16, rect.top + H / 2 + h / 2);
  barHeight_ = LevelHeight(level_);
}

void GraphBar::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  if (!drawable_ || pDC == nullptr) return;
  double f = static_cast<double>(level_) / 32767.0;
  if (f > 1) f = 1;
  if (f < -1) f = -1;
  int full = FullHeight();
  CPen pen(PS_SOLID, 1, 0x000000);
  CBrush blue(0xFF0000);
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = pDC->SelectObject(&blue);
  CGdiObject* oldFont = pDC->SelectStockObject(ANSI_FIXED_FONT);
  pDC->Rectangle(barRect_);
  CSize unit = pDC->GetTextExtent(unit_);
  const int uh = unit.cy;
  CRect levelRect = barRect_;
  const CRect& bar = barRect_;
  char text[64];
  if (symmetric_) {
    // With the bar from y 10 to 110, full is 50 and the middle is 60: level 16384 fills y 35 to
    // 60, level -16384 fills 60 to 85.
    if (f > 0) {
      levelRect.bottom -= full;
      levelRect.top = levelRect.bottom - static_cast<int>(f * full);
    } else {
      levelRect.top += full;
      levelRect.bottom = levelRect.top + static_cast<int>(-f * full);
    }
    pDC->TextOut(bar.right + 4, bar.bottom - bar.Height() / 2 - uh / 2, "0");
    std::snprintf(text, sizeof text, "%g", maximum_);
    pDC->TextOut(bar.right + 4, bar.top - uh / 2, text);
    std::snprintf(text, sizeof text, "-%g", maximum_);
    pDC->TextOut(bar.right + 4, bar.bottom - uh / 2, text);
  } else {
    ASSERT(f >= 0);
    if (f < 0) f = 0;
    levelRect.top = bar.bottom - static_cast<int>(full * f);
    pDC->TextOut(bar.right + 4, bar.bottom - uh / 2, "0");
    std::snprintf(text, sizeof text, "%g", maximum_);
    pDC->TextOut(bar.right + 4, bar.top - uh / 2, text);
  }
  pDC->TextOut(bar.left - unit.cx - 4, bar.bottom - bar.Height() / 2 - uh / 2, unit_);
  // SetLevel compares the next sample with this height, the one really drawn.
  barHeight_ = levelRect.Height();
  if (showValue_) {
    double value = maximum_ * f;
    // Larger ranges get fewer decimals: half scale reads 5.00 for a maximum of 10 and 100 for a
    // maximum of 200.
    const char* format = maximum_ > 100 ? "%.0f" : maximum_ > 10 ? "%.1f" : maximum_ > 2 ? "%.2f" : "%.3f";
    std::snprintf(text, sizeof text, format, value);
    pDC->TextOut(bar.right, bar.bottom - bar.Height() / 2 - uh / 2, text);
  }
  // COLORREF keeps red in the low byte, so a lit lamp is yellow and the normal level cyan.
  CBrush lamp(clipLamp_ ? 0x00FFFF : 0xFFFF00);
  pDC->SelectObject(&lamp);
  pDC->Rectangle(levelRect);
  // The pen and brushes are locals, so the old objects must be back in the context before they are
  // destroyed.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldFont);
}
