// The handle of one background computation: starts the thread procedure, tells a window of the
// user-interface thread when it starts and ends ("TORVIBEGINOFTHREAD", "TORVIENDOFTHREAD"),
// lets that thread ask it to stop and wait for it, and guards the shared data with one lock.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "WindowMessage.h"

class WorkerThread {
 public:
  // The procedure receives the handle; it calls SignalEnd as its last action.
  using Procedure = unsigned (*)(WorkerThread* worker);

  static UINT RegisterBeginOfThreadMessage();
  static UINT RegisterEndOfThreadMessage();

  WorkerThread();
  // Stops a procedure still running and waits for it.
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the procedure; with an owner, posts the begin message (id, data) to it. FALSE when
  // the handle already runs a procedure or the thread cannot be made.
  BOOL Start(int id, Procedure procedure, void* data, HWND owner);
  // The same run on the calling thread, begin and end notices included: it returns once the
  // procedure has ended. FALSE when the handle already ran a procedure.
  BOOL RunHere(int id, Procedure procedure, void* data, HWND owner);
  // Asks the procedure to stop and waits until it has signalled its end. Returns at once when
  // nothing was started. Must not be called while holding the lock.
  void Stop();
  // Asks the procedure to stop without waiting for it (the procedure itself may ask).
  void RequestStop();
  int IsStopRequested() const { return stopRequested_.load(); }
  // The procedure's last action: marks the end and posts the end message (id, data).
  void SignalEnd();
  int IsFinished() const;
  int GetId() const { return id_; }

  void Lock();
  void Unlock();
  int IsLocked() const { return locked_.load(); }
  void* LockData();
  void UnlockData() { Unlock(); }

 private:
  void Join();
  void PostBegin();
  bool ran_ = false;

  void* data_ = nullptr;
  std::atomic<int> stopRequested_{0};
  std::atomic<int> finished_{0};
  std::atomic<int> locked_{0};
  int id_ = -1;
  HWND owner_ = 0;
  UINT beginMessage_ = 0;
  UINT endMessage_ = 0;
  mutable std::recursive_mutex lock_;
  std::thread thread_;
};
