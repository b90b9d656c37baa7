// The worker thread: its begin and end notices reach the engine through the message layer with
// the id and the data, and stopping waits for the procedure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "EngineTestSupport.h"
#include "MessageBus.h"
#include "MessageBusPump.h"
#include "WorkerThread.h"

using torvi::sys::MessageBus;

namespace {

bool PumpUntil(const std::function<bool()>& condition) {
  return torvi::test::PumpBusUntil(condition, std::chrono::seconds(20));
}

unsigned EndAtOnce(WorkerThread* worker) {
  worker->LockData();
  worker->UnlockData();
  worker->SignalEnd();
  return 0;
}

// Computes until asked to stop.
unsigned UntilStopped(WorkerThread* worker) {
  auto* steps = static_cast<std::atomic<int>*>(worker->LockData());
  worker->UnlockData();
  while (!worker->IsStopRequested()) {
    ++*steps;
    std::this_thread::yield();
  }
  worker->SignalEnd();
  return 0;
}

class WorkerThreadTest : public torvi::test::ThreadedEngineTest {};

}  // namespace

TEST_F(WorkerThreadTest, EachWorkerSendsOneBeginAndOneEndWithItsIdAndData) {
  int dataA = 0, dataB = 0;
  WorkerThread a, b;
  EXPECT_EQ(a.GetId(), -1);
  ASSERT_TRUE(a.Start(engine_->GetNextId(), EndAtOnce, &dataA, window_->Handle()));
  ASSERT_TRUE(b.Start(engine_->GetNextId(), EndAtOnce, &dataB, window_->Handle()));
  ASSERT_TRUE(PumpUntil([&] { return engine_->ends.size() == 2 && engine_->begins.size() == 2; }));
  const auto expected = [](int id, int* data) { return std::make_pair(id, reinterpret_cast<LPARAM>(data)); };
  // The end of a quick worker may arrive before its begin: only the pairs count.
  for (const auto& list : {engine_->begins, engine_->ends}) {
    EXPECT_NE(std::find(list.begin(), list.end(), expected(40000, &dataA)), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), expected(40001, &dataB)), list.end());
  }
  a.Stop();  // already finished: returns at once
  EXPECT_TRUE(a.IsFinished());
}

TEST_F(WorkerThreadTest, StoppingWaitsForTheProcedureAndAnUnstartedWorkerStopsAtOnce) {
  {
    WorkerThread idle;
    idle.Stop();
    EXPECT_FALSE(idle.IsFinished());
  }
  std::atomic<int> steps{0};
  auto worker = std::make_unique<WorkerThread>();
  ASSERT_TRUE(worker->Start(7, UntilStopped, &steps, 0));
  EXPECT_FALSE(worker->Start(8, UntilStopped, &steps, 0)) << "one procedure per handle";
  ASSERT_TRUE(PumpUntil([&] { return steps.load() > 10; }));
  worker->Lock();
  EXPECT_TRUE(worker->IsLocked());
  worker->Unlock();
  // The destructor asks the procedure to stop and returns only after its end.
  worker.reset();
  const int after = steps.load();
  std::this_thread::yield();
  EXPECT_EQ(steps.load(), after);
  MessageBus::DispatchPending();
  EXPECT_TRUE(engine_->ends.empty()) << "no owner, no messages";
}
