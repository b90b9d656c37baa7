/*
 * Draws one signal over a time window and lets two thumbs change that window. AttachSignal takes
 * ranges, unit and style from the signal, and DrawSignal then picks a point builder by the number
 * of samples per pixel column. Thumbs and window feed each other: a drag moves a thumb,
 * ApplyScrollBars turns its position into a window, and SetTimeWindow calls UpdateScrollBars to
 * place the thumb that is not being dragged. The layer mode decides whether Draw paints samples
 * directly or copies the kept bitmap. Times are in milliseconds.
 */
#include "GraphSignal.h"

#include <cmath>

#include "DebugAssert.h"

using torvi::graph::kUnsetHigh;
using torvi::graph::kUnsetLow;

namespace {
constexpr int kThumb = 12;
}

// Only forgets the signal pointer and does not delete it, so a graph that already holds a signal
// must go through FreeSignal first, as SetSignal does.
void GraphSignal::InitMembers() {
  signal_ = nullptr;
  signalLayer_.Drop();
  drawMode_ = 0;
  pen_.reset();
  penColor_ = 0;
  points_.clear();
  drawStart_ = kUnsetLow;
  drawEnd_ = kUnsetHigh;
  scrollThumb_.SetRectEmpty();
  zoomThumb_.SetRectEmpty();
  dragState_ = 0;
  envelope_.Clear();
}

GraphSignal::GraphSignal(DataSignal* signal, BOOL ownsSignal) {
  ASSERT(signal != nullptr);
  InitMembers();
  ownsSignal_ = ownsSignal;
  if (signal != nullptr) AttachSignal(signal);
}

GraphSignal::GraphSignal(DWORD channelCode) {
  InitMembers();
  const ChannelStyle style = ChannelStyleTable::Lookup(channelCode);
  SetStyle(style.drawMode, style.color, style.minimum, style.maximum);
  if (!pen_) pen_ = std::make_unique<CPen>(PS_SOLID, 1, penColor_);
  float s, e;
  // Without a shared time window the graph starts on the first 1000 ms.
  if (GetSharedTimeWindow(s, e))
    SetTimeWindow(s, e);
  else
    SetTimeWindow(0, 1000);
  SetTimeRange(0, 100000);
  float lo, hi;
  // Read after SetStyle, which may just have set these limits from the channel's style.
  GetVerticalLimits(lo, hi);
  SetVerticalDefault(lo, hi);
  SetName("");
  SetVerticalScale(style.unit, style.minimum, style.maximum);
}

GraphSignal::~GraphSignal() { FreeSignal(); }

void GraphSignal::FreeSignal() {
  if (ownsSignal_) delete signal_;
  signal_ = nullptr;
  signalLayer_.Drop();
  pen_.reset();
  points_.clear();
  // The envelope is looked up by data pointer and sample count only, so a new signal of equal
  // length at the freed address could pass for the old one if this were kept.
  envelope_.Clear();
}

void GraphSignal::AttachSignal(DataSignal* signal) {
  signal_ = signal;
  signal->GetValueRange(&minimum_, &maximum_);
  SetVerticalDefault(minimum_, maximum_);
  SetName(signal->GetTypeName() != nullptr ? signal->GetTypeName() : "");
  const float d = signal->GetDuration();
  SetTimeRange(0, d);
  float s, e;
  // The shared window is taken only when it lies wholly inside the signal: 2000 to 3000 ms on a
  // signal of 2500 ms is refused, and 0 to 2500 is shown.
  if (GetSharedTimeWindow(s, e) && s >= 0 && e <= d)
    SetTimeWindow(s, e);
  else
    SetTimeWindow(0, d);
  SetVerticalScale(signal->GetUnit(), minimum_, maximum_);
  // The default style comes first with unset limits, which leave the vertical limits alone; a
  // table row for the signal's type then overrides it.
  SetStyle(1, 0x000080, kUnsetLow, kUnsetHigh);
  if (const ChannelStyle* row = ChannelStyleTable::Find(signal->GetType()))
    SetStyle(row->drawMode, row->color, row->minimum, row->maximum);
  if (!pen_) pen_ = std::make_unique<CPen>(PS_SOLID, 1, penColor_);
  scrollThumb_.SetRectEmpty();
  zoomThumb_.SetRectEmpty();
  dragState_ = 0;
}

