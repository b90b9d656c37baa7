// The millisecond clock: unsigned 32 bits, monotonic, one clock for all processes (time stamps
// cross between programs), wrapping after 49.7 days. Tests may replace it with a virtual clock.
#pragma once

#include <cstdint>
#include <functional>

namespace torvi {

std::uint32_t TickCountMs();
// Replaces the clock source; an empty function restores the monotonic clock.
void SetClockSource(std::function<std::uint32_t()> source);
void SleepMs(unsigned milliseconds);

}  // namespace torvi
