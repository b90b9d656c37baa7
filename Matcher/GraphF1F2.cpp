#include "GraphF1F2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "DebugAssert.h"
#include "Trace.h"

// Formant means and deviations of ten French vowels; each image is centred at its means.
const std::array<VowelTarget, kVowelTargetCount> VowelTargetTable = {{
    {270, 34, 2064, 134, 16104},  // i
    {370, 31, 1961, 119, 16015},  // e
    {510, 49, 1718, 132, 16016},  // ɛ
    {684, 47, 1256, 32, 16023},   // a
    {510, 39, 998, 60, 16022},    // ɔ
    {370, 22, 793, 63, 16021},    // o
    {270, 43, 764, 59, 16020},    // u
    {270, 37, 1750, 121, 16017},  // y
    {370, 44, 1417, 106, 16018},  // ø
    {510, 42, 1391, 94, 16019},   // œ
}};

namespace {

constexpr int kF1Ticks[] = {100, 250, 350, 500, 800, 1000};
constexpr int kF2Ticks[] = {1000, 1500, 2000, 3000};
constexpr const char* kUnit = "Hz";

bool IsFrequency(float f) { return std::isfinite(f) && f > 0; }

// Offset of f from `lower` along a logarithmic scale of `extent` pixels up to `upper`, truncated
// toward zero. Far-off values are held where an int keeps them (and far outside any plot).
int LogOffset(float f, float lower, float upper, int extent) {
  // The ratio first, so that the limits fall exactly on the plot's edges.
  const double offset =
      std::log10(static_cast<double>(f) / lower) / std::log10(static_cast<double>(upper) / lower) * extent;
  constexpr double kFar = 1e7;
  return static_cast<int>(std::clamp(offset, -kFar, kFar));
}

// The value at an offset from `lower` along the same scale.
float LogValue(int offset, float lower, float upper, int extent) {
  return static_cast<float>(lower *
                            std::pow(10.0, static_cast<double>(offset) / extent * std::log10(static_cast<double>(upper) / lower)));
}

// The part of the segment [from, to) of a row or column that lies within [low, high).
bool Within(int& from, int& to, int low, int high) {
  from = std::max(from, low);
  to = std::min(to, high);
  return from < to;
}

}  // namespace

GraphF1F2::GraphF1F2() : pointF2_(FLT_MAX), pointF1_(FLT_MAX) {
  for (int i = 0; i < kVowelTargetCount; ++i) {
    auto bitmap = std::make_unique<CBitmap>();
    if (bitmap->LoadBitmap(VowelTargetTable[static_cast<size_t>(i)].bitmapId)) {
      targets_[static_cast<size_t>(i)] = std::move(bitmap);
    } else {
      torvi::TraceFormat("GraphF1F2::GraphF1F2, no bitmap %u: the vowel target is not drawn\n",
                         VowelTargetTable[static_cast<size_t>(i)].bitmapId);
    }
  }
  SetF2Range(3500, 600);
  SetF1Range(850, 200);
}

GraphF1F2::~GraphF1F2() = default;

// Ranges and point -----------------------------------------------------------------------------

BOOL GraphF1F2::SetF2Range(float upper, float lower) {
  if (!IsFrequency(upper) || !IsFrequency(lower) || upper == lower) return FALSE;
  f2Upper_ = std::max(upper, lower);
  f2Lower_ = std::min(upper, lower);
  SetHorizontalScale(kUnit, f2Upper_, f2Lower_);
  return TRUE;
}

BOOL GraphF1F2::SetF1Range(float upper, float lower) {
  if (!IsFrequency(upper) || !IsFrequency(lower) || upper == lower) return FALSE;
  f1Upper_ = std::max(upper, lower);
  f1Lower_ = std::min(upper, lower);
  SetVerticalScale(kUnit, f1Upper_, f1Lower_);
  return TRUE;
}

void GraphF1F2::GetF2Range(float* upper, float* lower) const {
  if (upper != nullptr) *upper = f2Upper_;
  if (lower != nullptr) *lower = f2Lower_;
}

void GraphF1F2::GetF1Range(float* upper, float* lower) const {
  if (upper != nullptr) *upper = f1Upper_;
  if (lower != nullptr) *lower = f1Lower_;
}

void GraphF1F2::SetPoint(float f1, float f2) {
  pointF1_ = f1;
  pointF2_ = f2;
  Invalidate(2);
}

void GraphF1F2::GetPoint(float* f1, float* f2) const {
  if (f1 != nullptr) *f1 = pointF1_;
  if (f2 != nullptr) *f2 = pointF2_;
}

bool GraphF1F2::HasTargetImage(int row) const {
  return row >= 0 && row < kVowelTargetCount && targets_[static_cast<size_t>(row)] != nullptr;
}

