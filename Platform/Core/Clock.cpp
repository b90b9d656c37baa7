/*
 * Supplies tick time, sleeping and local calendar time on top of POSIX calls. Both clocks first
 * look for a replacement function under g_mutex and read the system only when there is none.
 * Sleeping does not follow a replaced clock: it takes real time.
 */
#include "Clock.h"

#include <mutex>
#include <thread>
#include <time.h>

namespace torvi {
namespace {
std::mutex g_mutex;
std::function<std::uint32_t()> g_source;
std::function<SYSTEMTIME()> g_localTime;
}  // namespace

std::uint32_t TickCountMs() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The source runs with g_mutex held, so it must not call TickCountMs, GetLocalTime or either
    // setter: the mutex is not recursive.
    if (g_source) return g_source();
  }
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  // The cut to 32 bits wraps, yet unsigned subtraction still gives the right interval: from
  // 0xFFFFFFF0 to 0x10 is 32 ms.
  return static_cast<std::uint32_t>(ms);
}

void SetClockSource(std::function<std::uint32_t()> source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_source = std::move(source);
}

void SleepMs(unsigned milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void GetLocalTime(SYSTEMTIME* out) {
  if (out == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_localTime) {
      *out = g_localTime();
      return;
    }
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  SYSTEMTIME t;
  // tm counts years from 1900 and months from 0: 124 and 11 become 2024 and 12.
  t.wYear = static_cast<WORD>(local.tm_year + 1900);
  t.wMonth = static_cast<WORD>(local.tm_mon + 1);
  t.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  t.wDay = static_cast<WORD>(local.tm_mday);
  t.wHour = static_cast<WORD>(local.tm_hour);
  t.wMinute = static_cast<WORD>(local.tm_min);
  // A leap second reads as the last ordinary one, as the system clock shows it.
  t.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
  *out = t;
}

void SetLocalTimeSource(std::function<SYSTEMTIME()> source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_localTime = std::move(source);
}

}  // namespace torvi