void GraphSignal::SetSignal(DataSignal* signal, BOOL ownsSignal) {
  ASSERT(signal != nullptr);
  const CRect plot = plotCopy_;
  // An owned signal is deleted here, before the new one is read, so the argument must be a
  // different object from an owned current signal.
  FreeSignal();
  InitMembers();
  plotCopy_ = plot;
  ownsSignal_ = ownsSignal;
  if (signal != nullptr) AttachSignal(signal);
  // Room for two points per pixel column plus two: 802 points for a plot 400 pixels wide.
  points_.assign(static_cast<size_t>(2 * std::max(0, plotCopy_.Width()) + 2), CPoint());
  Invalidate(1);
}

void GraphSignal::SetStyle(int drawMode, COLORREF color, float ymin, float ymax) {
  drawMode_ = drawMode;
  penColor_ = color;
  pen_ = std::make_unique<CPen>(PS_SOLID, 1, color);
  // Limits are applied only as a pair; one unset end leaves both as they were.
  if (ymin != kUnsetLow && ymax != kUnsetHigh) SetVerticalLimits(ymin, ymax);
}

void GraphSignal::SetTimeWindow(float t0, float t1) {
  GraphTemporal::SetTimeWindow(t0, t1);
  // The ends are sorted, so drawEnd_ - drawStart_ is not negative even when the caller passes them
  // reversed. The thumbs are placed from these fields and so come last.
  drawStart_ = std::min(t0, t1);
  drawEnd_ = std::max(t0, t1);
  UpdateScrollBars();
}

void GraphSignal::AssertValid() const {
  GraphTemporal::AssertValid();
  ASSERT(drawStart_ > kUnsetLow && drawEnd_ < kUnsetHigh);
}

void GraphSignal::Dump(std::string& out) const {
  GraphTemporal::Dump(out);
  if (signal_ != nullptr) {
    char line[160];
    std::snprintf(line, sizeof line, "signal { %s, %u samples at %u Hz }\n", signal_->GetTypeName(),
                  signal_->GetSampleCount(), signal_->GetSamplingRate());
    out += line;
  }
}

// Drawing --------------------------------------------------------------------------------------

void GraphSignal::DrawSignal(CDC* pDC) {
  if (signal_ == nullptr || signal_->GetSampleCount() == 0 || signal_->GetSamplingRate() == 0) return;
  const CRect plot = *GetPlotRect();
  const int W = plot.Width();
  // At least two columns are needed because the samples per column are divided by W - 1.
  if (W < 2 || plot.Height() <= 0 || !(drawEnd_ > drawStart_)) return;
  if (points_.size() < static_cast<size_t>(2 * W + 2)) points_.assign(static_cast<size_t>(2 * W + 2), CPoint());
  CPen* oldPen = pDC->SelectObject(pen_.get());
  const unsigned n = signal_->MsToIndex(drawEnd_ - drawStart_);
  // 16000 samples over 401 columns give 40 per column, enough for the envelope in mode 1; at 2 or
  // fewer that mode falls back to plain points.
  const float spp = static_cast<float>(n) / static_cast<float>(W - 1);
  int mode = drawMode_;
  if (mode == 1 && spp <= 2) mode = 0;
  int y0i;
  float y0, y1;
  GetVerticalScale(y0i, y0, y1);
  const torvi::graph::SignalRows rows = torvi::graph::MakeSignalRows(*signal_, y0, y1, plot.top, plot.Height());
  const unsigned i0 = signal_->MsToIndex(drawStart_);
  // Stays 0 for a draw mode other than 0 and 1, and then no line is drawn.
  int count = 0;
  if (mode == 0) {
    if (spp > 1)
      count = torvi::graph::BuildColumnPoints(*signal_, rows, plot.left, W, i0, spp, points_.data());
    else
      count = torvi::graph::BuildSamplePoints(*signal_, rows, plot.left, W, drawStart_, drawEnd_, points_.data(),
                                              static_cast<int>(points_.size()));
  } else if (mode == 1) {
    // The block extremes are made once per signal, so a scroll visits column edges only.
    if (!envelope_.IsFor(signal_->GetData(), signal_->GetSampleCount()) && spp > 4 * torvi::graph::SignalEnvelope::kBlock)
      envelope_.Build(signal_->GetData(), signal_->GetSampleCount());
    count = torvi::graph::BuildEnvelopePoints(*signal_, rows, plot.left, W, i0, spp, points_.data(), &envelope_);
  }
  if (count > 1) pDC->Polyline(points_.data(), count);
  pDC->SelectObject(oldPen);
}

