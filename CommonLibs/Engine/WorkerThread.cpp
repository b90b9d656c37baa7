/*
 * Runs one procedure on a new thread or on the caller's own, with a posted message at each end of
 * the run carrying the id and the data pointer. Start and RunHere reset the stop and finished
 * flags, and SignalEnd sets the second one under the lock. Stop raises the first, waits for the
 * second and then joins.
 */
#include "WorkerThread.h"

#include <cstdint>

#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "Trace.h"

UINT WorkerThread::RegisterBeginOfThreadMessage() { return torvi::sys::RegisterWindowMessage("TORVIBEGINOFTHREAD"); }

UINT WorkerThread::RegisterEndOfThreadMessage() { return torvi::sys::RegisterWindowMessage("TORVIENDOFTHREAD"); }

WorkerThread::WorkerThread()
    : beginMessage_(RegisterBeginOfThreadMessage()), endMessage_(RegisterEndOfThreadMessage()) {}

WorkerThread::~WorkerThread() {
  if (thread_.joinable() && !finished_.load()) Stop();
  // The thread is joined before its lock goes away: the procedure may still be leaving SignalEnd.
  Join();
}

BOOL WorkerThread::Start(int id, Procedure procedure, void* data, HWND owner) {
  // A thread that has ended stays joinable until it is joined, so a second Start is refused until
  // Stop has run. After RunHere the handle takes no further run.
  if (!procedure || thread_.joinable() || ran_) return FALSE;
  owner_ = owner;
  data_ = data;
  id_ = id;
  // Both flags are reset before the thread exists: a short procedure may end before Start goes on,
  // and a later reset would wipe its end mark.
  stopRequested_ = 0;
  finished_ = 0;
  try {
    thread_ = std::thread([this, procedure] {
      procedure(this);
      // A procedure that returns without signalling would leave Stop waiting for ever.
      if (!finished_.load()) SignalEnd();
    });
  } catch (const std::system_error&) {
    torvi::TraceText("WorkerThread::Start, thread creation failed\n");
    return FALSE;
  }
  PostBegin();
  return TRUE;
}

BOOL WorkerThread::RunHere(int id, Procedure procedure, void* data, HWND owner) {
  if (!procedure || thread_.joinable() || ran_) return FALSE;
  ran_ = true;
  owner_ = owner;
  data_ = data;
  id_ = id;
  stopRequested_ = 0;
  finished_ = 0;
  PostBegin();
  procedure(this);
  if (!finished_.load()) SignalEnd();
  return TRUE;
}

void WorkerThread::PostBegin() {
  if (owner_) {
    torvi::sys::MessageBus::PostMessage(owner_, beginMessage_, static_cast<WPARAM>(id_),
                                        static_cast<LPARAM>(reinterpret_cast<std::intptr_t>(data_)));
  }
}

void WorkerThread::RequestStop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  stopRequested_ = 1;
}

void WorkerThread::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    stopRequested_ = 1;
  }
  while (!finished_.load()) std::this_thread::yield();
  Join();
}

void WorkerThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void WorkerThread::SignalEnd() {
  // The mark and the post share one lock, so another thread that gets 1 from IsFinished knows the
  // post to the owner was already attempted.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  finished_ = 1;
  if (owner_) {
    torvi::sys::MessageBus::PostMessage(owner_, endMessage_, static_cast<WPARAM>(id_),
                                        static_cast<LPARAM>(reinterpret_cast<std::intptr_t>(data_)));
  }
}

int WorkerThread::IsFinished() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return finished_.load();
}

void WorkerThread::Lock() {
  lock_.lock();
  locked_ = 1;
}

void WorkerThread::Unlock() {
  // Cleared while the lock is still held, so it cannot wipe the mark of the next thread to take
  // it.
  locked_ = 0;
  lock_.unlock();
}

void* WorkerThread::LockData() {
  Lock();
  return data_;
}
