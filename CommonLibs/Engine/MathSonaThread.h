// The sonagram of a time span of a signal computed on a worker thread, so that the window stays
// live while it runs: the thread computes the frames (spread over the cores), looks for a stop
// request between blocks of them, and tells the owner window when it starts and when it ends. The finished sonagram
// passes to whoever takes it; a computation stopped early leaves nothing to take.
#pragma once

#include <memory>
#include <vector>

#include "WorkerThread.h"

class cSonaCompute;
class DataSignal;
class GraphSona;

class MathSonaThread : public WorkerThread {
 public:
  // What the thread procedure receives.
  struct Job {
    cSonaCompute* sona;
    GraphSona* graph;
    int emphasis;
  };

  // Analyses [t1Ms, t2Ms] of the signal with frames of windowMs every stepMs and starts at once.
  // The notices go to `owner`, or when it is 0 to the window the graph is drawn in (none
  // without either). Offset data is analysed as (code - zero) x 256 for a zero code up to 2000
  // (8-bit data), x 16 above (12-bit data), in a copy of the thread's own.
  MathSonaThread(int id, DataSignal* signal, GraphSona* graph, float t1Ms, float t2Ms, float windowMs, float stepMs,
                 int emphasis, HWND owner = 0);
  // Stops a computation still running and waits for its end.
  ~MathSonaThread() override;

  // Finished: completed, stopped early, or impossible from the start.
  BOOL IsFinished() const;
  // The complete sonagram, which the caller owns from then on; null while the computation runs,
  // after it was stopped early or when it could not be made, and once taken.
  cSonaCompute* TakeResult();
  // The computation, for looking at it once finished (null once taken).
  const cSonaCompute* GetSona() const { return sona_.get(); }

  // Tests: computations run on the calling thread, within the constructor (begin and end notices
  // included), when set.
  static void SetRunInline(bool inline_);
  // Tests: called by the procedure after each computed frame with the number of frames done
  // (the frames are then computed one after the other, with a stop request looked for after each).
  using FrameObserver = void (*)(MathSonaThread* thread, int framesDone);
  static void SetFrameObserver(FrameObserver observer);

  // The zero-code rule of the copy: the factor applied to (code - zero).
  static int ScaleOfZeroCode(int zero);

 private:
  static unsigned Procedure(WorkerThread* worker);

  std::unique_ptr<cSonaCompute> sona_;
  Job job_{};
  std::vector<short> copy_;
  bool complete_ = false;
  bool taken_ = false;
};
