/*
 * Draws a plot with its two scales, and lets markers and one selection band be moved over it with
 * the mouse. SetRect measures the font, lays out the strips and plot and chooses the tick steps; a
 * later scale change only marks the steps dirty for the next Draw. Paint renders frame and scales
 * into a bitmap when needed, then runs the base paint in a mode where Draw ANDs that bitmap over
 * the picture and adds markers and selection. Markers, unit names and the selection live in one
 * registry shared by all graphs, which exists from first use until the last graph is unregistered.
 */
#include "Graph2D.h"

#include <climits>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "DebugAssert.h"
#include "GraphMarker.h"

using torvi::graph::kUnsetHigh;
using torvi::graph::kUnsetLow;

namespace {
// Made on demand by GetGraph2DRegistry and deleted by Unregister with the last graph, so code that
// must not create it tests for null first.
Graph2DRegistry* g_registry = nullptr;
// Counts up for the life of the process, even when the registry is deleted and made again. It
// starts at 1, so no constructed graph keeps the member's initial serial of 0.
unsigned long long g_nextSerial = 1;

void Ordered(float a, float b, float& lo, float& hi) {
  lo = a < b ? a : b;
  hi = a < b ? b : a;
}

// Which labels of a column to write, given their tops in order along the axis: none may cover
// the one written before it. The first and the last are kept before their neighbours, since the
// ends of a short axis, pushed inside the plot, would otherwise sit on the labels next to them.
std::vector<bool> SpacedLabels(const std::vector<int>& tops, int height) {
  std::vector<bool> shown(tops.size(), false);
  if (tops.empty()) return shown;
  std::size_t last = 0;
  shown[0] = true;
  for (std::size_t i = 1; i < tops.size(); ++i) {
    if (std::abs(tops[i] - tops[last]) < height) continue;
    shown[i] = true;
    last = i;
  }
  const std::size_t end = tops.size() - 1;
  // With height 12, tops 100, 90, 80, 76 first show 100 and 80. The end at 76 is too close to 80,
  // so 80 gives way and 100 and 76 remain. When the first label is the only one shown it is not
  // given up, and the end stays hidden.
  if (!shown[end] && last != 0) {
    shown[last] = false;
    shown[end] = true;
  }
  return shown;
}
}  // namespace

// Construction ---------------------------------------------------------------------------------

void Graph2D::InitMembers() {
  // The range members have no initial value in the class, so each constructor must come through
  // here before anything reads them. An unset limit leaves that side open.
  x0_ = xLimit0_ = y0_ = yLimit0_ = yDefault0_ = kUnsetLow;
  x1_ = xLimit1_ = y1_ = yLimit1_ = yDefault1_ = kUnsetHigh;
  serial_ = g_nextSerial++;
}

Graph2D::Graph2D() {
  InitMembers();
  Register(this);
}

Graph2D::Graph2D(const Graph2D& other) : Graph(other) {
  InitMembers();
  // Assign leaves the serial alone, so the copy keeps the new one from InitMembers and is
  // registered as a graph in its own right.
  Assign(&other);
  Register(this);
}

Graph2D::~Graph2D() {
  font_.reset();
  DropLayer();
  // Done last, since removing the last graph also deletes the remaining markers and the registry.
  Unregister(this);
}

// Scales ---------------------------------------------------------------------------------------

void Graph2D::SetHorizontalScale(const char* unit, float x0, float x1) {
  ASSERT(unit != nullptr);
  if (unit == nullptr) unit = "";
  xUnit_ = unit;
  // Equal names get equal ids, so units can be compared by number instead of by text.
  xUnitId_ = GetUnitId(unit);
  Ordered(x0, x1, x0_, x1_);
  stepsDirty_ = TRUE;
  Invalidate(1);
}

void Graph2D::SetHorizontalLimits(float a, float b) { Ordered(a, b, xLimit0_, xLimit1_); }
void Graph2D::SetVerticalLimits(float a, float b) { Ordered(a, b, yLimit0_, yLimit1_); }
void Graph2D::SetVerticalDefault(float a, float b) { Ordered(a, b, yDefault0_, yDefault1_); }

