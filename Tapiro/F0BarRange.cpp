/*
 * Raises the F0 bars' top with the voice and lowers it after a delay.
 */
#include "F0BarRange.h"

void F0BarRange::Set(double maximum) { maximum_ = maximum; }

// The cast drops the fraction before the whole-number division, so 499.9 gives 500 and 500 gives
// 600.
double F0BarRange::Raised(double f0) { return static_cast<double>((static_cast<long>(f0) + 100) / 100 * 100); }

bool F0BarRange::Follow(double f0, std::uint32_t now, const std::function<double()>& registerLimit) {
  if (f0 >= maximum_) {
    maximum_ = Raised(f0);
    raisedAt_ = now;
    raisePending_ = true;
    return true;
  }
  if (!raisePending_ || now - raisedAt_ <= kFallMs) return false;
  const double limit = registerLimit ? registerLimit() : 0.0;
  if (!(limit > f0)) return false;
  maximum_ = limit;
  raisePending_ = false;
  return true;
}
