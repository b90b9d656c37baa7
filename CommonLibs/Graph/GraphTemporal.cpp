/*
 * Holds a total time range and the window of it on show, and turns mouse input into changes of
 * that window. A press is tried on the edge bands first and then as a pan; OnIdle repeats a band
 * action while it lasts. Mouse changes end in the virtual SetTimeWindow, which checks the range,
 * publishes the window to the other graphs and sets the scale. Those graphs pick it up in their
 * own OnIdle.
 */
#include "GraphTemporal.h"

#include <cstdio>

#include "Clock.h"
#include "DebugAssert.h"
#include "TimeWindowMoves.h"

using torvi::graph::kUnsetHigh;
using torvi::graph::kUnsetLow;
using torvi::graph::TimeWindow;

void GraphTemporal::Init() {
  // The unset values mark "no range yet" and "no window yet"; SetTimeWindow and SetTimeRange test
  // for exactly these.
  totalStart_ = windowStart_ = kUnsetLow;
  totalEnd_ = windowEnd_ = kUnsetHigh;
  SetVerticalScale("", 0, 1);
  action_ = kNone;
  lastRepeat_ = torvi::TickCountMs();
}

GraphTemporal::GraphTemporal() {
  Init();
  JoinSharedTimeWindow(this);
}

GraphTemporal::GraphTemporal(float t0, float t1) {
  Init();
  // The range comes before joining, so that the shared window is offered real times and not the
  // unset values.
  SetTimeRange(t0, t1);
  JoinSharedTimeWindow(this);
}

GraphTemporal::~GraphTemporal() { LeaveSharedTimeWindow(this); }

void GraphTemporal::JoinSharedTimeWindow(GraphTemporal* graph) {
  SharedTimeWindow::Join(graph, graph->windowStart_, graph->windowEnd_);
}

void GraphTemporal::SetTimeWindow(float t0, float t1) {
  if (t0 > t1) std::swap(t0, t1);
  // Without a range, the first window also becomes the range. After that a window reaching outside
  // is refused whole, not trimmed: with a range of 0 to 1000, (800, 200) shows 200 to 800, while
  // (500, 1200) changes nothing.
  if (totalStart_ == kUnsetLow && totalEnd_ == kUnsetHigh) {
    totalStart_ = t0;
    totalEnd_ = t1;
  }
  if (t0 < totalStart_ || t1 > totalEnd_) return;
  windowStart_ = t0;
  windowEnd_ = t1;
  SharedTimeWindow::Set(t0, t1);
  SetHorizontalScale("ms", t0, t1);
}

void GraphTemporal::SetTimeRange(float t0, float t1) {
  if (t0 > t1) std::swap(t0, t1);
  totalStart_ = t0;
  totalEnd_ = t1;
  // A graph without a window shows the whole range. The shared window is not written here, so
  // other graphs are unaffected.
  if (windowStart_ == kUnsetLow || windowEnd_ == kUnsetHigh) {
    windowStart_ = t0;
    windowEnd_ = t1;
    SetHorizontalScale("ms", t0, t1);
  } else if (windowStart_ < t0 || windowEnd_ > t1) {
    // A range that misses the window entirely gives the whole range, never start > end.
    TimeWindow w{windowStart_, windowEnd_};
    torvi::graph::FitTimeWindow(w, {t0, t1});
    windowStart_ = w.start;
    windowEnd_ = w.end;
    SetHorizontalScale("ms", windowStart_, windowEnd_);
  }
  SetHorizontalLimits(windowStart_, windowEnd_);
}

void GraphTemporal::AssertValid() const {
  Graph2D::AssertValid();
  ASSERT(totalStart_ > kUnsetLow && totalEnd_ < kUnsetHigh);
  ASSERT(windowStart_ > kUnsetLow && windowEnd_ < kUnsetHigh);
}

void GraphTemporal::Dump(std::string& out) const {
  Graph2D::Dump(out);
  char line[100];
  std::snprintf(line, sizeof line, "time scale { %g, %gms }\n", windowStart_, windowEnd_);
  out += line;
}

void GraphTemporal::SetRect(const CRect& rect) {
  Graph2D::SetRect(rect);
  const CRect p = *GetPlotRect();
  plotCopy_ = p;
  // Each band straddles its edge: with the plot's top at 50 it covers rows 46 to 53, as the bottom
  // of a rectangle is exclusive.
  zoomOutBand_ = CRect(p.left, p.top - 4, p.right, p.top + 4);
  zoomInBand_ = CRect(p.left, p.bottom - 4, p.right, p.bottom + 4);
  scrollRightBand_ = CRect(p.right - 4, p.top, p.right + 4, p.bottom);
  scrollLeftBand_ = CRect(p.left - 4, p.top, p.left + 4, p.bottom);
}