void Graph2D::SetVerticalScale(const char* unit, float y0, float y1) {
  ASSERT(unit != nullptr);
  if (unit == nullptr) unit = "";
  yUnit_ = unit;
  yUnitId_ = GetUnitId(unit);
  if (y0 > y1) std::swap(y0, y1);
  auto clamp = [this](float v) { return v < yLimit0_ ? yLimit0_ : (v > yLimit1_ ? yLimit1_ : v); };
  // An end left at its unset value takes the default; a given end is clamped to the limits. With
  // limits 0 to 100, a request of 150 to 250 becomes 100 to 100, which the equal case below widens
  // to 0 to 100.
  y0 = y0 > kUnsetLow ? clamp(y0) : yDefault0_;
  y1 = y1 < kUnsetHigh ? clamp(y1) : yDefault1_;
  // The ends can cross here although they were swapped above, because one may come from the
  // default and the other from the caller.
  if (y0 > y1) {
    y0 = yLimit0_;
    y1 = yLimit1_;
  } else if (y0 == y1) {
    // With a side open there is no finite limit range to fall back on, so 0 to 1 stands in. A
    // range of no width would leave the conversions and tick steps nothing to divide.
    if (yLimit0_ == kUnsetLow || yLimit1_ == kUnsetHigh) {
      y0 = 0;
      y1 = 1;
    } else {
      y0 = yLimit0_;
      y1 = yLimit1_;
    }
  }
  y0_ = y0;
  y1_ = y1;
  stepsDirty_ = TRUE;
  Invalidate(1);
}

const char* Graph2D::GetHorizontalScale(int& unitId, float& x0, float& x1) const {
  unitId = xUnitId_;
  x0 = x0_;
  x1 = x1_;
  return xUnit_.c_str();
}

const char* Graph2D::GetVerticalScale(int& unitId, float& y0, float& y1) const {
  unitId = yUnitId_;
  y0 = y0_;
  y1 = y1_;
  return yUnit_.c_str();
}

void Graph2D::GetHorizontalLimits(float& a, float& b) const { a = xLimit0_; b = xLimit1_; }
void Graph2D::GetVerticalLimits(float& a, float& b) const { a = yLimit0_; b = yLimit1_; }
void Graph2D::GetVerticalDefault(float& a, float& b) const { a = yDefault0_; b = yDefault1_; }

void Graph2D::SetName(const char* name) {
  ASSERT(name != nullptr);
  name_ = name != nullptr ? name : "";
}

void Graph2D::SetScaleColor(COLORREF color) {
  scaleColor_ = color;
  Invalidate(2);
}

void Graph2D::Assign(const Graph2D* other) {
  if (other == nullptr || other == this) return;
  Graph::CopyFrom(other);
  xUnit_ = other->xUnit_;
  xUnitId_ = other->xUnitId_;
  yUnit_ = other->yUnit_;
  yUnitId_ = other->yUnitId_;
  x0_ = other->x0_;
  x1_ = other->x1_;
  y0_ = other->y0_;
  y1_ = other->y1_;
  name_ = other->name_;
  fontSize_ = other->fontSize_;
  fontFace_ = other->fontFace_;
  scaleFlags_ = other->scaleFlags_;
  // Rectangles, font, text sizes and scale layer depend on this graph's own place and device
  // context, so they are discarded rather than copied. The rectangles stay empty until Layout runs
  // again.
  plot_.SetRectEmpty();
  vStrip_.SetRectEmpty();
  hStrip_.SetRectEmpty();
  topStrip_.SetRectEmpty();
  font_.reset();
  textHeight_ = charWidth_ = 0;
  stepsDirty_ = TRUE;
  DropLayer();
}

void Graph2D::AssertValid() const {
  // Holds only once both scales have been set, because InitMembers leaves the ranges at their
  // unset values.
  Graph::AssertValid();
  ASSERT(x0_ > kUnsetLow && x1_ < kUnsetHigh);
  ASSERT(y0_ > kUnsetLow && y1_ < kUnsetHigh);
}

void Graph2D::Dump(std::string& out) const {
  Graph::Dump(out);
  char line[200];
  std::snprintf(line, sizeof line, "Horizontal scale { %s, %g, %g }\n", xUnit_.c_str(), x0_, x1_);
  out += line;
  std::snprintf(line, sizeof line, "Vertical scale { %s, %g, %g }\n", yUnit_.c_str(), y0_, y1_);
  out += line;
}

// Conversions ----------------------------------------------------------------------------------

float Graph2D::XFromPixel(int pixel) { return torvi::graph::ValueFromPixelX(pixel, x0_, x1_, plot_.Width()); }
float Graph2D::YFromPixel(int pixel) { return torvi::graph::ValueFromPixelY(pixel, y0_, y1_, plot_.Height()); }
int Graph2D::PixelFromX(float x) { return torvi::graph::PixelFromValueX(x, x0_, x1_, plot_.Width()); }
int Graph2D::PixelFromY(float y) { return torvi::graph::PixelFromValueY(y, y0_, y1_, plot_.Height()); }

