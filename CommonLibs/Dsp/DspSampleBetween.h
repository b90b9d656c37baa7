// The signal between its samples, read once per sample by the cycle analyses: here, so that
// each reader's loop has it inline.
#pragma once

#include <algorithm>
#include <cmath>

namespace dsp_between {

// The Catmull-Rom cubic through p0 .. p3 at the fraction f between p1 and p2.
inline double Cubic(double p0, double p1, double p2, double p3, double f) {
  return p1 + 0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
}

template <typename T>
inline double CubicBetween(const T* x, int n, double t) {
  // Inside the signal the four samples need no holding, and the whole part of a positive time is
  // its truncation.
  if (t >= 1.0 && t < n - 2.0) {
    const int i = static_cast<int>(t);
    const double f = t - static_cast<double>(i);
    const double p0 = x[i - 1], p1 = x[i], p2 = x[i + 1], p3 = x[i + 2];
    return Cubic(p0, p1, p2, p3, f);
  }
  if (n <= 0 || !std::isfinite(t)) return 0;
  // Beyond the ends the held end values are all there is.
  t = std::clamp(t, -2.0, static_cast<double>(n) + 1.0);
  const double floorT = std::floor(t);
  const int i = static_cast<int>(floorT);
  const double f = t - floorT;
  auto at = [&](int k) { return static_cast<double>(x[std::clamp(k, 0, n - 1)]); };
  const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
  return Cubic(p0, p1, p2, p3, f);
}

// x between its samples at base + t for t in [first, first + count), each added to sums[t - first]: the values
// CubicBetween gives. Where every time is inside x and exact (the lowest and the farthest from zero are: so are all
// between), all share one fraction, worked out once, and the loop runs several times at once.
template <typename T>
inline void AddBetween(const T* x, int n, double base, int first, int count, double* sums) {
  const double lo = base + first, hi = base + (first + count - 1);
  if (count > 0 && lo >= 1.0 && hi < n - 2.0 && hi - (first + count - 1) == base && lo - first == base) {
    const int i = static_cast<int>(lo);
    const double f = lo - static_cast<double>(i);
    for (int u = 0; u < count; ++u) sums[u] += Cubic(x[i + u - 1], x[i + u], x[i + u + 1], x[i + u + 2], f);
    return;
  }
  for (int u = 0; u < count; ++u) sums[u] += CubicBetween(x, n, base + (first + u));
}

}  // namespace dsp_between

// The signal between samples: cubic (Catmull-Rom) interpolation of x[0 .. n) at the real
// position t, the ends held.
inline double SampleBetween(const short* x, int n, double t) { return dsp_between::CubicBetween(x, n, t); }
inline double SampleBetween(const float* x, int n, double t) { return dsp_between::CubicBetween(x, n, t); }
