/*
 * Computes new visible windows for zooming, scrolling, panning and fitting, working on plain
 * floats in ms. Scroll and pan clip the leading edge first and derive the other edge from it, so
 * meeting the border of the total range does not shrink the window. Zoom clips its two edges
 * independently.
 */
#include "TimeWindowMoves.h"

namespace torvi::graph {

namespace {
void ClipStart(float& start, const TimeWindow& total) {
  if (start < total.start) start = total.start;
}
void ClipEnd(float& end, const TimeWindow& total) {
  if (end > total.end) end = total.end;
}
}  // namespace

bool ZoomTimeWindow(TimeWindow& window, float t, float factor, const TimeWindow& total) {
  const float w = window.end - window.start;
  if (factor < 1 && w < 10) return false;
  if (factor > 1 && w == total.end - total.start) return false;
  // Keeps the division below away from an empty or reversed window.
  if (!(w > 0)) return false;
  // v is the share of the window left of t, and keeping it holds t in place. For 100 to 200 with t
  // = 150 and factor 0.9, v = 0.5 and w2 = 90, giving 105 to 195.
  const float v = (t - window.start) / w;
  const float w2 = factor * w;
  float start = t - w2 * v;
  float end = t + (1 - v) * w2;
  ClipStart(start, total);
  ClipEnd(end, total);
  window = {start, end};
  return true;
}

void ScrollTimeWindow(TimeWindow& window, int direction, const TimeWindow& total) {
  const float w = window.end - window.start;
  if (direction < 0) {
    float start = window.start - w / 4;
    ClipStart(start, total);
    float end = start + w;
    ClipEnd(end, total);
    window = {start, end};
  } else {
    float end = window.end + w / 4;
    ClipEnd(end, total);
    float start = end - w;
    ClipStart(start, total);
    window = {start, end};
  }
}

bool PanTimeWindow(TimeWindow& window, float anchor, float t, const TimeWindow& total) {
  const float w = window.end - window.start;
  if (t < anchor) {
    float end = window.end + (anchor - t);
    ClipEnd(end, total);
    window = {end - w, end};
  } else if (t > anchor) {
    float start = window.start - (t - anchor);
    ClipStart(start, total);
    window = {start, start + w};
  } else {
    return false;
  }
  return true;
}

void FitTimeWindow(TimeWindow& window, const TimeWindow& total) {
  ClipStart(window.start, total);
  ClipEnd(window.end, total);
  if (window.start > window.end) window = total;
}

}  // namespace torvi::graph