int Graph2D::PixelFromYClipped(float y) {
  // A value under the range is held at the plot's bottom edge, since pixel rows grow downwards.
  // Values above the range are passed on unchanged.
  if (y < y0_) return plot_.Height();
  return PixelFromY(y);
}

CRect* Graph2D::GetPlotRect() { return &plot_; }

// Layout and steps -----------------------------------------------------------------------------

void Graph2D::MeasureText() {
  CDC* dc = GetDC();
  // Without a device context the sizes stay 0, which the callers take as not measured and replace
  // with fixed fallbacks.
  if (dc == nullptr) return;
  if (!font_) {
    font_ = std::make_unique<CFont>();
    // The height is given in tenths of a point, so size 8 is passed as 80.
    font_->CreatePointFont(fontSize_ * 10, fontFace_.c_str(), dc);
  }
  CFont* old = dc->SelectObject(font_.get());
  const CSize size = dc->GetTextExtent("j\xC9");
  dc->SelectObject(old);
  ReleaseDC(dc);
  textHeight_ = size.cy;
  // The measured text has two characters, so half its width stands for one.
  charWidth_ = size.cx / 2;
}

void Graph2D::Layout() {
  const CRect r = GetRect();
  // Called for its side effect of measuring the text. The step it finds still rests on the old
  // strip width, which is why SetRect computes the steps again after the layout.
  if (charWidth_ == 0) ComputeHorizontalStep();
  int e, f;
  if (charWidth_ != 0) {
    e = 5 * charWidth_;
    f = textHeight_;
  } else {
    e = kScrollBarWidth;
    f = kScrollBarHeight;
  }
  vStrip_ = CRect(r.left, r.top, r.left + e, r.bottom);
  topStrip_ = CRect(r.left + e, r.top, r.right, r.top + f + 1);
  hStrip_ = CRect(r.left + e, r.bottom - f, r.right, r.bottom);
  // The same margin is kept on the right, where the horizontal unit is written. An area of 400 by
  // 300 at the origin, with characters 7 wide and 14 high, gives margins of 35 and 14 and a plot
  // from (35, 15) to (365, 286).
  plot_ = CRect(r.left + e, r.top + f + 1, r.right - e, r.bottom - f);
}

void Graph2D::ComputeVerticalStep() {
  if (textHeight_ == 0) MeasureText();
  const int label = textHeight_ != 0 ? textHeight_ : 12;
  yStep_ = torvi::graph::ChooseTickStep(y1_ - y0_, plot_.Height(), label);
}

void Graph2D::ComputeHorizontalStep() {
  if (charWidth_ == 0) MeasureText();
  // Room for six characters per label, or 40 pixels when no font could be measured.
  const int label = charWidth_ != 0 ? 6 * charWidth_ : 40;
  xStep_ = torvi::graph::ChooseTickStep(x1_ - x0_, hStrip_.Width(), label);
}

void Graph2D::SetRect(const CRect& rect) {
  Graph::SetRect(rect);
  // The order matters: dropping the font forces a new measurement, the layout needs its sizes, and
  // the steps need the widths and heights that the layout sets.
  font_.reset();
  textHeight_ = charWidth_ = 0;
  Layout();
  ComputeHorizontalStep();
  ComputeVerticalStep();
  stepsDirty_ = FALSE;
  // The scale layer is made at the next paint, once the graph has its final place: a window
  // being laid out moves its graphs many times before it is shown.
  if (layerBitmap_ && layerBitmap_->GetSize() != CSize(rect.Width(), rect.Height())) DropLayer();
}

// Scale drawing --------------------------------------------------------------------------------

void Graph2D::DrawScaleMark(CDC* pDC, bool zero, const Segment& zeroLine, const Segment& grid, const Segment& tick) {
  // One line is drawn per tick. Zero comes before the grid, but without the zero-line flag it is
  // treated like any other tick.
  if (zero && (scaleFlags_ & kScaleZeroLine) != 0) {
    pDC->MoveTo(zeroLine.from);
    pDC->LineTo(zeroLine.to);
  } else if ((scaleFlags_ & kScaleGrid) != 0) {
    // Dotted and ANDed, so the grid darkens what lies under it without hiding it.
    CPen dotted(PS_DOT, 1, 0);
    CPen* oldPen = pDC->SelectObject(&dotted);
    const int oldRop = pDC->SetROP2(R2_MASKPEN);
    pDC->MoveTo(grid.from);
    pDC->LineTo(grid.to);
    pDC->SetROP2(oldRop);
    // The dotted pen must leave the context before it goes out of scope, as GDI cannot properly
    // delete an object that is still selected.
    pDC->SelectObject(oldPen);
  } else {
    pDC->MoveTo(tick.from);
    pDC->LineTo(tick.to);
  }
}