void GraphTemporal::Draw(CDC* pDC) {
  // A derived type such as GraphSona calls Graph::Draw itself ahead of its image; doing it here
  // too would come after that image.
  if (GetType() == 22) Graph::Draw(pDC);
  Graph2D::Draw(pDC);
}

BOOL GraphTemporal::OnIdle() {
  BOOL r = Graph2D::OnIdle();
  float s, e;
  // A shared window outside this graph's range is ignored and the graph keeps its own. The call is
  // virtual, so GraphSona drops its outdated image.
  if (SharedTimeWindow::Get(s, e) && (s != windowStart_ || e != windowEnd_) && s >= totalStart_ &&
      e <= totalEnd_) {
    SetTimeWindow(s, e);
    r = 1;
  }
  if (action_ >= kZoomOut && action_ <= kScrollLeft) {
    r = 1;
    const DWORD now = torvi::TickCountMs();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 10 is 26
    // ms.
    if (static_cast<DWORD>(now - lastRepeat_) > 250) {
      lastRepeat_ = now;
      if (!ZoomIn() && !ZoomOut() && !ScrollLeft() && !ScrollRight()) action_ = kNone;
    }
  }
  return r;
}

BOOL GraphTemporal::OnMouseMove(UINT flags, CPoint point) {
  if (Graph2D::OnMouseMove(flags, point)) return 1;
  lastPoint_ = point;
  if (action_ == kPan && (flags & MK_LBUTTON) != 0) return Pan();
  return 0;
}

BOOL GraphTemporal::TryBands() { return ZoomIn() || ZoomOut() || ScrollLeft() || ScrollRight(); }

BOOL GraphTemporal::OnLButtonDown(UINT flags, CPoint point) {
  if (Graph2D::OnLButtonDown(flags, point)) {
    action_ = kNone;
    return 1;
  }
  lastPoint_ = point;
  // The bands reach 4 pixels into the plot, so they must be tried before Pan, which would take
  // those points. The first step happens at once and the timer starts from it.
  if (TryBands())
    lastRepeat_ = torvi::TickCountMs();
  else if (!Pan())
    action_ = kNone;
  return 1;
}

BOOL GraphTemporal::OnLButtonUp(UINT flags, CPoint point) {
  action_ = kNone;
  return Graph2D::OnLButtonUp(flags, point);
}

BOOL GraphTemporal::OnRButtonDown(UINT flags, CPoint point) { return Graph2D::OnRButtonDown(flags, point); }

float GraphTemporal::TimeAtLastPoint() { return XFromPixel(lastPoint_.x - GetPlotRect()->left); }

BOOL GraphTemporal::Zoom(const CRect& band, Action action, float factor) {
  if (!band.PtInRect(lastPoint_)) return FALSE;
  action_ = action;
  TimeWindow w{windowStart_, windowEnd_};
  if (!torvi::graph::ZoomTimeWindow(w, TimeAtLastPoint(), factor, {totalStart_, totalEnd_})) return FALSE;
  SetTimeWindow(w.start, w.end);
  return TRUE;
}

BOOL GraphTemporal::ZoomIn() { return Zoom(zoomInBand_, kZoomIn, 0.9f); }
BOOL GraphTemporal::ZoomOut() { return Zoom(zoomOutBand_, kZoomOut, 1.1f); }

BOOL GraphTemporal::ScrollLeft() {
  if (!scrollLeftBand_.PtInRect(lastPoint_)) return FALSE;
  action_ = kScrollLeft;
  TimeWindow w{windowStart_, windowEnd_};
  torvi::graph::ScrollTimeWindow(w, -1, {totalStart_, totalEnd_});
  SetTimeWindow(w.start, w.end);
  // Answers TRUE even if the window could not move further, so holding the button at the end of
  // the range keeps the action alive. Zoom, by contrast, answers FALSE when refused.
  return TRUE;
}

BOOL GraphTemporal::ScrollRight() {
  if (!scrollRightBand_.PtInRect(lastPoint_)) return FALSE;
  action_ = kScrollRight;
  TimeWindow w{windowStart_, windowEnd_};
  torvi::graph::ScrollTimeWindow(w, 1, {totalStart_, totalEnd_});
  SetTimeWindow(w.start, w.end);
  return TRUE;
}

BOOL GraphTemporal::Pan() {
  if (!plotCopy_.PtInRect(lastPoint_)) return FALSE;
  // The anchor is the time under the pointer at the start of the drag and stays fixed until the
  // button is released, even if the pointer leaves the plot and returns.
  if (action_ != kPan) {
    panAnchor_ = TimeAtLastPoint();
    action_ = kPan;
  }
  TimeWindow w{windowStart_, windowEnd_};
  if (torvi::graph::PanTimeWindow(w, panAnchor_, TimeAtLastPoint(), {totalStart_, totalEnd_}))
    SetTimeWindow(w.start, w.end);
  return TRUE;
}
