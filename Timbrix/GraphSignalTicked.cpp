#include "GraphSignalTicked.h"

#include "CPen.h"
#include "DspPitch.h"

namespace {

constexpr int kTickLength = 16;
constexpr unsigned kMostSamplesPerPixel = 10;

}  // namespace

GraphSignalTicked::GraphSignalTicked(DataSignal* signal, int ownsSignal, int f0Ticks, int amplitudeTicks)
    : GraphSignal(signal, ownsSignal), signal_(signal), f0Ticks_(f0Ticks), amplitudeTicks_(amplitudeTicks) {}

GraphSignalTicked::~GraphSignalTicked() = default;

void GraphSignalTicked::SetPeriods(int count, const PitchPeriod* records) {
  if (records == nullptr || count <= 0) {
    periods_ = nullptr;
    periodCount_ = 0;
    return;
  }
  periods_ = records;
  periodCount_ = count;
  firstStart_ = records[0].start;
  lastEnd_ = records[count - 1].end;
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
  if (periods_ == nullptr || periodCount_ <= 0) return -1;
  if (t > lastEnd_) return periodCount_ - 1;
  // A time before the first period (a window that starts before it) counts as the first period.
  if (t <= firstStart_) return 0;
  int i = 0;
  while (i < periodCount_ - 1 && periods_[i].end < t) ++i;
  if (t < periods_[i].start && i > 0) --i;
  return i;
}

void GraphSignalTicked::Draw(CDC* pDC) {
  GraphSignal::Draw(pDC);
  if (pDC == nullptr || periods_ == nullptr || periodCount_ <= 0 || signal_ == nullptr) return;
  if (!f0Ticks_ && !amplitudeTicks_) return;
  const CRect plot = *GetPlotRect();
  if (plot.Width() <= 0) return;
  float t0 = 0, t1 = 0;
  GetTimeWindow(t0, t1);
  const unsigned i0 = signal_->MsToIndex(t0);
  const unsigned i1 = signal_->MsToIndex(t1);
  if (i1 < i0 || (i1 - i0) / static_cast<unsigned>(plot.Width()) >= kMostSamplesPerPixel) return;

  CPen f0Pen(PS_SOLID, 1, RGB(128, 0, 0));
  CPen amplitudePen(PS_SOLID, 1, RGB(0, 0, 128));
  int first = FindPeriod(t0);
  int last = FindPeriod(t1);
  if (first < periodCount_ - 1 && periods_[first].start < t0) ++first;
  if (last > 0 && periods_[last].start > t1) --last;
  CPen* oldPen = pDC->SelectObject(&f0Pen);
  for (int i = first; i <= last; ++i) {
    const PitchPeriod& p = periods_[i];
    if (!(p.f0 > 0)) continue;
    if (f0Ticks_) {
      const int x = PixelFromX(p.start);
      if (x >= 0) {
        pDC->SelectObject(&f0Pen);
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
  pDC->SelectObject(oldPen);
}
