#include "Clock.h"

#include <mutex>
#include <thread>
#include <time.h>

namespace torvi {
namespace {
std::mutex g_mutex;
std::function<std::uint32_t()> g_source;
}  // namespace

std::uint32_t TickCountMs() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_source) return g_source();
  }
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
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

}  // namespace torvi
