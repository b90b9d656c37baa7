// Registered messages, posts and broadcasts between real programs of the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <thread>
#include <unistd.h>

#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "Trace.h"
#include "WindowEndpoint.h"
#include "WindowHandles.h"

using namespace torvi::sys;
using torvi::test::EnsureApplication;
using torvi::test::Helper;
using torvi::test::PumpUntil;

namespace {

// Keeps the messages in the order of delivery; Of picks out one number and preserves that order,
// which the order checks rely on.
struct Received {
  std::vector<MSG> messages;
  std::vector<MSG> Of(UINT message) const {
    std::vector<MSG> found;
    for (const auto& msg : messages) {
      if (msg.message == message) found.push_back(msg);
    }
    return found;
  }
};

// The handler holds a reference to received, so the Received must outlive the window. The tests
// declare it first, which makes it the later one to be destroyed.
std::unique_ptr<WindowEndpoint> RecordingWindow(Received& received, bool topLevel = true) {
  EnsureApplication();
  return WindowEndpoint::Create(topLevel, [&received](const MSG& msg) { received.messages.push_back(msg); });
}

// The helper's "msg HWND MESSAGE W L" lines for one message number.
std::vector<std::pair<std::uint32_t, std::int32_t>> ParamsOf(const Helper& helper, UINT message) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> params;
  for (const auto& line : helper.LinesWith("msg ")) {
    unsigned long hwnd, number, w;
    long l;
    // LinesWith has already cut off "msg ". A line without four numbers, or with another message
    // number, is passed over. The parameters are narrowed to 32 bits, the second one signed: for
    // message 49200 the rest "13 49200 5 -5" gives {5, -5}.
    if (std::sscanf(line.c_str(), "%lu %lu %lu %ld", &hwnd, &number, &w, &l) == 4 && number == message) {
      params.emplace_back(static_cast<std::uint32_t>(w), static_cast<std::int32_t>(l));
    }
  }
  return params;
}

class MessageBusTest : public ::testing::Test {
 protected:
  // The filter belongs to the bus, not to a window, and the tests' filters capture local variables
  // by reference. It has to be gone before the next test lets messages through.
  void TearDown() override { MessageBus::SetMessageFilter(nullptr); }
};

}  // namespace

// Three programs take part: the two helpers and this one, which registers the same names
// afterwards and compares its numbers with what the helpers printed.
TEST(RegisteredMessages, OneNumberPerNameInEveryProgram) {
  const std::vector<std::string> names = {"UVOEOA", "UVOABORTACQ", "TORVIRECORDPOLL", "TORVIHEARSTART",
                                          "TORVIMANAGERPOPUP", "TORVIMSGCapturo", "TORVIMSGCapturoINUSE"};
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  // Another spelling of the same names: atoms compare without regard to case.
  for (auto& name : reversed) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  std::vector<std::string> argumentsA = {"register"}, argumentsB = {"register"};
  argumentsA.insert(argumentsA.end(), names.begin(), names.end());
  argumentsB.insert(argumentsB.end(), reversed.begin(), reversed.end());
  // Two programs registering at the same moment, in opposite orders.
  Helper a(argumentsA), b(argumentsB);
  ASSERT_TRUE(a.WaitForExit());
  ASSERT_TRUE(b.WaitForExit());

  std::vector<UINT> numbers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const UINT number = RegisterWindowMessage(names[i]);
    // 0xC000 to 0xFFFF is the range Windows reserves for registered messages.
    EXPECT_GE(number, 0xC000u);
    EXPECT_LE(number, 0xFFFFu);
    EXPECT_EQ(a.WaitForLine(names[i] + "="), std::to_string(number)) << names[i];
    // Undoes the reversal: with seven names, i = 0 looks at reversed[6], which is "uvoeoa", the
    // lower-case form of names[0].
    EXPECT_EQ(b.WaitForLine(reversed[names.size() - 1 - i] + "="), std::to_string(number)) << names[i];
    numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  // unique compares neighbours only, hence the sort before it. It returns the end when nothing was
  // equal.
  EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end()) << "two names share a number";
}

TEST(RegisteredMessages, RefusesNamesThatCannotBeAtoms) {
  // An empty name, one of 256 characters and one with a line break are refused with 0. The 255
  // characters below are the longest length accepted here, so the limit is tested from both sides.
  for (const std::string& name : {std::string(), std::string(256, 'A'), std::string("TWO\nLINES")}) {
    EXPECT_EQ(RegisterWindowMessage(name), 0u) << name.size();
  }
  EXPECT_NE(RegisterWindowMessage(std::string(255, 'A')), 0u);
}