void GraphF1F2::Assign(const GraphF1F2* other) {
  if (other == nullptr || other == this) return;
  Graph::CopyFrom(other);
  // The plot, the font and the layer follow the area and the target just taken.
  SetRect(GetRect());
}

void GraphF1F2::AssertValid() const {
  Graph2D::AssertValid();
  ASSERT(f2Lower_ > 0 && f2Upper_ > f2Lower_);
  ASSERT(f1Lower_ > 0 && f1Upper_ > f1Lower_);
}

void GraphF1F2::Dump(std::string& out) const {
  Graph2D::Dump(out);
  char line[160];
  std::snprintf(line, sizeof line, "F1F2 { F2 %g, %g; F1 %g, %g; point %g, %g }\n", static_cast<double>(f2Upper_),
                static_cast<double>(f2Lower_), static_cast<double>(f1Upper_), static_cast<double>(f1Lower_),
                static_cast<double>(pointF1_), static_cast<double>(pointF2_));
  out += line;
}

// Mapping --------------------------------------------------------------------------------------

int GraphF1F2::PixelFromX(float f) {
  const int W = plot_.Width();
  if (!IsFrequency(f) || f > f2Upper_ || f < f2Lower_ || W <= 0) return -1;
  return W - LogOffset(f, f2Lower_, f2Upper_, W);
}

float GraphF1F2::XFromPixel(int pixel) {
  const int W = plot_.Width();
  if (W <= 0 || pixel < 0 || pixel > W) return FLT_MAX;
  return LogValue(W - pixel, f2Lower_, f2Upper_, W);
}

int GraphF1F2::PixelFromY(float f) {
  const int H = plot_.Height();
  if (!IsFrequency(f) || H <= 0) return -1;
  return LogOffset(f, f1Lower_, f1Upper_, H);
}

float GraphF1F2::YFromPixel(int pixel) {
  const int H = plot_.Height();
  if (H <= 0 || pixel < 0 || pixel > H) return FLT_MAX;
  return LogValue(pixel, f1Lower_, f1Upper_, H);
}

CRect* GraphF1F2::GetPlotRect() { return &plot_; }

// Layout and scales ----------------------------------------------------------------------------

void GraphF1F2::Layout() {
  Graph2D::Layout();  // measures the scale font when it can
  const CRect r = GetRect();
  int e = kScrollBarWidth, f = kScrollBarHeight;
  if (GetCharWidth() != 0) {
    e = 5 * GetCharWidth();
    f = GetTextHeight() * 3 / 2;
  }
  f1Strip_ = CRect(r.left, r.top, r.left + e, r.bottom);
  f2Strip_ = CRect(r.left + e, r.bottom - f, r.right, r.bottom);
  plot_ = CRect(r.left + e, r.top + f, r.right - e, r.bottom - f);
}

