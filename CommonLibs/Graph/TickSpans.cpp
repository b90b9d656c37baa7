/*
 * Decides whether tick marks fit a plot and which records have their start in the visible window.
 * VisibleTickSpans calls FindTickSpan for each end of the window and then corrects the index by
 * the record's start. The records must be in time order, as the search stops at the first one that
 * does not end before the time.
 */
#include "TickSpans.h"

namespace torvi::graph {

namespace {

constexpr unsigned kMostSamplesPerPixel = 10;

float StartOf(const TickSpans& spans, int i) {
  float start = 0, end = 0;
  spans.span(i, start, end);
  return start;
}

}  // namespace

bool TicksShown(const DataSignal& signal, float t0, float t1, int plotWidth) {
  if (plotWidth <= 0) return false;
  const unsigned i0 = signal.MsToIndex(t0);
  const unsigned i1 = signal.MsToIndex(t1);
  // Whole division: over 600 pixels, 5999 samples give 9 and are shown, 6000 give 10 and are not.
  return i1 >= i0 && (i1 - i0) / static_cast<unsigned>(plotWidth) < kMostSamplesPerPixel;
}

int FindTickSpan(const TickSpans& spans, float t) {
  if (spans.count <= 0 || !spans.span) return -1;
  float start = 0, end = 0;
  spans.span(spans.count - 1, start, end);
  if (t > end) return spans.count - 1;
  int i = 0;
  for (; i < spans.count - 1; ++i) {
    spans.span(i, start, end);
    if (!(t > end)) break;
  }
  spans.span(i, start, end);
  // A time in the gap before record i belongs to the record before it; one before the first
  // record to the first.
  if (t < start && i > 0) --i;
  return i;
}

TickRange VisibleTickSpans(const TickSpans& spans, float t0, float t1) {
  TickRange range;
  if (spans.count <= 0 || !spans.span) return range;
  range.first = FindTickSpan(spans, t0);
  // With records 0 to 10 and 20 to 30, a window of 12 to 18 gives first = 1 and last = 0: first
  // above last means that no record starts inside.
  if (StartOf(spans, range.first) < t0) ++range.first;
  range.last = FindTickSpan(spans, t1);
  if (StartOf(spans, range.last) > t1) --range.last;
  return range;
}

}  // namespace torvi::graph