TEST_F(MessageBusTest, PostsFromAnotherProgramPassTheFilterThenReachTheWindowInOrder) {
  Received received;
  auto window = RecordingWindow(received);
  ASSERT_TRUE(window);
  const UINT order = RegisterWindowMessage("TVTESTORDER");
  std::vector<UINT> filtered;
  MessageBus::SetMessageFilter([&](MSG& msg) {
    filtered.push_back(msg.message);
    // FALSE lets the message go on to the window; TRUE would consume it. This filter just records
    // what passes.
    return FALSE;
  });
  // Far more than a socket queues at once: the sender must wait for us, not drop or reorder.
  constexpr int kCount = 300;
  Helper poster({"post", std::to_string(window->Handle()), "TVTESTORDER", std::to_string(kCount)});
  // The messages are received by this thread's event loop, so the wait has to pump it. A plain
  // sleep would leave them undelivered.
  ASSERT_TRUE(PumpUntil([&] { return received.Of(order).size() == kCount; }));
  EXPECT_EQ(poster.WaitForLine("posted "), std::to_string(kCount));
  const auto messages = received.Of(order);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(messages[i].hwnd, window->Handle());
    EXPECT_EQ(messages[i].wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(messages[i].lParam, -static_cast<LPARAM>(i)) << "the second parameter keeps its sign";
  }
  // Counts the test's own message alone, so another message passing through the filter would not
  // disturb the result.
  EXPECT_EQ(std::count(filtered.begin(), filtered.end(), order), kCount);
}

TEST_F(MessageBusTest, FilterConsumesWhatTheWindowThenNeverSees) {
  Received received;
  auto window = RecordingWindow(received);
  ASSERT_TRUE(window);
  const UINT kept = RegisterWindowMessage("TVTESTKEPT");
  const UINT eaten = RegisterWindowMessage("TVTESTEATEN");
  int consumed = 0;
  MessageBus::SetMessageFilter([&](MSG& msg) {
    if (msg.message != eaten) return FALSE;
    ++consumed;
    return TRUE;
  });
  Helper eater({"post", std::to_string(window->Handle()), "TVTESTEATEN", "3"});
  // The "posted " line shows that the three posts were made before the second helper is started.
  // Once the kept message is in, the earlier ones have had their turn, so finding none of them at
  // the window means that they were consumed and are not merely late.
  ASSERT_EQ(eater.WaitForLine("posted "), "3");
  Helper keeper({"post", std::to_string(window->Handle()), "TVTESTKEPT", "1"});
  ASSERT_TRUE(PumpUntil([&] { return received.Of(kept).size() == 1; }));
  EXPECT_EQ(consumed, 3);
  EXPECT_TRUE(received.Of(eaten).empty());
}

TEST_F(MessageBusTest, PostsBetweenTwoOtherProgramsArriveInOrder) {
  Helper listener({"listen"});
  // HandleOf waits for the listener to print its handle, so the target window exists before the
  // poster is started.
  const HWND target = HandleOf(listener);
  ASSERT_NE(target, 0u);
  constexpr int kCount = 200;
  Helper poster({"post", std::to_string(target), "TVTESTPAIR", std::to_string(kCount)});
  const UINT pair = RegisterWindowMessage("TVTESTPAIR");
  // The listener's output is parsed afresh on each pass, since new lines are added while the loop
  // runs.
  ASSERT_TRUE(PumpUntil([&] { return ParamsOf(listener, pair).size() == kCount; }));
  const auto params = ParamsOf(listener, pair);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(params[i].first, static_cast<std::uint32_t>(i));
    EXPECT_EQ(params[i].second, -i);
  }
}

