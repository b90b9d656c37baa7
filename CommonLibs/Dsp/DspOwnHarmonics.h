// Whether a longer period's harmonics between those of a shorter one are the voice's own: the
// test that tells a voice whose second harmonic dominates (it repeats at half its period nearly as
// well as at the period) from a voice truly at the shorter period, read the same way on a block's
// samples and on a frame's spectrum.
#pragma once

#include <algorithm>
#include <cmath>

namespace torvi::dsp {

// How far (dB, in the mean) the harmonics between the shorter period's must stand above the noise
// halfway to the harmonics beside them, and at most under the weaker of the shorter period's own
// harmonics beside them.
inline constexpr double kOwnHarmonicsClearDb = 15.0;
inline constexpr double kOwnHarmonicsWeakerDb = 12.0;

// Over the harmonics h = 1 .. most of base (places in whatever unit power and peak read: Hz,
// bins) that are not multiples of k: peak(h base) against power() halfway to the harmonics beside
// it, and against the weaker of peak() at the multiples of k beside it. A voice at k x base has only
// noise there; one whose periods alternate (or fall alternately on the sampling grid), faint
// sidebands.
template <typename Power, typename Peak>
bool HasOwnHarmonics(double base, int k, int most, Power power, Peak peak) {
  if (!(base > 0.0) || k < 2) return false;
  double clear = 0.0, weaker = 0.0;
  int places = 0;
  for (int h = 1; h <= most; ++h) {
    if (h % k == 0) continue;
    const double own = peak(h * base), beside = 0.5 * (power((h - 0.5) * base) + power((h + 0.5) * base));
    const int below = h / k * k, above = below + k;
    const double neighbour = below > 0 ? std::min(peak(below * base), peak(above * base)) : peak(above * base);
    if (!(own > 0.0) || !(beside > 0.0) || !(neighbour > 0.0)) continue;
    clear += 10.0 * std::log10(own / beside);
    weaker += 10.0 * std::log10(own / neighbour);
    ++places;
  }
  return places > 0 && clear / places >= kOwnHarmonicsClearDb && weaker / places >= -kOwnHarmonicsWeakerDb;
}

}  // namespace torvi::dsp