void Graph2D::DrawVerticalScale(CDC* pDC) {
  if (scaleFlags_ == 0) return;
  ASSERT(font_ != nullptr);
  const int L = plot_.left, T = plot_.top, H1 = plot_.Height() - 1, W1 = plot_.Width() - 1;
  CFont* oldFont = font_ ? pDC->SelectObject(font_.get()) : nullptr;
  const UINT oldAlign = pDC->GetTextAlign();
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const std::vector<torvi::graph::ScaleTick> ticks = torvi::graph::ScaleTicks(y0_, y1_, yStep_, H1, true);
  // Each label centred on its tick, but kept within the plot's height: the unit is written just
  // above the plot and the horizontal labels just below it.
  std::vector<int> tops;
  // With the plot top at 15, H1 at 270 and text 14 high, the tick at offset 270 would put its
  // label at 278; it is held at 272 so that it ends at the plot's bottom, 286. The tick at offset
  // 0 moves from 8 to 15.
  for (const auto& tick : ticks)
    tops.push_back(std::max(T, std::min(T + tick.offset - textHeight_ / 2, T + H1 + 1 - textHeight_)));
  const std::vector<bool> shown = SpacedLabels(tops, textHeight_);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const int y = T + ticks[i].offset;
    DrawScaleMark(pDC, ticks[i].zero, {CPoint(L + 1, y), CPoint(L + W1 - 1, y)},
                  {CPoint(L + 1, y), CPoint(L + W1 - 1, y)}, {CPoint(L, y), CPoint(L + 5, y)});
    // The mark above is drawn even when the label is left out, so ticks and grid stay evenly
    // spaced.
    if (!shown[i]) continue;
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->TextOut(L - 2, tops[i], ticks[i].label);
  }
  if (!yUnit_.empty()) {
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    pDC->TextOut(L, T - textHeight_, yUnit_);
  }
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

void Graph2D::DrawHorizontalScale(CDC* pDC) {
  if (scaleFlags_ == 0) return;
  ASSERT(font_ != nullptr);
  const int L = plot_.left, T = plot_.top, H1 = plot_.Height() - 1, W1 = plot_.Width() - 1;
  CFont* oldFont = font_ ? pDC->SelectObject(font_.get()) : nullptr;
  const UINT oldAlign = pDC->GetTextAlign();
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  int labelsEnd = INT_MIN;  // right edge of the rightmost tick label
  for (const auto& tick : torvi::graph::ScaleTicks(x0_, x1_, xStep_, W1, false)) {
    const int x = L + tick.offset;
    DrawScaleMark(pDC, tick.zero, {CPoint(x, T), CPoint(x, T + H1)}, {CPoint(x, T + 1), CPoint(x, T + H1 - 1)},
                  {CPoint(x, T + H1 - 5), CPoint(x, T + H1)});
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    pDC->TextOut(x, T + H1 + 2, tick.label);
    const int half = pDC->GetTextExtent(tick.label).cx / 2;
    labelsEnd = std::max(labelsEnd, x + half + 1);
  }
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
  if (!xUnit_.empty()) {
    // Beside the axis' end; lifted above the labels when the last one reaches under it.
    const int x = L + W1 + 2;
    int y = T + H1 - textHeight_ / 2;
    // Tick labels start at T + H1 + 2. With text 14 high the unit would span T + H1 - 7 to T + H1
    // + 7 and run into them; lifted, it ends at T + H1 + 1.
    if (labelsEnd > x && y + textHeight_ > T + H1 + 2) y = T + H1 + 1 - textHeight_;
    pDC->TextOut(x, y, xUnit_);
  }
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

// Drawing --------------------------------------------------------------------------------------

void Graph2D::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  // Steps are brought up to date before any mode branches, so a scale changed since the last
  // layout gets ticks that fit its new range.
  if (stepsDirty_) {
    ComputeHorizontalStep();
    ComputeVerticalStep();
    stepsDirty_ = FALSE;
  }
  if (layerMode_ == 1) {
    // The type is compared so that the base drawing runs from here only for graphs that report 20;
    // a subclass with a type of its own does not get it from this method.
    if (GetType() == 20) Graph::Draw(pDC);
    ComposeScaleLayer(pDC);
    DrawMarkers(pDC);
    DrawSelection(pDC);
    return;
  }
  if (layerMode_ == 0 && GetType() == 20) Graph::Draw(pDC);
  // kBlackScale has the top bit set, so it reads as negative when signed and selects black.
  CPen pen(PS_SOLID, 1, static_cast<std::int32_t>(scaleColor_) < 0 ? 0 : scaleColor_);
  CPen* oldPen = pDC->SelectObject(&pen);
  // Rectangle fills as well as outlines. Drawn directly, the hollow brush keeps the data already
  // there; in the layer the fill is white, which a later AND leaves without effect.
  CGdiObject* oldBrush = pDC->SelectStockObject(layerMode_ == 2 ? WHITE_BRUSH : HOLLOW_BRUSH);
  pDC->Rectangle(plot_);
  DrawHorizontalScale(pDC);
  DrawVerticalScale(pDC);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  // Markers and selection stay out of the layer, so they can move without it being rendered again.
  if (layerMode_ == 0) {
    DrawMarkers(pDC);
    DrawSelection(pDC);
  }
}

