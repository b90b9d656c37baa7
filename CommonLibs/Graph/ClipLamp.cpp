#include "ClipLamp.h"

#include "Clock.h"

namespace clip_lamp {

void Light(BOOL& lamp, std::uint32_t& since) {
  lamp = TRUE;
  since = torvi::TickCountMs();
}

BOOL Idle(BOOL& lamp, std::uint32_t since, bool& expired) {
  expired = false;
  if (!lamp) return 0;
  // Unsigned difference: correct across the 49.7-day wrap of the clock.
  if (torvi::TickCountMs() - since > kHoldMs) {
    lamp = FALSE;
    expired = true;
  }
  return 1;
}

}  // namespace clip_lamp
