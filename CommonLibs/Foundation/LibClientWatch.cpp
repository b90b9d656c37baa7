#include "LibClientWatch.h"

#include <cstdlib>

#include "Clock.h"
#include "LibRecorderClaim.h"
#include "Process.h"
#include "WindowHandles.h"

bool LibClientWatch::ClientGone(unsigned clientWindow) {
  if (clientWindow == 0) return false;
  const std::uint32_t now = torvi::TickCountMs();
  if (lookedAt_ != 0 && now - lookedAt_ < kPeriodMs) return false;
  lookedAt_ = now == 0 ? 1 : now;
  // The program that started this recorder may have gone before its window was ever seen (it
  // ended at once): its process tells, when it named itself.
  if (const char* text = std::getenv(LibRecorderClaim::kClientProcessVariable)) {
    const long process = std::strtol(text, nullptr, 10);
    if (process > 0) return !torvi::sys::IsProcessRunning(static_cast<int>(process));
  }
  const bool alive = torvi::sys::IsWindow(clientWindow) != FALSE;
  if (alive) seenAlive_ = true;
  return seenAlive_ && !alive;
}
