// The top of the F0 bars: the live register's limit, raised to the next 100 Hz above the voice
// as soon as the voice reaches it, and back to the register's limit once more than 3 s have
// passed since the last raise and the voice is below that limit.
#pragma once

#include <cstdint>
#include <functional>

class F0BarRange {
 public:
  static constexpr std::uint32_t kFallMs = 3000;

  // The register's limit, as a register command sets it.
  void Set(double maximum);
  // One idle pass with the voice's F0 at `now` (ms); `registerLimit` selects the register again
  // and answers its limit. True when the maximum changed.
  bool Follow(double f0, std::uint32_t now, const std::function<double()>& registerLimit);
  double Maximum() const { return maximum_; }

  // The next multiple of 100 Hz above an F0.
  static double Raised(double f0);

 private:
  double maximum_ = 0.0;
  std::uint32_t raisedAt_ = 0;
  bool raisePending_ = false;
};