bool Graph2D::MakeLayer(Graph* graph, int width, int height, std::unique_ptr<CDC>& dc,
                        std::unique_ptr<CBitmap>& bitmap) {
  // The bitmap is selected only while it is cleared. Layers are kept with their bitmap deselected,
  // so it can be replaced or deleted at any time between uses.
  if (dc && bitmap && width > 0 && height > 0 && bitmap->GetSize() == CSize(width, height)) {
    CBitmap* displaced = dc->SelectObject(bitmap.get());
    dc->PatBlt(0, 0, width, height, WHITENESS);
    dc->SelectObject(displaced);
    return true;
  }
  CDC* windowDC = graph->GetDC();
  ASSERT(windowDC != nullptr);
  bitmap.reset();
  dc.reset();
  if (windowDC == nullptr) return false;
  dc = std::make_unique<CDC>();
  dc->CreateCompatibleDC(windowDC);
  bitmap = std::make_unique<CBitmap>();
  const bool made = width > 0 && height > 0 && bitmap->CreateCompatibleBitmap(windowDC, width, height);
  graph->ReleaseDC(windowDC);
  // On failure both pointers end up null, so callers can test the context alone to know that the
  // bitmap is there too.
  if (!made) {
    bitmap.reset();
    dc.reset();
  }
  return made;
}

CDC* Graph2D::CreateLayer() {
  const CRect r = GetRect();
  MakeLayer(this, r.Width(), r.Height(), layerDC_, layerBitmap_);
  return layerDC_.get();
}

void Graph2D::ComposeScaleLayer(CDC* pDC) {
  if (!layerDC_) CreateLayer();
  // If the layer could not be made, CopyLayer gets null pointers and draws nothing.
  CopyLayer(pDC, layerDC_.get(), layerBitmap_.get(), GetRect(), SRCAND);
}

void Graph2D::DropLayer() {
  layerBitmap_.reset();
  layerDC_.reset();
}

void Graph2D::RenderLayer(CDC* layerDC, CBitmap* bitmap, const CRect& where,
                          const std::function<void(CDC*)>& draw) {
  CBitmap* displaced = layerDC->SelectObject(bitmap);
  // White is filled before the origin moves, while (0, 0) is still the bitmap's corner. After the
  // shift, a point at where's top-left lands on that corner, so drawing code can use its usual
  // layout coordinates.
  layerDC->PatBlt(0, 0, where.Width(), where.Height(), WHITENESS);
  const CPoint origin = layerDC->SetViewportOrg(-where.left, -where.top);
  draw(layerDC);
  layerDC->SelectObject(displaced);
  layerDC->SetViewportOrg(origin);
}

void Graph2D::PlotCache::Make(Graph* graph, const CRect& plot) {
  ASSERT(!plot.IsRectEmpty());
  MakeLayer(graph, plot.Width(), plot.Height(), dc_, bitmap_);
}

void Graph2D::PlotCache::Drop() {
  bitmap_.reset();
  dc_.reset();
}

void Graph2D::PlotCache::Fit(const CRect& plot) {
  if (bitmap_ && bitmap_->GetSize() != CSize(plot.Width(), plot.Height())) Drop();
}

void Graph2D::PlotCache::Paint(Graph* graph, const CRect& plot, const std::function<void(CDC*)>& drawData,
                               const std::function<void()>& paint) {
  mode_ = 1;
  // The picture is rendered first, with the mode at 2 only while drawData runs, so a Draw that
  // checks Mode can leave out everything but the data. The mode is then set back to 1 for
  // composing, and to 0 at the end so that later direct draws are complete.
  if (!bitmap_ || (graph->GetFlags() & kRedrawAll) != 0) {
    Make(graph, plot);
    if (dc_ != nullptr) {
      RenderLayer(dc_.get(), bitmap_.get(), plot, [&](CDC* dc) {
        mode_ = 2;
        drawData(dc);
        mode_ = 0;
      });
    }
  }
  mode_ = 1;
  paint();
  mode_ = 0;
}