TEST_F(MessageBusTest, BroadcastReachesEveryTopLevelWindowOwnCopyFirstInOrder) {
  Received own, child;
  auto window = RecordingWindow(own);
  auto childWindow = RecordingWindow(child, false);
  ASSERT_TRUE(window && childWindow);
  // One program answers every PING with a broadcast PONG; another only listens.
  Helper echo({"listen", "echo", "TVTESTPING", "TVTESTPONG"});
  Helper other({"listen"});
  // Both helpers must have their windows before the first PING. A window made later would miss the
  // early broadcasts and the counts below would not be reached.
  ASSERT_NE(HandleOf(echo), 0u);
  ASSERT_NE(HandleOf(other), 0u);
  const UINT ping = RegisterWindowMessage("TVTESTPING");
  const UINT pong = RegisterWindowMessage("TVTESTPONG");

  constexpr int kCount = 40;
  // The test does not pump events between the sends, so its own copies pile up in the queue and
  // HasPendingMessages has to stay true on every round.
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(MessageBus::PostMessage(HWND_BROADCAST, ping, static_cast<WPARAM>(i), 0));
    // The sender's own copy is queued at send time, before any program could answer it.
    ASSERT_TRUE(MessageBus::HasPendingMessages());
  }
  ASSERT_TRUE(PumpUntil([&] { return own.Of(pong).size() == kCount && ParamsOf(other, pong).size() == kCount; }));

  // Maps the number carried by each PING to its place in the record. The walk goes in order of
  // arrival, so a PONG whose number is not in the map yet came ahead of the PING it answers.
  std::map<WPARAM, std::size_t> pingAt;
  for (std::size_t at = 0; at < own.messages.size(); ++at) {
    const MSG& msg = own.messages[at];
    EXPECT_EQ(msg.hwnd, window->Handle());
    if (msg.message == ping) pingAt[msg.wParam] = at;
    if (msg.message == pong) {
      ASSERT_TRUE(pingAt.count(msg.wParam)) << "answer " << msg.wParam << " came before our own broadcast";
    }
  }
  const auto pings = own.Of(ping);
  const auto pongs = own.Of(pong);
  // The loop below indexes by position, so the size is settled first.
  ASSERT_EQ(pings.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(pings[i].wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(pongs[i].wParam, static_cast<WPARAM>(i));
  }
  for (Helper* helper : {&echo, &other}) {
    // The wait above counted the PONGs only. The PINGs printed by the helpers come over their own
    // output pipes and need a wait of their own.
    ASSERT_TRUE(PumpUntil([&] { return ParamsOf(*helper, ping).size() == kCount; }));
    const auto received = ParamsOf(*helper, ping);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(received[i].first, static_cast<std::uint32_t>(i));
  }
  EXPECT_TRUE(child.messages.empty()) << "a window that is not top-level got a broadcast";
}

// Follows a handle through both ways of ending: first the program behind it is killed, then a
// window of this program is closed. In both cases IsWindow and a direct post must answer false.
TEST_F(MessageBusTest, DeadProgramsHandleIsNoWindowAndPostsToItDoNothing) {
  Helper listener({"listen"});
  const HWND dead = HandleOf(listener);
  ASSERT_NE(dead, 0u);
  EXPECT_TRUE(IsWindow(dead));
  // Kill also waits for the process to end, so the next check does not race with a program that is
  // still dying.
  listener.Kill();
  EXPECT_FALSE(IsWindow(dead));
  const UINT message = RegisterWindowMessage("TVTESTDEAD");
  EXPECT_FALSE(MessageBus::PostMessage(dead, message, 1, 2));
  // A broadcast names no particular receiver, so it succeeds although the killed program is gone,
  // where the direct post above fails.
  EXPECT_TRUE(MessageBus::PostMessage(HWND_BROADCAST, message, 1, 2));

  // Handles are never given again while the runtime folder lives, so the dead one stays dead.
  Received received;
  auto window = RecordingWindow(received);
  ASSERT_TRUE(window);
  // Handles grow: a new window gets a number above the dead one's instead of filling the gap.
  EXPECT_GT(window->Handle(), dead);
  EXPECT_TRUE(IsWindow(window->Handle()));
  const HWND closed = window->Handle();
  window.reset();
  EXPECT_FALSE(IsWindow(closed));
  EXPECT_FALSE(MessageBus::PostMessage(closed, message, 0, 0));
  for (const HWND never : {HWND{0}, HWND_BROADCAST, HWND{0x7FFFFF00}}) EXPECT_FALSE(IsWindow(never)) << never;
}

