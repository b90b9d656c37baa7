#include "MathSonaThread.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "CWnd.h"
#include "DataSignal.h"
#include "DspSampleCopy.h"
#include "DspSona.h"
#include "GraphSona.h"
#include "Trace.h"

namespace {

std::atomic<bool> gRunInline{false};
std::atomic<MathSonaThread::FrameObserver> gFrameObserver{nullptr};

// A sample index of a time, kept within the signal (a window may reach past its ends).
int IndexWithin(const DataSignal& signal, float ms) {
  const unsigned index = signal.MsToIndex(ms);
  return static_cast<int>(std::min<unsigned>(index, signal.GetSampleCount()));
}

}  // namespace

void MathSonaThread::SetRunInline(bool inline_) { gRunInline = inline_; }

void MathSonaThread::SetFrameObserver(FrameObserver observer) { gFrameObserver = observer; }

int MathSonaThread::ScaleOfZeroCode(int zero) {
  if (zero == 0) return 1;
  return zero <= 2000 ? 256 : 16;
}

MathSonaThread::MathSonaThread(int id, DataSignal* signal, GraphSona* graph, float t1Ms, float t2Ms, float windowMs,
                               float stepMs, int emphasis, HWND owner) {
  if (owner == 0 && graph != nullptr && graph->GetWindow() != nullptr) owner = graph->GetWindow()->GetSafeHwnd();
  const short* samples = signal != nullptr ? signal->GetData() : nullptr;
  const int count = samples != nullptr ? static_cast<int>(signal->GetSampleCount()) : 0;
  const int zero = signal != nullptr ? signal->GetZero() : 0;
  if (samples != nullptr && zero != 0) {
    // The signal itself is never modified: offset data is centred and scaled in a copy.
    try {
      copy_.resize(static_cast<std::size_t>(count));
      torvi::dsp::CopyScaledSamples(samples, count, zero, ScaleOfZeroCode(zero), copy_.data());
      samples = copy_.data();
    } catch (const std::bad_alloc&) {
      torvi::TraceText("MathSonaThread, N.E.M for the sample copy\n");
      samples = nullptr;
    }
  }
  const int first = signal != nullptr ? IndexWithin(*signal, t1Ms) : 0;
  const int last = signal != nullptr ? IndexWithin(*signal, t2Ms) : 0;
  const int rate = signal != nullptr ? static_cast<int>(signal->GetSamplingRate()) : 0;
  sona_.reset(new (std::nothrow) cSonaCompute(samples, count, rate, first, last, windowMs, stepMs));
  job_ = {sona_.get(), graph, emphasis};
  torvi::TraceText("starting computing\n");
  if (gRunInline) {
    RunHere(id, Procedure, &job_, owner);
  } else if (!Start(id, Procedure, &job_, owner)) {
    // Without a thread nothing is computed: the end is told as a thread would tell it.
    RunHere(id, [](WorkerThread* worker) -> unsigned {
      worker->SignalEnd();
      return 0;
    }, &job_, owner);
  }
}

MathSonaThread::~MathSonaThread() { Stop(); }

BOOL MathSonaThread::IsFinished() const { return WorkerThread::IsFinished() ? TRUE : FALSE; }

cSonaCompute* MathSonaThread::TakeResult() {
  if (!IsFinished() || !complete_ || taken_) return nullptr;
  taken_ = true;
  return sona_.release();
}

unsigned MathSonaThread::Procedure(WorkerThread* worker) {
  auto* self = static_cast<MathSonaThread*>(worker);
  const Job job = *static_cast<Job*>(worker->LockData());
  worker->UnlockData();
  // A computation whose buffers could not be made ends at once, with nothing to show.
  if (job.sona != nullptr && !job.sona->IsNotValid()) {
    job.sona->Prepare(job.emphasis);
    if (FrameObserver observer = gFrameObserver.load()) {
      // Frame by frame, so that the observer sees each one.
      int done = 0;
      for (;;) {
        if (job.sona->ComputeNextFrame() == 1) {
          self->complete_ = true;
          break;
        }
        observer(self, ++done);
        if (worker->IsStopRequested()) break;
      }
    } else {
      self->complete_ = job.sona->ComputeAll([worker] { return worker->IsStopRequested() != 0; }) == 1;
    }
  }
  torvi::TraceText("computing ended\n");
  worker->SignalEnd();
  return 0;
}