void Graph2D::PlotCache::CopyTo(CDC* pDC, const CRect& plot) const {
  // SRCCOPY overwrites what lies underneath, so the picture has to go down before the scale layer
  // is ANDed over it and before the markers.
  CopyLayer(pDC, dc_.get(), bitmap_.get(), plot, SRCCOPY);
}

void Graph2D::CopyLayer(CDC* pDC, CDC* layerDC, CBitmap* bitmap, const CRect& where, DWORD rop) {
  if (layerDC == nullptr || bitmap == nullptr) return;
  CBitmap* old = layerDC->SelectObject(bitmap);
  pDC->BitBlt(where.left, where.top, where.Width(), where.Height(), layerDC, 0, 0, rop);
  layerDC->SelectObject(old);
}

void Graph2D::RenderLayer() {
  RenderLayer(layerDC_.get(), layerBitmap_.get(), GetRect(), [this](CDC* dc) {
    layerMode_ = 2;
    // The qualified call bypasses overrides, which keeps a subclass's data out of the scale layer.
    // It also recomputes dirty steps and clears their flag.
    Graph2D::Draw(dc);
    layerMode_ = 0;
  });
}

void Graph2D::Paint(CDC* pDC) {
  if (!layerDC_) CreateLayer();
  // Rendered before the base paint, because the compose mode set below only copies the layer.
  // Dirty steps count as a reason as well, since the ticks in the bitmap would belong to the old
  // scale.
  if (layerDC_ && ((GetFlags() & kRedrawAll) != 0 || stepsDirty_)) RenderLayer();
  layerMode_ = 1;
  Graph::Paint(pDC);
  layerMode_ = 0;
}

void Graph2D::DrawMarkers(CDC* pDC) {
  if (g_registry == nullptr) return;
  for (int pass = 0; pass < 2; ++pass) {
    // By index: drawing never adds or removes markers, but stay safe if it does.
    for (size_t i = 0; g_registry != nullptr && i < g_registry->markers.size(); ++i) {
      GraphMarker* m = g_registry->markers[i];
      // The first pass draws the unselected markers and the second the selected ones, which
      // therefore lie on top.
      if ((m->IsSelected() != 0) == (pass == 1)) m->Draw(this, pDC);
    }
  }
}

void Graph2D::DrawSelection(CDC* pDC) {
  if (g_registry == nullptr || g_registry->selectionOwner != this) return;
  float a, b;
  Ordered(g_registry->selectionStart, g_registry->selectionEnd, a, b);
  // The band is cut to the visible range. With a scale of 0 to 10, a selection of 12 to 15 becomes
  // 12 to 10, and the crossed ends show that nothing of it is visible.
  if (a < x0_) a = x0_;
  if (b > x1_) b = x1_;
  if (a > b) return;
  const int pa = PixelFromX(a), pb = PixelFromX(b);
  CGdiObject* oldBrush = pDC->SelectStockObject(BLACK_BRUSH);
  // Black combined with this mode inverts the pixels beneath, so the curves stay readable inside
  // the band.
  const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
  pDC->Rectangle(plot_.left + pa, plot_.top + 2, plot_.left + pb, plot_.bottom - 2);
  pDC->SetROP2(oldRop);
  pDC->SelectObject(oldBrush);
}

// Idle and mouse -------------------------------------------------------------------------------

BOOL Graph2D::OnIdle() {
  Graph::OnIdle();
  // Picks up changes that were recorded without a repaint, as RegisterMarker does. UpdateMarkers
  // clears the record, so the first graph to idle handles it for all of them.
  if (g_registry != nullptr && g_registry->changedMarker != nullptr) {
    UpdateMarkers();
    return 1;
  }
  return 0;
}

BOOL Graph2D::OnMouseMove(UINT flags, CPoint point) {
  Graph::OnMouseMove(flags, point);
  if ((flags & MK_LBUTTON) == 0 || g_registry == nullptr) return 0;
  // Extending the band needs Shift or Control held during the move as well, and works only in the
  // graph that owns the selection.
  if ((flags & (MK_SHIFT | MK_CONTROL)) != 0 && g_registry->selectionOwner == this && plot_.PtInRect(point)) {
    g_registry->selectionEnd = XFromPixel(point.x - plot_.left);
    Invalidate(2);
  }
  GraphMarker* m = g_registry->draggedMarker;
  // The marker stops following while the pointer is outside the plot, and resumes when it returns
  // with the button still down.
  if (m != nullptr && m->MatchesGraph(this) && plot_.PtInRect(point)) {
    m->SetXY(XFromPixel(point.x - plot_.left), YFromPixel(point.y - plot_.top));
    return 1;
  }
  return 0;
}

