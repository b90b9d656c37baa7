/*
 * Builds a histogram from the values of a signal or curve and draws it with deviation bands, mean
 * line and read-out. SetSignal and SetCurve empty histogram_, feed it the selected values and call
 * Compute, which forms the classes and fits both scales; Draw only reads the result. The mouse
 * handlers store a picked point through SetReadOut, and a readOut_.x of zero means there is none.
 */
#include "GraphDistrib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DebugAssert.h"
#include "DecimalSeparator.h"

namespace {
char g_distribDecimal = '?';

struct DistribColors {
  COLORREF bars, twoSd, oneSd, mode;
};
// A COLORREF holds blue in its high byte and red in its low byte, so the screen set is dark blue,
// teal, green and dark red. The printer set is pure greys.
constexpr DistribColors kScreen{0x800000, 0x808000, 0x008000, 0x000080};
constexpr DistribColors kPrinter{0x808080, 0xBEBEBE, 0xACACAC, 0x404040};
}  // namespace

GraphDistrib::GraphDistrib() {
  Reset(TRUE);
  SetVerticalScale("%", 0, 100);
  SetHorizontalScale(".", 0, 100);
  // The first graph made looks the separator up and later ones reuse it, so the value stays the
  // same for the whole process.
  if (g_distribDecimal == '?') g_distribDecimal = torvi::ui::DecimalSeparator();
}

GraphDistrib::~GraphDistrib() = default;

char GraphDistrib::GetDecimalSeparator() { return g_distribDecimal; }

void GraphDistrib::Reset(BOOL dropValues) {
  // With FALSE the collected values survive, which lets SetWidthAndStep form new classes without
  // reading the source again.
  histogram_.Reset(dropValues);
  if (dropValues) unit_.clear();
}

void GraphDistrib::SetSignal(DataSignal* signal, float t0, float t1, unsigned step, unsigned width) {
  ASSERT(signal != nullptr && step != 0);
  // This return comes before Reset, so a signal without a sampling rate leaves the previous
  // distribution in place.
  if (signal == nullptr || signal->GetSamplingRate() == 0) return;
  Reset(TRUE);
  channelCode_ = signal->GetType();
  unit_ = signal->GetUnit();
  const unsigned n = signal->GetSampleCount();
  // Both ends are clipped to the sample count: with 1000 samples, indices 900 and 1500 select 900
  // to 999. If the start is not below the end, nothing is added.
  const unsigned a = std::min(signal->MsToIndex(t0), n), b = std::min(signal->MsToIndex(t1), n);
  const bool skipZeros = channelCode_ == FourCC("f0  ");
  for (unsigned i = a; i < b; ++i) {
    const float v = signal->GetValue(i);
    // Counted zeros would pull the mean down and take a share of the percentages.
    if (skipZeros && v == 0) continue;
    histogram_.AddValue(v);
  }
  Compute(step, width);
}

void GraphDistrib::SetCurve(DataCurve* curve, FOURCC channelCode, float x0, float x1, unsigned step,
                            unsigned width) {
  ASSERT(curve != nullptr && step != 0);
  if (curve == nullptr) return;
  Reset(TRUE);
  channelCode_ = channelCode;
  const char* unit = channelCode == FourCC("paus") ? "ms." : DataSignal::GetTypeUnit(channelCode);
  // A std::string cannot be built from a null pointer, so a channel type without a unit gets an
  // empty text.
  unit_ = unit != nullptr ? unit : "";
  const bool skipZeros = channelCode == FourCC("f0  ");
  for (unsigned i = 0; i < curve->GetCount(); ++i) {
    float x, y;
    curve->GetPoint(i, &x, &y);
    // Both ends of the window are included here, whereas SetSignal leaves out its end index.
    if (x < x0 || x > x1 || (skipZeros && y == 0)) continue;
    histogram_.AddValue(y);
  }
  Compute(step, width);
}

void GraphDistrib::SetWidthAndStep(unsigned width, unsigned step, BOOL recompute) {
  // Zero means keep the present setting. Note that Compute takes the step first and the width
  // second, the reverse of this function.
  if (width != 0) width_ = width;
  if (step != 0) step_ = step;
  if (recompute && histogram_.GetValueCount() != 0) {
    Reset(FALSE);
    Compute(step_, width_);
  }
}

