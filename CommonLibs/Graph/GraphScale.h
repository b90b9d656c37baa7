// Scale arithmetic of the two-dimensional graphs: the tick step of a scale, its ticks and
// labels, and the conversions between values and pixel offsets of the plot rectangle. Plain
// functions, so every graph (and its tests) shares one reading of the rules.
#pragma once

#include <cfloat>
#include <string>
#include <vector>

namespace torvi::graph {

// Ends of a range that was never set.
constexpr float kUnsetLow = -FLT_MAX;
constexpr float kUnsetHigh = FLT_MAX;

// The step between two ticks: the first of 1, 2, 5 times a power of ten whose ticks (as many
// labels of labelPixels as fit in extentPixels, at most 10) cover the span; the span itself
// when not one label fits. 0 when the span is not a positive finite number (no ticks then).
float ChooseTickStep(float span, int extentPixels, int labelPixels);

// One tick of a scale: its label and its pixel offset along the plot (from the top for a
// vertical scale, from the left for a horizontal one); zero marks the tick of value 0.
struct ScaleTick {
  int offset = 0;
  bool zero = false;
  std::string label;
};

// The ticks of [from, to] at multiples of step over a plot of lastPixel + 1 pixels; vertical
// scales count their offsets up from the bottom. Empty when the step or the range cannot be
// drawn (a zero step, unset or overflowing ends).
std::vector<ScaleTick> ScaleTicks(float from, float to, float step, int lastPixel, bool vertical);

// Value at a pixel offset from the plot's left (or top) edge, FLT_MAX outside 0..extent.
float ValueFromPixelX(int pixel, float x0, float x1, int width);
float ValueFromPixelY(int pixel, float y0, float y1, int height);
// Pixel offset of a value, -1 outside [from, to]; a range of zero width maps to offset 0.
int PixelFromValueX(float x, float x0, float x1, int width);
int PixelFromValueY(float y, float y0, float y1, int height);

}  // namespace torvi::graph
