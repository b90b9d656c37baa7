// The signal between its samples, read once per sample by the cycle analyses: here, so that
// each reader's loop has it inline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// x between its samples at base + Step * (first + k) for k in [0, count) (Step 1 or -1), each handed to put(k,
// value): the values CubicBetween gives. Where every time is inside x and exact (the two ends are: so are all
// between), all share one fraction, worked out once, and the cubic's four samples are read without holding the ends,
// several times at once.
template <int Step, typename T, typename Put>
inline void ForEachBetween(const T* x, int n, double base, std::int64_t first, std::int64_t count, Put&& put) {
  static_assert(Step == 1 || Step == -1);
  const double a = base + Step * static_cast<double>(first), b = base + Step * static_cast<double>(first + count - 1);
  if (count > 0 && std::min(a, b) >= 1.0 && std::max(a, b) < n - 2.0 && a - Step * static_cast<double>(first) == base &&
      b - Step * static_cast<double>(first + count - 1) == base) {
    const int i = static_cast<int>(a);
    const double f = a - static_cast<double>(i);
    for (std::int64_t k = 0; k < count; ++k) {
      const T* const p = x + i + Step * k;
      put(k, Cubic(p[-1], p[0], p[1], p[2], f));
    }
    return;
  }
  for (std::int64_t k = 0; k < count; ++k) put(k, CubicBetween(x, n, base + Step * static_cast<double>(first + k)));
}

}  // namespace dsp_between

// The signal between samples: cubic (Catmull-Rom) interpolation of x[0 .. n) at the real
// position t, the ends held.
inline double SampleBetween(const short* x, int n, double t) { return dsp_between::CubicBetween(x, n, t); }
inline double SampleBetween(const float* x, int n, double t) { return dsp_between::CubicBetween(x, n, t); }