BOOL Graph2D::OnLButtonDown(UINT flags, CPoint point) {
  Graph2DRegistry* reg = GetGraph2DRegistry();
  // Read before the base class handles the press, so the pointer is checked with
  // Graph::IsRegistered before it is used below.
  Graph2D* o = reg->selectionOwner;
  Graph::OnLButtonDown(flags, point);
  // A drag ends here, at the next press, and not on release: OnLButtonUp only forwards. Until then
  // the marker stays selected, and moves without the left button do not shift it.
  if (reg->draggedMarker != nullptr) {
    GraphMarker* dragged = reg->draggedMarker;
    reg->draggedMarker = nullptr;
    dragged->SetSelected(0);
  }
  BOOL result = 0;
  const bool inPlot = plot_.PtInRect(point) != 0;
  // A plain press removes the band. With Shift or Control, a press in the owner moves the band's
  // end, while a press in another graph takes the band from the old owner and, if selectable,
  // starts an empty one at the pointer.
  if ((flags & (MK_SHIFT | MK_CONTROL)) == 0) {
    if (o != nullptr && Graph::IsRegistered(o)) {
      o->Invalidate(2);
      reg->selectionOwner = nullptr;
    }
  } else if (o == this) {
    if (selectable_ && inPlot) {
      reg->selectionEnd = XFromPixel(point.x - plot_.left);
      Invalidate(2);
      result = 1;
    }
  } else {
    if (o != nullptr && Graph::IsRegistered(o)) {
      o->Invalidate(2);
      reg->selectionOwner = nullptr;
    }
    if (selectable_ && inPlot) {
      reg->selectionOwner = this;
      reg->selectionStart = reg->selectionEnd = XFromPixel(point.x - plot_.left);
      Invalidate(2);
      result = 1;
    }
  }
  if (inPlot) {
    const float x = XFromPixel(point.x - plot_.left), y = YFromPixel(point.y - plot_.top);
    // The first hit in registration order wins when markers overlap.
    for (GraphMarker* m : reg->markers) {
      if (m->HitTest(this, x, y)) {
        reg->draggedMarker = m;
        m->SetSelected(1);
        // Only a press on a marker is taken: others pan, zoom or set a read-out.
        return 1;
      }
    }
  }
  return result;
}

BOOL Graph2D::OnLButtonUp(UINT flags, CPoint point) { return Graph::OnLButtonUp(flags, point); }

// Selection ------------------------------------------------------------------------------------

void Graph2D::DisableSelection() {
  selectable_ = FALSE;
  if (g_registry != nullptr && g_registry->selectionOwner == this) ClearSelection();
}

void Graph2D::ClearSelection() {
  if (g_registry == nullptr || g_registry->selectionOwner == nullptr) return;
  // Invalidated before the owner is forgotten, since afterwards nothing tells which graph still
  // shows the band.
  g_registry->selectionOwner->Invalidate(2);
  g_registry->selectionOwner = nullptr;
}

Graph2D* Graph2D::GetSelection(float& start, float& end) {
  if (g_registry == nullptr || g_registry->selectionOwner == nullptr) return nullptr;
  // The stored ends follow the drag and may run backwards; callers get them in increasing order.
  // Without a selection both outputs are left untouched.
  Ordered(g_registry->selectionStart, g_registry->selectionEnd, start, end);
  return g_registry->selectionOwner;
}

// Markers --------------------------------------------------------------------------------------

void Graph2D::RegisterMarker(GraphMarker* marker) {
  Graph2DRegistry* reg = GetGraph2DRegistry();
  reg->markers.push_back(marker);
  // Only recorded here; the repaint follows from OnIdle or the next UpdateMarkers. Markers still
  // registered when the last graph goes are deleted by Unregister, so they must have been
  // allocated with new.
  reg->changedMarker = marker;
}

BOOL Graph2D::IsMarkerRegistered(const GraphMarker* marker) {
  if (g_registry == nullptr || marker == nullptr) return 0;
  // Compares addresses without following the pointer, so it can be asked about a marker that may
  // already be gone.
  return std::find(g_registry->markers.begin(), g_registry->markers.end(), marker) != g_registry->markers.end();
}

BOOL Graph2D::IsMarkerAlive(const GraphMarker* marker, unsigned long long serial) {
  // The serial is read only once the pointer is known to name a live marker.
  return IsMarkerRegistered(marker) && marker->GetSerial() == serial;
}

