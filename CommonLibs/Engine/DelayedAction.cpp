#include "DelayedAction.h"

#include "Clock.h"

namespace {
bool g_allDue = false;
}

void DelayedAction::SetAllDue(bool allDue) { g_allDue = allDue; }

void DelayedAction::Stamp() {
  stamp_ = torvi::TickCountMs();
  if (stamp_ == 0) stamp_ = 1;
}

bool DelayedAction::TakeDue() {
  if (stamp_ == 0) return false;
  // Unsigned subtraction: the elapsed time is right across the clock's wrap.
  if (!g_allDue && static_cast<std::uint32_t>(torvi::TickCountMs() - stamp_) <= delayMs_) return false;
  stamp_ = 0;
  return true;
}
