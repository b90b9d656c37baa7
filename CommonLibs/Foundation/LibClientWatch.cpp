#include "LibClientWatch.h"

#include "Clock.h"
#include "WindowHandles.h"

bool LibClientWatch::ClientGone(unsigned clientWindow) {
  if (clientWindow == 0) return false;
  const std::uint32_t now = torvi::TickCountMs();
  if (lookedAt_ != 0 && now - lookedAt_ < kPeriodMs) return false;
  lookedAt_ = now == 0 ? 1 : now;
  const bool alive = torvi::sys::IsWindow(clientWindow) != FALSE;
  if (alive) seenAlive_ = true;
  return seenAlive_ && !alive;
}