void GraphDistrib::Compute(unsigned step, unsigned width) {
  step_ = step;
  width_ = width;
  histogram_.Compute(step);
  float from, to;
  histogram_.HorizontalExtent(width, from, to);
  const unsigned n = histogram_.GetValueCount();
  SetHorizontalScale(unit_.c_str(), from, to);
  // The top of the scale is the share of the fullest class, so its bar fills the plot height: 25
  // of 200 values give 12.5 percent. Without values the scale is 0 to 100, which also avoids
  // dividing by zero.
  SetVerticalScale("%", 0, n != 0 ? histogram_.GetModeCount() * 100 / static_cast<float>(n) : 100);
}

BOOL GraphDistrib::GetText(std::string& out) const { return histogram_.GetText(out, g_distribDecimal); }

BOOL GraphDistrib::GetCursorValue(float* x, float* y) const {
  if (readOut_.x == 0) return FALSE;
  if (x != nullptr) *x = readOutX_;
  if (y != nullptr) *y = readOutY_;
  return TRUE;
}

void GraphDistrib::Assign(const GraphDistrib* other) {
  if (other == nullptr) return;
  Graph2D::Assign(other);
  histogram_.SetCounts(other->histogram_.Counts());
}

void GraphDistrib::SetRect(const CRect& rect) {
  Graph2D::SetRect(rect);
  plotCopy_ = *GetPlotRect();
}

// Drawing --------------------------------------------------------------------------------------

int GraphDistrib::ClippedColumn(float x) {
  int unitId;
  float x0, x1;
  GetHorizontalScale(unitId, x0, x1);
  // Clamping cuts bars and bands at the plot's edge: with 50 to 150 visible, 170 lands on the
  // column of 150. It requires x0 not to exceed x1.
  return plotCopy_.left + PixelFromX(std::clamp(x, x0, x1));
}

