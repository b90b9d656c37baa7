/*
 * Turns value ranges into ticks and labels, and converts between values and pixel offsets.
 * ScaleTicks accepts a step as ChooseTickStep returns it, including 0, which yields no ticks. The
 * functions keep no state and report unusable input through their results: 0, an empty list,
 * FLT_MAX or -1.
 */
#include "GraphScale.h"

#include <cmath>
#include <cstdio>

namespace torvi::graph {

// For a span of 100 over 300 pixels with labels of 40, 7 ticks fit; 10 times 7 falls short and 20
// times 7 is 140, so the step is 20.
float ChooseTickStep(float span, int extentPixels, int labelPixels) {
  if (!(span > 0) || !std::isfinite(span)) return 0;
  float bases[3] = {1, 2, 5};
  if (span <= 2) {
    // Small spans start from smaller bases: 0.05 gives n = 2 and the bases 0.01, 0.02 and 0.05.
    const int n = static_cast<int>(std::fabs(std::log10(span)) + 1);
    for (int i = 0; i < n; ++i)
      for (float& b : bases) b /= 10;
  }
  // A plot smaller than one label (or of negative height in a tiny window) gets one step.
  int ticks = labelPixels > 0 ? extentPixels / labelPixels : 0;
  if (ticks > 10) ticks = 10;
  if (ticks <= 0) return span;
  // The products grow tenfold each round, so the search ends once they pass the span.
  for (double m = 1; m < 1e300; m *= 10) {
    for (float b : bases)
      if (m * b * ticks >= span) return static_cast<float>(m * b);
  }
  return span;
}

std::vector<ScaleTick> ScaleTicks(float from, float to, float step, int lastPixel, bool vertical) {
  std::vector<ScaleTick> ticks;
  const double span = static_cast<double>(to) - from;
  if (!(step > 0) || !std::isfinite(step) || !(span > 0) || !std::isfinite(span)) return ticks;
  double s = 1;
  int decimals = 0;
  while (std::fabs(s * step) < 1) {
    s *= 10;
    ++decimals;
  }
  const double low = s * from, high = s * to;
  // Scaled values are whole numbers; beyond this they no longer are (unset or huge ranges).
  if (std::fabs(low) > 1e15 || std::fabs(high) > 1e15) return ticks;
  const long long k = static_cast<long long>(s * step);
  if (k <= 0) return ticks;
  const double p = lastPixel / (s * span);
  // Division truncates towards zero, so the first multiple can lie below low and then moves up one
  // step. With step 0.5 and a range of 0.25 to 2, s is 10, k is 5 and low is 2.5: v goes from 0 to
  // 5, and the labels run 0.5, 1.0, 1.5, 2.0.
  long long v = static_cast<long long>(low) / k * k;
  if (v < low) v += k;
  for (int guard = 0; v <= high && guard < 1000; v += k, ++guard) {
    ScaleTick tick;
    if (vertical) {
      const float c = static_cast<float>((v - low) * p);
      tick.offset = static_cast<int>(lastPixel - c);
    } else {
      tick.offset = static_cast<int>((v - low) * p);
    }
    tick.zero = v == 0;
    char text[64];
    if (s > 1)
      std::snprintf(text, sizeof text, "%.*f", decimals > 9 ? 9 : decimals, v / s);
    else
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(v / s));
    tick.label = text;
    ticks.push_back(tick);
  }
  return ticks;
}

float ValueFromPixelX(int pixel, float x0, float x1, int width) {
  if (pixel < 0 || pixel > width) return FLT_MAX;
  if (width == 0) return x0;
  const long double f = static_cast<long double>(pixel) / width;
  return static_cast<float>(x0 + f * (static_cast<long double>(x1) - x0));
}

float ValueFromPixelY(int pixel, float y0, float y1, int height) {
  if (pixel < 0 || pixel > height) return FLT_MAX;
  if (height == 0) return y0;
  const long double f = static_cast<long double>(height - pixel) / height;
  return static_cast<float>(y0 + f * (static_cast<long double>(y1) - y0));
}

int PixelFromValueX(float x, float x0, float x1, int width) {
  // The negated comparisons also turn NaN away.
  if (!(x >= x0) || !(x <= x1)) return -1;
  if (x1 == x0) return 0;
  const long double f = (static_cast<long double>(x) - x0) / (static_cast<long double>(x1) - x0);
  return static_cast<int>(f * width);
}

int PixelFromValueY(float y, float y0, float y1, int height) {
  if (!(y >= y0) || !(y <= y1)) return -1;
  // The low end lies on the bottom edge, so a range of a single value maps there.
  if (y1 == y0) return height;
  const long double f = (static_cast<long double>(y) - y0) / (static_cast<long double>(y1) - y0);
  return static_cast<int>(height - f * height);
}

}  // namespace torvi::graph
