// An action that waits for a quiet time: each change stamps it with the millisecond clock, and it
// falls due once, at the first look more than its delay after the last stamp (a recomputation
// half a second after a zone last moved, a recorder setting three seconds after a start). The
// clock wraps after 49.7 days; the elapsed time is taken modulo 2^32, so a stamp just before the
// wrap falls due just after it.
#pragma once

#include <cstdint>

class DelayedAction {
 public:
  explicit DelayedAction(std::uint32_t delayMs) : delayMs_(delayMs) {}

  // Pending from now on (a clock reading of 0 counts as 1 ms: 0 means nothing pending).
  void Stamp();
  void Cancel() { stamp_ = 0; }
  bool IsPending() const { return stamp_ != 0; }
  std::uint32_t GetStamp() const { return stamp_; }
  std::uint32_t GetDelay() const { return delayMs_; }
  // True once when the delay has passed since the stamp; the action is then no longer pending.
  bool TakeDue();

  // While set, every pending action is due at the next look whatever its delay: a print made
  // before the quiet time has passed (or with no idle time at all, from the command line) shows
  // what the window shows once it has passed.
  static void SetAllDue(bool allDue);

 private:
  std::uint32_t delayMs_;
  std::uint32_t stamp_ = 0;
};
