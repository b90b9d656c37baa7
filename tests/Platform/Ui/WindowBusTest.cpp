/*
 * Checks that windows, timers and the wait cursor work through the message bus while a real Qt
 * event loop turns. Messages arrive only while this thread processes events, so the tests post or
 * start something, call PumpUntil, and then look at what the recording window classes have stored.
 * An installed filter sees a message before its window does and can take it away. The last tests
 * start a helper program from the TORVI_BIN folder and check its exit status, or exchange messages
 * with its frame through an endpoint of their own.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BusWindow.h"
#include "CDialog.h"
#include "CFrameWnd.h"
#include "CWaitCursor.h"
#include "CWnd.h"
#include "MessageBus.h"
#include "UiHelperMessages.h"
#include "WindowEndpoint.h"
#include "WindowHandles.h"

namespace {

using torvi::sys::MessageBus;

// The condition is tested before the deadline, so one that already holds succeeds at once. The
// short sleep keeps the loop from spinning when no events are pending; the long default timeout
// costs time only when a test fails.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string UiHelperPath() {
  const char* bin = std::getenv("TORVI_BIN");
  return std::string(bin ? bin : ".") + "/torvi_ui_helper";
}

// Timer messages are left out of posted, so a test can count the other messages exactly even while
// timers run.
class TimedWindow : public CWnd {
 public:
  std::vector<UINT> fired;
  std::vector<MSG> posted;
  void OnTimer(UINT id) override {
    fired.push_back(id);
    if (id == 2) KillTimer(2);  // from the timer's own message
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_TIMER) posted.push_back(MSG{0, message, wParam, lParam, 0});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Restores the application's message filter.
struct FilterScope {
  explicit FilterScope(MessageBus::Filter filter) { MessageBus::SetMessageFilter(std::move(filter)); }
  // Clears the filter instead of putting an earlier one back, so scopes must not be nested.
  // Declare the scope after the variables its filter captures, so that it ends before they do.
  ~FilterScope() { MessageBus::SetMessageFilter(nullptr); }
};

TEST(WindowTimers, TimersReachTheWindowAfterTheFilterUntilKilled) {
  TimedWindow window;
  ASSERT_TRUE(window.Create(nullptr, 50, 50));
  int filtered = 0;
  FilterScope filter([&](MSG& msg) {
    if (msg.message != WM_TIMER) return FALSE;
    ++filtered;
    return msg.wParam == 3 ? TRUE : FALSE;  // the filter may take a timer's message
  });
  EXPECT_EQ(window.SetTimer(1, 20), 1u);
  EXPECT_EQ(window.SetTimer(2, 0), 2u);
  EXPECT_EQ(window.SetTimer(3, 20), 3u);
  // Id 0 asks for an unused id, which must differ from the three already taken.
  const UINT free = window.SetTimer(0, 1000);
  EXPECT_TRUE(free != 0 && free != 1 && free != 2 && free != 3);
  auto count = [&](UINT id) { return std::count(window.fired.begin(), window.fired.end(), id); };
  ASSERT_TRUE(PumpUntil([&] { return count(1) >= 3; }));
  EXPECT_EQ(count(2), 1);  // killed by its first message
  EXPECT_EQ(count(3), 0);
  // At least three messages of timer 1 and one of timer 2 passed the filter on their way to the
  // window.
  EXPECT_GE(filtered, 4);
  EXPECT_TRUE(window.KillTimer(1));
  EXPECT_FALSE(window.KillTimer(1));
  EXPECT_FALSE(window.KillTimer(77));
  const auto before = count(1);
  // Timer 9 serves as a clock: two of its 10 ms ticks leave time for the killed 20 ms timer to
  // show itself if it still ran.
  window.SetTimer(9, 10);
  ASSERT_TRUE(PumpUntil([&] { return count(9) >= 2; }));
  EXPECT_EQ(count(1), before);
}

class TimedDialog : public CDialog {
 public:
  TimedDialog() : CDialog(0) {}
  int ticks = 0;
  void OnTimer(UINT id) override {
    if (id == 1999) ++ticks;
  }
};

TEST(WindowTimers, DialogsHaveThemToo) {
  TimedDialog dialog;
  // The dialog is never created here, yet its timer must start and tick.
  EXPECT_EQ(dialog.SetTimer(1999, 10), 1999u);
  ASSERT_TRUE(PumpUntil([&] { return dialog.ticks >= 2; }));
  EXPECT_TRUE(dialog.KillTimer(1999));
}

class BusFrame : public CFrameWnd {
 public:
  std::vector<MSG> received;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back(MSG{0, message, wParam, lParam, 0});
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(BusWindows, FramesAndViewsAreAddressableAndTheFilterGoesFirst) {
  BusFrame frame;
  // There is no handle until LoadFrame has made the window.
  EXPECT_EQ(frame.GetSafeHwnd(), 0u);
  ASSERT_TRUE(frame.LoadFrame("Bus"));
  const HWND frameHandle = frame.GetSafeHwnd();
  ASSERT_NE(frameHandle, 0u);
  TimedWindow view;
  ASSERT_TRUE(view.Create(nullptr, 40, 40));
  const HWND viewHandle = view.GetSafeHwnd();
  ASSERT_NE(viewHandle, 0u);
  EXPECT_NE(viewHandle, frameHandle);
  std::vector<UINT> filtered;
  FilterScope filter([&](MSG& msg) {
    filtered.push_back(msg.message);
    return msg.message == WM_USER + 9 ? TRUE : FALSE;
  });
  MessageBus::PostMessage(frameHandle, WM_USER + 9, 0, 0);  // taken by the filter
  MessageBus::PostMessage(frameHandle, WM_USER + 1, 11, -1);
  MessageBus::PostMessage(viewHandle, WM_USER + 2, 22, 0);
  MessageBus::PostMessage(HWND_BROADCAST, WM_USER + 3, 33, 0);  // the frame is top-level; the view not
  ASSERT_TRUE(PumpUntil([&] { return frame.received.size() >= 2 && !view.posted.empty(); }));
  // One more round lets a surplus message arrive before the exact counts are checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(frame.received.size(), 2u);
  EXPECT_EQ(frame.received[0].message, WM_USER + 1);
  EXPECT_EQ(frame.received[0].lParam, -1);
  EXPECT_EQ(frame.received[1].message, WM_USER + 3);
  ASSERT_EQ(view.posted.size(), 1u);
  EXPECT_EQ(view.posted[0].wParam, 22u);
  EXPECT_EQ(filtered.front(), WM_USER + 9);
  // The filter saw the four posts once each: the one it took, one for the frame, one for the view,
  // and the broadcast, which only the frame received.
  EXPECT_EQ(filtered.size(), 4u);
  // The window's end is its handle's end.
  frame.DestroyWindow();
  EXPECT_FALSE(torvi::sys::IsWindow(frameHandle));
  EXPECT_TRUE(torvi::sys::IsWindow(viewHandle));
}

TEST(WaitCursor, AWorkerShowsAndEndsItThroughTheInterfaceThread) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  std::atomic<int> step{0};
  // The steps keep both threads in turn: 1 says the wait object exists, 2 lets the worker end it,
  // 3 says it has ended.
  std::thread worker([&] {
    {
      CWaitCursor wait;
      step = 1;
      while (step != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    step = 3;
  });
  ASSERT_TRUE(PumpUntil([&] { return step == 1; }));
  // The object's existence on the worker does not mean the cursor shows yet; that takes event
  // processing on this thread, so it is waited for separately.
  ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::overrideCursor() != nullptr; }));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  step = 2;
  ASSERT_TRUE(PumpUntil([&] { return step == 3 && QGuiApplication::overrideCursor() == nullptr; }));
  worker.join();
  {
    CWaitCursor onInterfaceThread;
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Programs, ThePostedQuitCodeIsTheProcessExitStatus) {
  struct Case {
    const char* code;
    int status;
  };
  // -1 leaves a Linux process as 255: the status holds only the low byte.
  const Case cases[] = {{"7", 7}, {"0", 0}, {"-1", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QProcess process;
    process.start(QString::fromStdString(UiHelperPath()), {"quit", c.code});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.status);
  }
}

TEST(Programs, AnotherProgramsFrameGetsBroadcastsAndIsRaisedOnRequest) {
  std::vector<MSG> received;
  auto endpoint = torvi::sys::WindowEndpoint::Create(false, [&](const MSG& msg) { received.push_back(msg); });
  ASSERT_NE(endpoint, nullptr);
  // The pointer leads into received, which may reallocate when a message arrives, so use it at
  // once and search again after pumping.
  auto find = [&](UINT message) -> const MSG* {
    for (const MSG& m : received) {
      if (m.message == message) return &m;
    }
    return nullptr;
  };
  QProcess helper;
  helper.setProcessChannelMode(QProcess::ForwardedChannels);
  helper.start(QString::fromStdString(UiHelperPath()), {"frame", QString::number(endpoint->Handle())});
  ASSERT_TRUE(helper.waitForStarted(30000));
  // The helper reports ready only after activating its second window and arming its watch, so a
  // raise requested earlier could go unreported.
  ASSERT_TRUE(PumpUntil([&] { return find(kUiTestReady) != nullptr; }));
  const auto frame = static_cast<HWND>(find(kUiTestReady)->wParam);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(torvi::sys::IsWindow(frame));

  MessageBus::PostMessage(HWND_BROADCAST, kUiTestPing, 4321, 0);
  ASSERT_TRUE(PumpUntil([&] { return find(kUiTestPong) != nullptr; }));
  EXPECT_EQ(find(kUiTestPong)->wParam, 4321u);
  EXPECT_EQ(static_cast<HWND>(find(kUiTestPong)->lParam), frame);

  EXPECT_TRUE(BringWindowToTop(frame));
  ASSERT_TRUE(PumpUntil([&] { return find(kUiTestRaised) != nullptr; }));
  EXPECT_EQ(static_cast<HWND>(find(kUiTestRaised)->wParam), frame);

  // The end of its standard input makes the helper post quit code 0, which becomes its exit code.
  helper.closeWriteChannel();
  ASSERT_TRUE(helper.waitForFinished(30000));
  EXPECT_EQ(helper.exitCode(), 0);
  EXPECT_FALSE(torvi::sys::IsWindow(frame));
  EXPECT_FALSE(RaiseSuiteWindow(frame));
}

}  // namespace
