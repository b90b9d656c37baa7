/*
 * Turns glottal cycle records into short vertical ticks and draws them over a signal graph. The
 * geometry is a free function that takes the cycles, the signal and a frame; the graph fills that
 * frame from its current window and plot when it draws, so ticks are not stored between draws. The
 * cycle records must be in time order, since the visible ones are found as one index range.
 */
#include "GraphEggTicked.h"

#include "CPen.h"
#include "TickSpans.h"

namespace {

// Ticks run from 1 to 15 pixels inside the plot's top or bottom edge.
constexpr int kTickInset = 1;
constexpr int kTickReach = 15;
constexpr COLORREF kTickColor = RGB(128, 0, 0);

}  // namespace

std::vector<EggTickSegment> EggTickSegments(const EggCycle* cycles, int count, const DataSignal& egg,
                                            const EggTickFrame& frame) {
  std::vector<EggTickSegment> ticks;
  if (cycles == nullptr || count <= 0 || (!frame.topTicks && !frame.bottomTicks) || !frame.column) return ticks;
  if (!torvi::graph::TicksShown(egg, frame.t0, frame.t1, frame.plot.Width())) return ticks;
  auto add = [&](float t, bool top) {
    const int x = frame.column(t);
    // A negative column means the time lies outside the window, as happens to one end of a cycle
    // cut by the window's edge.
    if (x < 0) return;
    if (top) ticks.push_back({frame.plot.left + x, frame.plot.top + kTickInset, frame.plot.top + kTickReach});
    else ticks.push_back({frame.plot.left + x, frame.plot.bottom - kTickInset, frame.plot.bottom - kTickReach});
  };
  const torvi::graph::TickRange visible =
      torvi::graph::VisibleTickSpans(torvi::graph::TickSpans::Of(cycles, count), frame.t0, frame.t1);
  for (int i = visible.first; i <= visible.last; ++i) {
    const EggCycle& c = cycles[i];
    // Written as a negation so that a NaN F0 is skipped along with 0.
    if (!(c.f0 > 0)) continue;
    if (frame.topTicks) add(c.start, true);
    // An unmeasured cycle holds 0 for both instants, which would mark time 0.
    if (frame.bottomTicks && c.closedQuotient > 0) {
      add(c.closing, false);
      add(c.opening, false);
    }
    // A following voiced cycle marks this boundary with its own start. Voiced cycles 0-5 and 5-10
    // before an unvoiced one give ticks at 0, 5 and 10. The test uses count, not visible.last, so
    // a neighbour beyond the window still decides.
    if (frame.topTicks && i + 1 < count && cycles[i + 1].f0 == 0) add(c.end, true);
  }
  return ticks;
}

GraphEggTicked::GraphEggTicked(DataSignal* egg, BOOL ownsSignal, int topTicks, int bottomTicks)
    : GraphSignal(egg, ownsSignal), topTicks_(topTicks), bottomTicks_(bottomTicks) {}

GraphEggTicked::~GraphEggTicked() = default;

void GraphEggTicked::SetTicks(int count, const EggCycle* cycles) {
  if (cycles == nullptr || count <= 0) {
    cycles_.clear();
    return;
  }
  cycles_.assign(cycles, cycles + count);
}

void GraphEggTicked::SetTopTicks(int on) {
  if (on == topTicks_) return;
  Invalidate(2);
  Repaint(0);
  topTicks_ = on;
}

void GraphEggTicked::SetBottomTicks(int on) {
  if (on == bottomTicks_) return;
  Invalidate(2);
  Repaint(0);
  bottomTicks_ = on;
}

int GraphEggTicked::FindTick(float t) const {
  return torvi::graph::FindTickSpan(torvi::graph::TickSpans::Of(cycles_.data(), GetTickCount()), t);
}

std::vector<EggTickSegment> GraphEggTicked::TickSegments() {
  // The signal the graph draws, should it have been replaced since construction.
  const DataSignal* egg = GetSignal();
  if (egg == nullptr) return {};
  EggTickFrame frame;
  frame.plot = *GetPlotRect();
  GetTimeWindow(frame.t0, frame.t1);
  // The lambda holds this, which is fine because the frame does not outlive the call.
  frame.column = [this](float t) { return PixelFromX(t); };
  frame.topTicks = topTicks_;
  frame.bottomTicks = bottomTicks_;
  return EggTickSegments(cycles_.data(), GetTickCount(), *egg, frame);
}

void GraphEggTicked::Draw(CDC* pDC) {
  GraphSignal::Draw(pDC);
  if (pDC == nullptr || cycles_.empty() || (!topTicks_ && !bottomTicks_)) return;
  const std::vector<EggTickSegment> ticks = TickSegments();
  if (ticks.empty()) return;
  CPen pen(PS_SOLID, 1, kTickColor);
  CPen* oldPen = pDC->SelectObject(&pen);
  for (const EggTickSegment& tick : ticks) {
    pDC->MoveTo(tick.x, tick.y1);
    pDC->LineTo(tick.x, tick.y2);
  }
  // The old pen goes back before the local one is destroyed; GDI cannot delete a pen still
  // selected into a device context.
  pDC->SelectObject(oldPen);
}
