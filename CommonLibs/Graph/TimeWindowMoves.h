// How a temporal graph's visible window moves: zoom about a time, scroll by a quarter window,
// pan by a grabbed time, and the fit of a window into a new total range. Each works on the
// window [start, end] within the total range [totalStart, totalEnd] and never leaves it.
#pragma once

namespace torvi::graph {

struct TimeWindow {
  float start;
  float end;
};

// Zoom by factor (0.9 in, 1.1 out) keeping time t in place. FALSE (nothing changes) when
// zooming in below 10 ms or zooming out of a window already as wide as the total range.
bool ZoomTimeWindow(TimeWindow& window, float t, float factor, const TimeWindow& total);
// Scroll by a quarter of the window, left (direction < 0) or right.
void ScrollTimeWindow(TimeWindow& window, int direction, const TimeWindow& total);
// Move the window so that the grabbed time anchor lies where t is now; FALSE when t = anchor.
bool PanTimeWindow(TimeWindow& window, float anchor, float t, const TimeWindow& total);
// Clip a window into a new total range; a window that misses the range becomes the range, so
// the window always starts before it ends.
void FitTimeWindow(TimeWindow& window, const TimeWindow& total);

}  // namespace torvi::graph