// A window's program is known while the window lives; once it is closed, a message about it may
// come from anyone (its program sent it on the way out). No handle and the broadcast never qualify.
TEST_F(MessageBusTest, AWindowsOwnerIsItsProgramUntilTheWindowCloses) {
  Helper listener({"listen"});
  const HWND window = HandleOf(listener);
  ASSERT_NE(window, 0u);
  const auto owner = static_cast<unsigned>(listener.Pid());
  const unsigned self = CurrentProcessId();
  EXPECT_TRUE(WindowBelongsToProcess(window, owner));
  EXPECT_TRUE(WindowOwnerOrClosed(window, owner));
  // With a time-out of 0 this has to answer from the present state, which it can because the
  // window is already there.
  EXPECT_TRUE(WaitForProcessWindow(static_cast<int>(owner), 0));
  EXPECT_FALSE(WindowBelongsToProcess(window, self));
  EXPECT_FALSE(WindowOwnerOrClosed(window, self)) << "another program's message while the window lives";
  listener.Kill();
  ASSERT_TRUE(listener.WaitForExit());
  EXPECT_FALSE(WindowBelongsToProcess(window, owner));
  EXPECT_FALSE(WaitForProcessWindow(static_cast<int>(owner), 60000)) << "an ended program is not waited for";
  // The same question was answered false while the window lived. Only the closing has changed.
  EXPECT_TRUE(WindowOwnerOrClosed(window, self));
  for (const HWND none : {HWND{0}, HWND_BROADCAST}) EXPECT_FALSE(WindowOwnerOrClosed(none, self)) << none;
}

TEST_F(MessageBusTest, PostsWithinTheProgramKeepFullWidthParameters) {
  Received received;
  auto window = RecordingWindow(received);
  ASSERT_TRUE(window);
  const UINT message = RegisterWindowMessage("TVTESTLOCAL");
  int value = 0;
  // An address serves as a value that needs the full width of WPARAM; it is compared and not
  // followed. The -1 shows that the sign of the other parameter survives as well. Between programs
  // the helper tests compare 32-bit values.
  ASSERT_TRUE(MessageBus::PostMessage(window->Handle(), message, reinterpret_cast<WPARAM>(&value), -1));
  ASSERT_TRUE(PumpUntil([&] { return received.messages.size() == 1; }));
  EXPECT_EQ(received.messages[0].wParam, reinterpret_cast<WPARAM>(&value));
  EXPECT_EQ(received.messages[0].lParam, -1);
}

TEST_F(MessageBusTest, MessageFromAnotherUserNeverArrives) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to become another user";
  Received received;
  auto window = RecordingWindow(received);
  ASSERT_TRUE(window);
  const UINT message = RegisterWindowMessage("TVTESTFOREIGN");
  const std::string handle = std::to_string(window->Handle());
  // Capturing starts before the foreign message is sent, so the trace of its refusal is caught.
  torvi::TraceCapture trace;
  // The same well-formed message, once as this user and once after becoming "nobody".
  Helper foreign({"sendas", handle, "TVTESTFOREIGN", "drop"});
  ASSERT_EQ(foreign.WaitForLine("sent"), "");
  ASSERT_TRUE(foreign.WaitForExit());
  // An exit code of 0 is required of both senders. Without it, a message that does not arrive
  // might just not have been sent.
  ASSERT_EQ(foreign.ExitCode(), 0);
  Helper own({"sendas", handle, "TVTESTFOREIGN", "keep"});
  ASSERT_TRUE(own.WaitForExit());
  ASSERT_EQ(own.ExitCode(), 0);
  // Both wait in the socket in that order: once ours is in, the foreign one was judged.
  ASSERT_TRUE(PumpUntil([&] { return !received.Of(message).empty(); }));
  // Exactly one: the message sent as this user came in and the one from "nobody" did not.
  EXPECT_EQ(received.Of(message).size(), 1u);
  EXPECT_TRUE(trace.Contains("from another user"));
}

TEST_F(MessageBusTest, PostsFromAWorkerThreadAreDeliveredOnTheInterfaceThreadInOrder) {
  Received received;
  auto window = RecordingWindow(received);
  ASSERT_TRUE(window);
  const UINT message = RegisterWindowMessage("TVTESTWORKER");
  std::vector<std::thread::id> filteredOn;
  MessageBus::SetMessageFilter([&](MSG&) {
    // The vector is filled without a lock. That holds because the filter runs on the thread that
    // pumps, which the count at the end confirms.
    filteredOn.push_back(std::this_thread::get_id());
    return FALSE;
  });
  constexpr int kCount = 500;
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) MessageBus::PostMessage(window->Handle(), message, static_cast<WPARAM>(i), 0);
  });
  // The loop runs while the worker may still be posting, so sending and delivery overlap.
  ASSERT_TRUE(PumpUntil([&] { return received.messages.size() == kCount; }));
  worker.join();
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(received.messages[i].wParam, static_cast<WPARAM>(i));
  // Compares with the thread running the test. All 500 filter calls must have happened here and
  // none on the worker.
  EXPECT_EQ(std::count(filteredOn.begin(), filteredOn.end(), std::this_thread::get_id()), kCount);
}