void GraphF1F2::DrawHorizontalScale(CDC* pDC) {
  const int L = plot_.left, T = plot_.top, W = plot_.Width(), H = plot_.Height();
  if (W <= 0 || H <= 0) return;
  ASSERT(GetScaleFont() != nullptr);
  const int th = GetTextHeight();
  CFont* oldFont = GetScaleFont() != nullptr ? pDC->SelectObject(GetScaleFont()) : nullptr;
  const UINT oldAlign = pDC->SetTextAlign(TA_CENTER | TA_TOP);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CPen dotted(PS_DOT, 1, 0);
  CPen* oldPen = pDC->SelectObject(&dotted);
  char label[16];
  for (int tick : kF2Ticks) {
    const int x = PixelFromX(static_cast<float>(tick));
    if (x < 0) continue;  // outside the F2 range
    // Dotted and ANDed: the lines darken the targets without hiding them.
    const int oldRop = pDC->SetROP2(R2_MASKPEN);
    pDC->MoveTo(L + x, T + 1);
    pDC->LineTo(L + x, plot_.bottom - 2);
    pDC->SetROP2(oldRop);
    std::snprintf(label, sizeof label, "%d", tick);
    pDC->TextOut(L + x, T + H + 1, label);
  }
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
  pDC->TextOut(plot_.right + 2, plot_.bottom - th / 2, kUnit);
  pDC->SelectObject(oldPen);
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

void GraphF1F2::DrawVerticalScale(CDC* pDC) {
  const int L = plot_.left, T = plot_.top, W = plot_.Width(), H = plot_.Height();
  if (W <= 0 || H <= 0) return;
  ASSERT(GetScaleFont() != nullptr);
  const int th = GetTextHeight();
  CFont* oldFont = GetScaleFont() != nullptr ? pDC->SelectObject(GetScaleFont()) : nullptr;
  const UINT oldAlign = pDC->SetTextAlign(TA_RIGHT | TA_TOP);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CPen dotted(PS_DOT, 1, 0);
  CPen* oldPen = pDC->SelectObject(&dotted);
  char label[16];
  for (int tick : kF1Ticks) {
    const int y = PixelFromY(static_cast<float>(tick));
    if (y < 0 || y > H) continue;  // outside the F1 range
    const int oldRop = pDC->SetROP2(R2_MASKPEN);
    pDC->MoveTo(L + 1, T + y);
    pDC->LineTo(plot_.right - 2, T + y);
    pDC->SetROP2(oldRop);
    std::snprintf(label, sizeof label, "%d", tick);
    pDC->TextOut(L - 2, T + y - th / 2, label);
  }
  pDC->SetTextAlign(TA_CENTER | TA_TOP);
  pDC->TextOut(L, T - th, kUnit);
  pDC->SelectObject(oldPen);
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

// Drawing --------------------------------------------------------------------------------------

void GraphF1F2::DrawTargets(CDC* pDC) {
  CDC source;
  if (!source.CreateCompatibleDC(pDC)) return;
  // The images are made for the screen: a printer or picture of a finer resolution gets them
  // enlarged by whole pixels, so the chart keeps its proportions on paper.
  const int dpi = pDC->GetDeviceCaps(LOGPIXELSY);
  const int scale = std::max(1, (dpi + 48) / 96);
  const int H = plot_.Height();
  for (int i = 0; i < kVowelTargetCount; ++i) {
    CBitmap* image = targets_[static_cast<size_t>(i)].get();
    if (image == nullptr) continue;
    const VowelTarget& t = VowelTargetTable[static_cast<size_t>(i)];
    const int x = PixelFromX(t.f2Mean), y = PixelFromY(t.f1Mean);
    if (x < 0 || y < 0 || y > H) continue;  // outside the ranges shown
    const CSize size = image->GetSize();
    CBitmap* old = source.SelectObject(image);
    const int w = size.cx * scale, h = size.cy * scale;
    const int left = plot_.left + x - w / 2, top = plot_.top + y - h / 2;
    if (scale == 1) {
      pDC->BitBlt(left, top, w, h, &source, 0, 0, SRCCOPY);
    } else {
      CDC large;
      CBitmap enlarged;
      if (large.CreateCompatibleDC(pDC) && enlarged.CreateCompatibleBitmap(pDC, w, h)) {
        CBitmap* oldLarge = large.SelectObject(&enlarged);
        for (int r = 0; r < size.cy; ++r)
          for (int c = 0; c < size.cx; ++c)
            large.FillSolidRect(c * scale, r * scale, scale, scale, source.GetPixel(c, r));
        pDC->BitBlt(left, top, w, h, &large, 0, 0, SRCCOPY);
        large.SelectObject(oldLarge);
      }
    }
    source.SelectObject(old);
  }
}

void GraphF1F2::DrawCross(CDC* pDC) {
  if (pointF1_ == FLT_MAX || pointF2_ == FLT_MAX) return;
  if (!IsFrequency(pointF1_) || !IsFrequency(pointF2_)) return;
  const int W = plot_.Width(), H = plot_.Height();
  if (W <= 0 || H <= 0) return;
  // Outside the F2 range the cross lies beyond the plot on its own side (a low F2 to the right),
  // as an F1 outside its range lies above or below it.
  const int cx = plot_.left + W - LogOffset(pointF2_, f2Lower_, f2Upper_, W);
  const int cy = plot_.top + PixelFromY(pointF1_);
  const int armX = std::max(GetCharWidth(), 3), armY = std::max(GetTextHeight(), 6);
  // Held within the graph's area: a printer or picture has no buffer edge to cut it.
  const CRect area = GetRect();
  int from = cx - armX, to = cx + armX + 1;
  if (cy >= area.top && cy < area.bottom && Within(from, to, area.left, area.right)) {
    pDC->MoveTo(from, cy);
    pDC->LineTo(to, cy);
  }
  from = cy - armY;
  to = cy + armY + 1;
  if (cx >= area.left && cx < area.right && Within(from, to, area.top, area.bottom)) {
    pDC->MoveTo(cx, from);
    pDC->LineTo(cx, to);
  }
}

void GraphF1F2::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  if (layerMode_ == 2) {
    Graph2D::Draw(pDC);
    return;
  }
  Graph::Draw(pDC);
  if (layerMode_ == 1) {
    DrawTargets(pDC);
    ComposeScaleLayer(pDC);
    DrawCross(pDC);
    return;
  }
  // Printers and pictures: everything directly.
  CPen frame(PS_SOLID, 1, 0);
  CPen* oldPen = pDC->SelectObject(&frame);
  CGdiObject* oldBrush = pDC->SelectStockObject(WHITE_BRUSH);
  pDC->Rectangle(plot_);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  DrawTargets(pDC);
  DrawHorizontalScale(pDC);
  DrawVerticalScale(pDC);
  DrawCross(pDC);
}
