// The clip indication shared by the live gauges: lit by a sample near full scale, put out on
// the first idle pass more than a second later.
#pragma once

#include <cstdint>

#include "WinTypes.h"

namespace clip_lamp {

constexpr std::uint32_t kHoldMs = 1000;

// Lights the lamp now.
void Light(BOOL& lamp, std::uint32_t& since);
// The idle step: true while the lamp was lit on entry (more idle time wanted); sets expired
// when it has just been put out.
BOOL Idle(BOOL& lamp, std::uint32_t since, bool& expired);

}  // namespace clip_lamp