void GraphDistrib::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  // ClippedColumn takes its left edge from this copy, so it is refreshed before anything is drawn.
  plotCopy_ = *GetPlotRect();
  const CRect area = GetRect();
  const CRect& p = plotCopy_;
  const DistribColors& colors = pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER ? kPrinter : kScreen;
  CGdiObject* oldBrush = pDC->SelectStockObject(WHITE_BRUSH);
  CGdiObject* oldPen = pDC->SelectStockObject(WHITE_PEN);
  CFont* oldFont = pDC->GetCurrentFont();
  const UINT oldAlign = pDC->GetTextAlign();
  const COLORREF oldBk = pDC->GetBkColor();
  pDC->Rectangle(area);
  const unsigned n = histogram_.GetValueCount();
  const float mean = histogram_.GetMean(), sd = histogram_.GetStandardDeviation();
  if (mean != 0 && n != 0) {
    pDC->SelectStockObject(NULL_PEN);
    // The wider band goes first so that the narrower one paints over its middle: mean 100 and
    // deviation 10 give 80 to 120, then 90 to 110.
    for (int k : {2, 1}) {
      CBrush band(k == 2 ? colors.twoSd : colors.oneSd);
      pDC->SelectObject(&band);
      pDC->Rectangle(ClippedColumn(mean - k * sd), area.top, ClippedColumn(mean + k * sd), p.bottom);
      // The band brush is destroyed at the end of each pass and must not still be selected then.
      pDC->SelectStockObject(WHITE_BRUSH);
    }
  }
  if (n != 0) {
    int unitId;
    float x0, x1;
    GetHorizontalScale(unitId, x0, x1);
    const float origin = histogram_.GetOrigin();
    const float step = static_cast<float>(histogram_.GetStep());
    auto classOf = [&](float v) {
      // With origin 50 and step 2, the value 57 gives 3.5 and so class 3, which covers 56 to 58.
      // Clamping before the cast keeps the result a valid class index.
      const double k = std::floor((static_cast<double>(v) - origin) / step);
      return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(DistribHistogram::kClassCount - 1)));
    };
    // Only classes that overlap the visible range are visited; the others would collapse onto the
    // plot's edge.
    const int first = classOf(std::max(origin, x0));
    const int last = classOf(std::min(histogram_.GetMaximum(), x1));
    CBrush bars(colors.bars), mode(colors.mode);
    pDC->SelectStockObject(BLACK_PEN);
    for (int k = first; k <= last; ++k) {
      const unsigned count = histogram_.GetClassCount(k);
      if (count == 0) continue;
      pDC->SelectObject(k == histogram_.GetModeClass() ? &mode : &bars);
      const float lower = origin + k * step, upper = lower + step;
      int top = PixelFromY(count * 100.0f / static_cast<float>(n));
      if (top < 0) top = 0;
      pDC->Rectangle(ClippedColumn(lower), p.top + top, ClippedColumn(upper), p.bottom);
    }
    pDC->SelectStockObject(WHITE_BRUSH);
    CPen meanPen(PS_SOLID, 3, 0xFF0000);
    pDC->SelectObject(&meanPen);
    // A mean out of view is left out, since ClippedColumn would otherwise pin its line to the
    // edge.
    if (mean >= x0 && mean <= x1) {
      const int x = ClippedColumn(mean);
      pDC->MoveTo(x, p.top);
      pDC->LineTo(x, p.bottom);
    }
    pDC->SelectStockObject(WHITE_PEN);
  }
  if (readOut_.x != 0) {
    CPen red(PS_SOLID, 1, 0x0000FF);
    pDC->SelectObject(&red);
    // The pixels come from the stored values, not from the mouse point, so the cross-hair stays on
    // its value when the scales change.
    const int py = PixelFromY(readOutY_), px = PixelFromX(readOutX_);
    if (py >= 0) {
      pDC->MoveTo(p.left, p.top + py);
      pDC->LineTo(p.right, p.top + py);
    }
    if (px >= 0) {
      pDC->MoveTo(p.left + px, p.top);
      pDC->LineTo(p.left + px, p.bottom);
    }
    int id;
    float a, b;
    const char* xUnit = GetHorizontalScale(id, a, b);
    const char* yUnit = GetVerticalScale(id, a, b);
    char label[160];
    std::snprintf(label, sizeof label, "%.1f %s, %.1f %s", readOutX_, xUnit, readOutY_, yUnit);
    CFont font;
    // The size is in tenths of a point, so this is 8 point.
    font.CreatePointFont(80, "Arial", pDC);
    pDC->SelectObject(&font);
    const CSize extent = pDC->GetTextExtent(label);
    // The box is a quarter wider than the text: an extent of 80 gives 100.
    const int w = static_cast<int>(extent.cx * 1.25);
    int c = p.left + (px >= 0 ? px : 0);
    // The centre is moved so that the box stays between the plot's sides. The right side is tested
    // last and wins if the box is wider than the plot.
    if (c - w / 2 < p.left) c = p.left + w / 2;
    if (c + w / 2 > p.right) c = p.right - w / 2;
    const CRect box(c - w / 2, p.top - extent.cy, c + w / 2, p.top);
    pDC->SetBkColor(0x00FFFF);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    // The opaque option fills the whole box with the background colour, yellow here, and the clip
    // option keeps the text inside it.
    pDC->ExtTextOut(c, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, label);
    pDC->SelectStockObject(BLACK_PEN);
    pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(box);
    // The label font is local to this block, so the previous font has to be back before the block
    // ends.
    pDC->SelectObject(oldFont);
  }
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
  pDC->SetBkColor(oldBk);
  // The base draws last, over the bars and with the device context restored.
  Graph2D::Draw(pDC);
}

// Mouse ----------------------------------------------------------------------------------------

void GraphDistrib::SetReadOut(CPoint point) {
  readOut_ = point;
  // Picked values are relative to plotCopy_, which both mouse handlers refresh before calling
  // this.
  readOutX_ = XFromPixel(point.x - plotCopy_.left);
  readOutY_ = YFromPixel(point.y - plotCopy_.top);
  Invalidate(2);
}

BOOL GraphDistrib::OnLButtonDown(UINT flags, CPoint point) {
  plotCopy_ = *GetPlotRect();
  if (!plotCopy_.PtInRect(point)) return Graph2D::OnLButtonDown(flags, point);
  if (Graph2D::OnLButtonDown(flags, point)) return 1;
  SetReadOut(point);
  return Graph::OnLButtonDown(flags, point);
}

BOOL GraphDistrib::OnMouseMove(UINT flags, CPoint point) {
  plotCopy_ = *GetPlotRect();
  if ((flags & MK_LBUTTON) != 0) {
    if (plotCopy_.PtInRect(point)) {
      if (Graph2D::OnMouseMove(flags, point)) return 1;
      SetReadOut(point);
      return 0;
    }
    // Only an existing read-out is dropped, so moving on outside the plot does not request a
    // repaint each time.
    if (readOut_.x != 0) {
      readOut_ = CPoint();
      Invalidate(2);
    }
  }
  return Graph2D::OnMouseMove(flags, point);
}
