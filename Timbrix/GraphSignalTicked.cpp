/*
 * Draws a signal graph and, over it, short tick marks taken from a borrowed table of pitch
 * periods. The setters fill or clear that table and switch the two kinds of tick. Draw paints the
 * base graph first, then adds ticks only for the periods inside the current time window and only
 * when the zoom allows it.
 */
#include "GraphSignalTicked.h"

#include "CPen.h"
#include "DspPitch.h"
#include "TickSpans.h"

namespace {

constexpr int kTickLength = 16;

}  // namespace

GraphSignalTicked::GraphSignalTicked(DataSignal* signal, int ownsSignal, int f0Ticks, int amplitudeTicks)
    : GraphSignal(signal, ownsSignal), signal_(signal), f0Ticks_(f0Ticks), amplitudeTicks_(amplitudeTicks) {}

GraphSignalTicked::~GraphSignalTicked() = default;

void GraphSignalTicked::SetPeriods(int count, const PitchPeriod* records) {
  // Pointer and count change together, so periods_ is null exactly when periodCount_ is 0.
  if (records == nullptr || count <= 0) {
    periods_ = nullptr;
    periodCount_ = 0;
    return;
  }
  periods_ = records;
  periodCount_ = count;
}

void GraphSignalTicked::SetPeriodsFromDetector(cPitchDetector* detector) {
  if (detector == nullptr) {
    SetPeriods(0, nullptr);
    return;
  }
  SetPeriods(detector->GetResultCount(), detector->GetResults());
}

void GraphSignalTicked::SetF0Ticks(int on) {
  if (on == f0Ticks_) return;
  Invalidate(2);
  Repaint(0);
  f0Ticks_ = on;
}

void GraphSignalTicked::SetAmplitudeTicks(int on) {
  if (on == amplitudeTicks_) return;
  Invalidate(2);
  Repaint(0);
  amplitudeTicks_ = on;
}

int GraphSignalTicked::FindPeriod(float t) const {
  return torvi::graph::FindTickSpan(torvi::graph::TickSpans::Of(periods_, periodCount_), t);
}

void GraphSignalTicked::Draw(CDC* pDC) {
  GraphSignal::Draw(pDC);
  if (pDC == nullptr || periods_ == nullptr || periodCount_ <= 0 || signal_ == nullptr) return;
  if (!f0Ticks_ && !amplitudeTicks_) return;
  const CRect plot = *GetPlotRect();
  float t0 = 0, t1 = 0;
  GetTimeWindow(t0, t1);
  if (!torvi::graph::TicksShown(*signal_, t0, t1, plot.Width())) return;

  CPen f0Pen(PS_SOLID, 1, RGB(128, 0, 0));
  CPen amplitudePen(PS_SOLID, 1, RGB(0, 0, 128));
  const torvi::graph::TickRange visible =
      torvi::graph::VisibleTickSpans(torvi::graph::TickSpans::Of(periods_, periodCount_), t0, t1);
  CPen* oldPen = pDC->SelectObject(&f0Pen);
  // An empty range, with last below first, draws nothing.
  for (int i = visible.first; i <= visible.last; ++i) {
    const PitchPeriod& p = periods_[i];
    // Written as a negation so that a NaN f0 is skipped along with the zero of an unvoiced period.
    if (!(p.f0 > 0)) continue;
    if (f0Ticks_) {
      const int x = PixelFromX(p.start);
      if (x >= 0) {
        pDC->SelectObject(&f0Pen);
        // With plot.bottom at 200 the tick runs from 199 up towards 184.
        pDC->MoveTo(plot.left + x, plot.bottom - 1);
        pDC->LineTo(plot.left + x, plot.bottom - kTickLength);
      }
    }
    if (amplitudeTicks_) {
      const int x = PixelFromX(p.peakTime);
      if (x >= 0) {
        pDC->SelectObject(&amplitudePen);
        pDC->MoveTo(plot.left + x, plot.top);
        pDC->LineTo(plot.left + x, plot.top + kTickLength);
      }
    }
  }
  // The two pens are locals, so the old pen must be back in the context before they are destroyed.
  pDC->SelectObject(oldPen);
}
