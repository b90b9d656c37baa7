// Named mutexes between real programs: existence, ownership, timed waits, a dead owner.
#include <gtest/gtest.h>

#include <chrono>

#include "IpcTestSupport.h"
#include "NamedMutex.h"

using namespace torvi::sys;
using torvi::test::Helper;

TEST(NamedMutex, ExistsWhileAnyHandleIsOpen) {
  EXPECT_EQ(NamedMutex::Open("TORVIHEARMUTEX"), nullptr);
  // Starts as true, so the false expected below must have been written by Create.
  bool existed = true;
  auto first = NamedMutex::Create("TORVIHEARMUTEX", false, &existed);
  ASSERT_TRUE(first);
  EXPECT_FALSE(existed);
  // Asks for ownership at creation, but the mutex exists already, so the request is not granted.
  auto second = NamedMutex::Create("TORVIHEARMUTEX", true, &existed);
  ASSERT_TRUE(second);
  EXPECT_TRUE(existed);
  EXPECT_FALSE(second->IsOwned()) << "an existing mutex is not taken by Create";
  auto opened = NamedMutex::Open("TORVIHEARMUTEX");
  EXPECT_TRUE(opened);
  // Closing the two creating handles leaves the opened one, which alone must keep the name alive.
  first.reset();
  second.reset();
  EXPECT_TRUE(NamedMutex::Open("TORVIHEARMUTEX")) << "one handle still open";
  opened.reset();
  EXPECT_EQ(NamedMutex::Open("TORVIHEARMUTEX"), nullptr);
  // Names are case-sensitive, and no name reaches outside the runtime folder.
  auto other = NamedMutex::Create("../TorviHearMutex", false, &existed);
  ASSERT_TRUE(other);
  EXPECT_FALSE(existed);
  EXPECT_EQ(NamedMutex::Create("", false), nullptr);
}

TEST(NamedMutex, OwnershipIsCountedAndReleaseByOthersFailsHarmlessly) {
  auto owner = NamedMutex::Create("KALIMORECORDREALTIME", true);
  ASSERT_TRUE(owner && owner->IsOwned());
  auto reader = NamedMutex::Open("KALIMORECORDREALTIME");
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->Release());
  // Ownership is a count: Create makes it 1 and this wait makes it 2. The first Release leaves 1,
  // so the reader times out; the second leaves 0 and the third has nothing to release. It belongs
  // to the handle, since the reader in this same program is kept out.
  EXPECT_EQ(owner->Wait(0), WaitResult::Acquired);
  EXPECT_TRUE(owner->Release());
  EXPECT_EQ(reader->Wait(0), WaitResult::Timeout) << "still owned once";
  EXPECT_TRUE(owner->Release());
  EXPECT_FALSE(owner->Release());
  EXPECT_EQ(reader->Wait(0), WaitResult::Acquired);
}

TEST(NamedMutex, HeldByAnotherProgramTimesOutThenIsFreedWhenItDies) {
  Helper holder({"mutex-hold", "KALIMORECORDERMUTEX"});
  // The rest of the "owned " line: the helper owns the mutex and it did not exist before.
  ASSERT_EQ(holder.WaitForLine("owned "), "1 existed 0");

  bool existed = false;
  auto mutex = NamedMutex::Create("KALIMORECORDERMUTEX", true, &existed);
  ASSERT_TRUE(mutex);
  EXPECT_TRUE(existed);
  EXPECT_FALSE(mutex->IsOwned());
  EXPECT_EQ(mutex->Wait(0), WaitResult::Timeout);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(mutex->Wait(100), WaitResult::Timeout);
  // Only the lower bound is checked, because a loaded machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_FALSE(mutex->Release());

  holder.Kill();
  // The death of the holder frees the mutex, and the waiter sees an ordinary Acquired.
  EXPECT_EQ(mutex->Wait(torvi::test::kPatienceMs), WaitResult::Acquired);
}

TEST(NamedMutex, WaiterInAnotherProgramAcquiresOnRelease) {
  auto mutex = NamedMutex::Create("KALIMORECORDREALTIME", true);
  ASSERT_TRUE(mutex && mutex->IsOwned());
  Helper waiter({"mutex-wait", "KALIMORECORDREALTIME", std::to_string(torvi::test::kPatienceMs)});
  // Waits until the helper has reported that it is waiting, so the release comes after that.
  ASSERT_EQ(waiter.WaitForLine("waiting"), "");
  EXPECT_FALSE(waiter.HasLine("acquired"));
  EXPECT_TRUE(mutex->Release());
  EXPECT_EQ(waiter.WaitForLine("acquired"), "");
  EXPECT_EQ(mutex->Wait(0), WaitResult::Timeout);
  // The helper ends once its input closes, and that gives up the mutex it acquired.
  waiter.CloseInput();
  ASSERT_TRUE(waiter.WaitForExit());
  EXPECT_EQ(mutex->Wait(torvi::test::kPatienceMs), WaitResult::Acquired);
}

TEST(NamedMutex, OpenOfAMissingMutexInAnotherProgramFails) {
  Helper waiter({"mutex-wait", "TORVICENTROVAMUTEX", "0"});
  EXPECT_EQ(waiter.WaitForLine("absent"), "");
}
