// The millisecond clock: unsigned 32 bits, monotonic, one clock for all processes (time stamps
// cross between programs), wrapping after 49.7 days. Tests may replace it with a virtual clock.
#pragma once

#include <cstdint>
#include <functional>

#include "WinTypes.h"

namespace torvi {

std::uint32_t TickCountMs();
// Replaces the clock source; an empty function restores the monotonic clock.
void SetClockSource(std::function<std::uint32_t()> source);
void SleepMs(unsigned milliseconds);

// The local calendar time, field for field as the system clock gives it (day of week 0 for
// Sunday). Tests may replace its source; an empty function restores the system clock.
void GetLocalTime(SYSTEMTIME* out);
void SetLocalTimeSource(std::function<SYSTEMTIME()> source);

}  // namespace torvi