void Graph2D::UnregisterMarker(GraphMarker* marker) {
  if (g_registry == nullptr) return;
  for (Graph2D* g : g_registry->graphs) g->Invalidate(2);
  auto& list = g_registry->markers;
  auto it = std::find(list.begin(), list.end(), marker);
  ASSERT(it != list.end());
  if (it != list.end()) list.erase(it);
  // Both pointers are cleared with the list entry, otherwise the next mouse move or idle call
  // would use a deleted marker.
  if (g_registry->draggedMarker == marker) g_registry->draggedMarker = nullptr;
  if (g_registry->changedMarker == marker) g_registry->changedMarker = nullptr;
}

int Graph2D::GetMarkerCount() { return g_registry != nullptr ? static_cast<int>(g_registry->markers.size()) : 0; }

GraphMarker* Graph2D::GetMarker(int index) {
  ASSERT(index >= 0 && index < GetMarkerCount());
  if (index < 0 || index >= GetMarkerCount()) return nullptr;
  return g_registry->markers[static_cast<size_t>(index)];
}

int Graph2D::NewMarkerId() { return GetGraph2DRegistry()->nextMarkerId++; }

GraphMarker* Graph2D::GetDraggedMarker() { return g_registry != nullptr ? g_registry->draggedMarker : nullptr; }

void Graph2D::MarkerChanged(GraphMarker* marker) {
  GetGraph2DRegistry()->changedMarker = marker;
  UpdateMarkers();
}

void Graph2D::UpdateMarkers() {
  if (g_registry == nullptr) return;
  GraphMarker* m = g_registry->changedMarker;
  for (Graph2D* g : g_registry->graphs) {
    if (m != nullptr) {
      if (m->IsVisibleOn(g)) g->Invalidate(2);
      // The graph that showed the marker before the change is repainted too, or its old image
      // would stay there.
      if (m->WasVisibleOn(g)) g->Invalidate(2);
    } else {
      for (GraphMarker* each : g_registry->markers)
        if (each->IsVisibleOn(g)) g->Invalidate(2);
    }
  }
  g_registry->changedMarker = nullptr;
}

// Registry -------------------------------------------------------------------------------------

Graph2DRegistry* Graph2D::GetGraph2DRegistry() {
  if (g_registry == nullptr) g_registry = new Graph2DRegistry;
  return g_registry;
}

// Unlike GetGraph2DRegistry, this never creates the registry and may return null.
Graph2DRegistry* Graph2D::FindGraph2DRegistry() { return g_registry; }

void Graph2D::Register(Graph2D* graph) { GetGraph2DRegistry()->graphs.push_back(graph); }

void Graph2D::Unregister(Graph2D* graph) {
  ASSERT(g_registry != nullptr && !g_registry->graphs.empty());
  if (g_registry == nullptr) return;
  // The selection goes with its owner, so selectionOwner does not outlive the graph it points to.
  if (g_registry->selectionOwner == graph) g_registry->selectionOwner = nullptr;
  auto& list = g_registry->graphs;
  auto it = std::find(list.begin(), list.end(), graph);
  if (it == list.end()) {
    ASSERT(!"unregistering a two-dimensional graph that is not registered");
    return;
  }
  list.erase(it);
  if (list.empty()) {
    // Each marker removes itself from the list as it dies.
    while (!g_registry->markers.empty()) delete g_registry->markers.front();
    // Deleted after the markers, because UnregisterMarker works through g_registry while they are
    // removed.
    delete g_registry;
    g_registry = nullptr;
  }
}

BOOL Graph2D::IsGraph2DAlive(const Graph2D* graph, unsigned long long serial) {
  if (g_registry == nullptr || graph == nullptr) return 0;
  for (Graph2D* g : g_registry->graphs)
    if (g == graph) return g->serial_ == serial;
  return 0;
}

int Graph2D::GetUnitId(const char* name) {
  Graph2DRegistry* reg = GetGraph2DRegistry();
  if (name == nullptr) name = "";
  // The id is the name's index. Names are only ever appended here, so an id keeps its meaning as
  // long as the registry lives. A null name shares the id of the empty one.
  for (size_t i = 0; i < reg->unitNames.size(); ++i)
    if (reg->unitNames[i] == name) return static_cast<int>(i);
  reg->unitNames.emplace_back(name);
  return static_cast<int>(reg->unitNames.size() - 1);
}

const char* Graph2D::GetUnitName(int id) {
  if (g_registry == nullptr || id < 0 || id >= static_cast<int>(g_registry->unitNames.size())) return nullptr;
  return g_registry->unitNames[static_cast<size_t>(id)].c_str();
}