void GraphSignal::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  // Mode 2 draws the samples alone. Mode 1 copies the kept bitmap first, so that the base class
  // drawing and the thumbs land on top of it. The default draws everything directly, without
  // thumbs. Graph::Draw runs only while GetType is 23, so a derived class returning another type
  // skips it.
  switch (signalLayer_.Mode()) {
    case 2:
      DrawSignal(pDC);
      break;
    case 1:
      if (GetType() == 23) Graph::Draw(pDC);
      signalLayer_.CopyTo(pDC, plotCopy_);
      GraphTemporal::Draw(pDC);
      DrawScrollBars(pDC);
      break;
    default:
      if (GetType() == 23) Graph::Draw(pDC);
      DrawSignal(pDC);
      GraphTemporal::Draw(pDC);
      break;
  }
}

void GraphSignal::Paint(CDC* pDC) {
  // The qualified call keeps to this class's Draw even when a derived class overrides it.
  signalLayer_.Paint(this, plotCopy_, [this](CDC* dc) { GraphSignal::Draw(dc); }, [&] { Graph2D::Paint(pDC); });
}

void GraphSignal::SetRect(const CRect& rect) {
  GraphTemporal::SetRect(rect);
  // The base class must have taken the rectangle before its plot is copied; the layer, the point
  // buffer and the thumbs are all sized from this copy.
  plotCopy_ = *GetPlotRect();
  signalLayer_.Fit(plotCopy_);
  points_.assign(static_cast<size_t>(2 * std::max(0, plotCopy_.Width()) + 2), CPoint());
  UpdateScrollBars();
}

// Thumbs ---------------------------------------------------------------------------------------

void GraphSignal::UpdateScrollBars() {
  if (signal_ == nullptr) return;
  const float d = signal_->GetDuration();
  const float w = drawEnd_ - drawStart_;
  const CRect& p = plotCopy_;
  const int W = p.Width(), H = p.Height();
  // A thumb under the mouse is left where the drag put it; recomputing it from the rounded window
  // could make it jump.
  if (dragState_ != 1) {
    const float r = d - w;
    // With d = 10000, w = 2000 and a start of 4000, f is 0.5, half of the thumb's travel. A window
    // as long as the signal puts the thumb at the right end.
    const float f = r > 0 ? drawStart_ / r : 1;
    const int left = p.left + static_cast<int>((W - kThumb) * f);
    scrollThumb_ = CRect(left, p.top - 6, left + kThumb, p.top + 6);
  }
  // The zoom position is 100 - w^(2 / log10(d)): the full duration gives 0 at the top and 1 ms
  // gives 99. For d = 10000 and w = 100 it is 100 - 10 = 90.
  if (dragState_ != 2) {
    // A signal of 1 ms or less has no zoom law (log10 of its duration is not positive).
    float pos = d > 1 && w > 0 ? 100 - std::pow(w, 2 / std::log10(d)) : 0;
    if (pos >= 100) pos = 99;
    // Written as a negation so that NaN ends up at 0 as well as negative values.
    if (!(pos >= 0)) pos = 0;
    const int top = p.top + static_cast<int>((H - kThumb) * pos / 100);
    zoomThumb_ = CRect(p.right - 6, top, p.right + 6, top + kThumb);
  }
}

