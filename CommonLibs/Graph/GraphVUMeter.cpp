/*
 * Shows the level of a sample as a column of coloured segments, with an optional scale and a clip
 * lamp. The constructor builds a falling table of thresholds, SetLevel finds the sample's segment
 * in it, and Draw lights that segment and those below. Segment 0 is the top one, so a smaller
 * index means a louder level. SetRect must have found enough room before Draw paints the meter,
 * and OnIdle puts the lamp out.
 */
#include "GraphVUMeter.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "ClipLamp.h"
#include "DebugAssert.h"

namespace {

// Ratios between successive thresholds, from full scale down.
constexpr double kRatios[GraphVUMeter::kSegments] = {1.12, 1.12, 1.12, 1.12, 1.25, 1.25, 1.25,
                                                     1.41, 3.16, 3.16, 3.16, 3.16, 3.16, 3.16};
const char* const kLabels[GraphVUMeter::kSegments] = {"3",  "2",   "1",   "0",   "-1",  "-3",  "-5",
                                                      "-7", "-10", "-20", "-30", "-40", "-50", "-60"};

struct SegmentColors {
  COLORREF lit;
  COLORREF unlit;
};

// COLORREF holds red in the low byte: 0x0000FF is red, 0x00FFFF yellow and 0x00FF00 green.
SegmentColors ColorsOf(int segment) {
  if (segment <= 2) return {0x0000FF, 0x000080};
  if (segment == 3) return {0x00FFFF, 0x008080};
  return {0x00FF00, 0x008000};
}

}  // namespace

GraphVUMeter::GraphVUMeter(int showScale) : showScale_(showScale != 0 ? TRUE : FALSE) {
  thresholds_[0] = 1.0;
  // Each threshold is the one before divided by its ratio: 1, 0.893, 0.797, 0.712 and so on.
  // Segment i covers levels above thresholds_[i + 1].
  for (int i = 1; i <= kSegments; ++i) thresholds_[i] = thresholds_[i - 1] / kRatios[i - 1];
}

void GraphVUMeter::SetLevel(short sample) {
  float x = std::fabs(static_cast<float>(sample) / 32767.0f);
  int segment = kNoSegment;
  // The first threshold exceeded wins. A sample of 16384 is 0.500, not above 0.508 but above
  // 0.407, which gives segment 5, labelled -3. Magnitudes up to 7 exceed none and leave
  // kNoSegment.
  for (int i = 0; i < kSegments; ++i)
    if (x > thresholds_[i + 1]) {
      segment = i;
      break;
    }
  if (segment != current_) {
    Invalidate(2);
    current_ = segment;
  }
  // True from a magnitude of 32440 upwards. It stands apart from the segment test, so the lamp is
  // lit again even if the segment stays the same.
  if (x > 0.99f) {
    Invalidate(2);
    clip_lamp::Light(clipLamp_, clipTime_);
  }
}

BOOL GraphVUMeter::OnIdle() {
  bool expired = false;
  BOOL more = clip_lamp::Idle(clipLamp_, clipTime_, expired);
  if (expired) Invalidate(2);
  return Graph::OnIdle() | more;
}

void GraphVUMeter::AssertValid() const {
  Graph::AssertValid();
  ASSERT(!areaCopy_.IsRectEmpty());
}

void GraphVUMeter::Dump(std::string& out) const {
  Graph::Dump(out);
  DumpArea(out, areaCopy_);
}

void GraphVUMeter::SetRect(const CRect& rect) {
  // Set anew each time, so a meter that was once too small is drawn again after it grows.
  drawable_ = TRUE;
  Graph::SetRect(rect);
  areaCopy_ = rect;
  int W = rect.Width(), H = rect.Height();
  int width = 32;
  if (W < 33) {
    // A narrow box leaves 8 pixels beside the bar: 20 wide gives a bar of 12.
    width = W - 8;
    if (W < 11) drawable_ = FALSE;
  }
  if (H < 21) {
    drawable_ = FALSE;
    return;
  }
  barSize_ = CSize(width, H - 20);
  int w = barSize_.cx, h = barSize_.cy;
  barRect_.SetRect(rect.left + W / 2 - w / 2, rect.top + H / 2 - h / 2, rect.left + W / 2 + w / 2,
                   rect.top + H / 2 + h / 2);
}

void GraphVUMeter::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  if (!drawable_ || pDC == nullptr) return;
  const CRect& bar = barRect_;
  // Kept fractional and rounded at each edge, so rounding errors do not add up over the bar.
  double s = bar.Height() / static_cast<double>(kSegments);
  CPen pen(PS_SOLID, 1, 0x000000);
  CPen* oldPen = pDC->SelectObject(&pen);
  CGdiObject* oldFont = pDC->SelectStockObject(ANSI_FIXED_FONT);
  CBrush* oldBrush = pDC->GetCurrentBrush();
  const int lh = pDC->GetTextExtent("xxx").cy;
  CRect top;
  // A meter too short for a label per segment writes its top and bottom ones and, between them,
  // those that clear the one above.
  auto labelTop = [&](int u) {
    const int k = kSegments - 1 - u;
    // Matches the segment rectangle drawn below, including the extra row by which neighbours share
    // a border line; the label is centred on it.
    const int segmentHeight = static_cast<int>(s * (k + 1)) + 1 - static_cast<int>(k * s);
    return bar.bottom - static_cast<int>(k * s) - ((segmentHeight - lh) / 2 + lh);
  };
  const int lastTop = labelTop(kSegments - 1);
  int labelsEnd = INT_MIN;
  for (int u = 0; u < kSegments; ++u) {
    int k = kSegments - 1 - u;
    CRect segment(bar.left, bar.bottom - static_cast<int>(s * (k + 1)) - 1, bar.right,
                  bar.bottom - static_cast<int>(k * s));
    if (u == 0) top = segment;
    SegmentColors colors = ColorsOf(u);
    // Indexes grow downwards: with current_ at 5, segments 0 to 4 are dim and the rest lit.
    CBrush fill(u >= current_ ? colors.lit : colors.unlit);
    pDC->SelectObject(&fill);
    pDC->Rectangle(segment);
    // The brush is destroyed at the end of this pass and must not still be selected then.
    pDC->SelectObject(oldBrush);
    const int y = labelTop(u);
    // In a bar 100 high with text 16 high, the label 3 is followed by 0, as 2 and 1 would overlap
    // it.
    const bool fits = u == 0 || u == kSegments - 1 || (y >= labelsEnd && y + lh <= lastTop);
    if (showScale_ && fits) {
      pDC->TextOut(bar.right + 4, y, kLabels[u]);
      labelsEnd = y + lh;
    }
  }
  // Painted over the top segment, which therefore stays red while the lamp is on, even after the
  // level has fallen.
  if (clipLamp_) {
    CBrush red(0x0000FF);
    pDC->SelectObject(&red);
    pDC->Rectangle(top);
    pDC->SelectObject(oldBrush);
  }
  if (showScale_) pDC->TextOut(bar.left - pDC->GetTextExtent("xxx").cx, bar.bottom - (bar.Height() - lh) / 2, "dB");
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldFont);
  pDC->SelectObject(oldBrush);
}
