/*
 * Runs a body on a std::thread and publishes its end through two atomics; the event is a flag
 * under a mutex, polled and never waited for.
 */
#include "ThreadHandle.h"

#include <system_error>

namespace torvi::sys {

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<DWORD()> body) {
  Join();
  // Set before the thread exists, or a quick body's false could be overwritten.
  running_ = true;
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      const DWORD code = body();
      // The code goes first: whoever sees running_ false then reads the finished code.
      exitCode_ = code;
      running_ = false;
    });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  return true;
}

void WorkerThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void AutoResetEvent::Set() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = true;
}

void AutoResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool AutoResetEvent::TryWait() {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool was = set_;
  set_ = false;
  return was;
}

}  // namespace torvi::sys
