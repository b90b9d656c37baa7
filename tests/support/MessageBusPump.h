// Waiting for work that ends on other threads: the notices they post reach their windows only
// when the test's thread dispatches the message bus.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "MessageBus.h"

namespace torvi::test {

// Dispatches the bus until the condition holds; false when it still does not after `limit`.
inline bool PumpBusUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    torvi::sys::MessageBus::DispatchPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace torvi::test
