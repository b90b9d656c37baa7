// A worker thread the interface thread keeps a handle to: it tells whether the thread still runs
// and, once ended, its exit code; and an unnamed auto-reset event that a worker tests without
// waiting (the interface thread's way to ask it to stop).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "WinTypes.h"

namespace torvi::sys {

class WorkerThread {
 public:
  WorkerThread() = default;
  // Waits for a thread still running.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the body on a new thread (after waiting for an earlier one); false when it could not
  // start.
  bool Start(std::function<DWORD()> body);
  bool IsStarted() const { return thread_.joinable(); }
  // Started and not yet ended.
  bool IsRunning() const { return thread_.joinable() && running_.load(); }
  // The body's result once ended (STILL_ACTIVE, 259, before).
  DWORD GetExitCode() const { return running_.load() ? 259u : exitCode_.load(); }
  // Waits for the thread to end.
  void Join();

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<DWORD> exitCode_{0};
};

class AutoResetEvent {
 public:
  void Set();
  void Reset();
  // True when set, which then resets it.
  bool TryWait();

 private:
  std::mutex mutex_;
  bool set_ = false;
};

}  // namespace torvi::sys