void GraphSignal::ApplyScrollBars() {
  const CRect& p = plotCopy_;
  // The thumb's travel is the plot size less kThumb and is divided by below, so it must be
  // positive.
  if (p.Width() <= kThumb || p.Height() <= kThumb || signal_ == nullptr) return;
  const float d = signal_->GetDuration();
  const float w = drawEnd_ - drawStart_;
  if (dragState_ == 1) {
    if (scrollThumb_.left < p.left) return;
    const float f = static_cast<float>(scrollThumb_.left - p.left) / static_cast<float>(p.Width() - kThumb);
    const float start = (d - w) * f;
    float end = start + w;
    if (end > d) end = d;
    SetTimeWindow(start, end);
  } else {
    if (zoomThumb_.top < p.top || !(d > 1)) return;
    const float pos = static_cast<float>(zoomThumb_.top - p.top) * 100 / static_cast<float>(p.Height() - kThumb);
    // Inverse of the law in UpdateScrollBars: position 90 with d = 10000 gives 10^2 = 100 ms.
    float w2 = std::pow(100 - pos, std::log10(d) / 2);
    if (w2 < 1) w2 = 1;
    // Zooming keeps the centre: 4000 to 6000 narrowed to 100 ms becomes 4950 to 5050. Near either
    // end of the signal the window is shifted inwards and keeps its width.
    float start = drawStart_ + w / 2 - w2 / 2;
    if (start < 0) start = 0;
    float end = start + w2;
    if (end > d) {
      end = d;
      start = d - w2;
    }
    SetTimeWindow(start, end);
  }
}

void GraphSignal::DrawScrollBars(CDC* pDC) {
  for (const CRect* t : {&scrollThumb_, &zoomThumb_}) {
    if (t->IsRectEmpty()) continue;
    CGdiObject* oldBrush = pDC->SelectStockObject(GRAY_BRUSH);
    CGdiObject* oldPen = pDC->SelectStockObject(NULL_PEN);
    pDC->Rectangle(*t);
    pDC->SelectStockObject(WHITE_PEN);
    pDC->MoveTo(t->left + 2, t->bottom - 3);
    pDC->LineTo(t->left + 2, t->top + 1);
    pDC->LineTo(t->right - 2, t->top + 1);
    pDC->SelectStockObject(BLACK_PEN);
    // Continues from the top right corner, where the white line ended.
    pDC->LineTo(t->right - 2, t->bottom - 3);
    pDC->LineTo(t->left + 2, t->bottom - 3);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
  }
}

// Mouse ----------------------------------------------------------------------------------------

BOOL GraphSignal::OnLButtonDown(UINT flags, CPoint point) {
  // A drag still open at a new press is dropped, and the press goes to the base class even if it
  // hits a thumb.
  if (dragState_ != 0) {
    dragState_ = 0;
    return GraphTemporal::OnLButtonDown(flags, point);
  }
  if (scrollThumb_.PtInRect(point)) {
    dragState_ = 1;
    // Remembers where the thumb was gripped: pressed at 205 with its left edge at 200, it moves to
    // 250 when the mouse reaches 255.
    dragOffset_ = point.x - scrollThumb_.left;
    return 1;
  }
  if (zoomThumb_.PtInRect(point)) {
    dragState_ = 2;
    dragOffset_ = point.y - zoomThumb_.top;
    return 1;
  }
  return GraphTemporal::OnLButtonDown(flags, point);
}

BOOL GraphSignal::OnMouseMove(UINT flags, CPoint point) {
  // Ends a drag whose button release did not arrive here.
  if ((flags & MK_LBUTTON) == 0) dragState_ = 0;
  if (dragState_ == 0) return GraphTemporal::OnMouseMove(flags, point);
  const CRect& p = plotCopy_;
  if (dragState_ == 1) {
    int x = point.x - dragOffset_;
    // The left edge is tested last and wins when the plot is narrower than the thumb;
    // ApplyScrollBars then changes nothing.
    if (x > p.right - kThumb) x = p.right - kThumb;
    if (x < p.left) x = p.left;
    scrollThumb_.OffsetRect(x - scrollThumb_.left, 0);
  } else {
    int y = point.y - dragOffset_;
    if (y > p.bottom - kThumb) y = p.bottom - kThumb;
    if (y < p.top) y = p.top;
    zoomThumb_.OffsetRect(0, y - zoomThumb_.top);
  }
  ApplyScrollBars();
  return 1;
}

BOOL GraphSignal::OnLButtonUp(UINT flags, CPoint point) {
  dragState_ = 0;
  return GraphTemporal::OnLButtonUp(flags, point);
}
