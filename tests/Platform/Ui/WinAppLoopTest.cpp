#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>

#include "CWinApp.h"
#include "Clock.h"

namespace {

using torvi::TickCountMs;

// An application whose idle pass waits for a due time, as a delayed recomputation does.
class DelayedWorkApp : public CWinApp {
 public:
  std::uint32_t due = 0;
  std::uint32_t ranAt = 0;
  std::uint32_t ranDue = 0;
  std::uint32_t lastWaitingPass = 0;  // the last pass that found the action not yet due
  long passes = 0;
  long waitingPasses = 0;
  BOOL OnIdle(LONG) override {
    ++passes;
    if (due == 0) return FALSE;
    const std::uint32_t now = TickCountMs();
    if (now - due < 0x80000000u) {
      ranAt = now;
      ranDue = due;
      due = 0;
      PostQuitMessage(0);
      return FALSE;
    }
    lastWaitingPass = now;
    ++waitingPasses;
    return TRUE;
  }
};

TEST(WinAppLoop, ADelayedActionRunsOnTimeWithoutAnyInput) {
  DelayedWorkApp app;
  std::uint32_t asked = 0;
  QTimer::singleShot(0, [&] {
    asked = TickCountMs();
    app.due = asked + 500;
  });
  // A loop that never runs the action would otherwise wait for input forever. The timer ends with
  // the test: a quit posted later would end whatever loop the next tests run.
  QObject test;
  QTimer::singleShot(30000, &test, [] { PostQuitMessage(99); });
  // A pass found it early and asked for more; it ran all the same, before the fallback: the loop
  // woke by itself with no input at all.
  EXPECT_EQ(app.Run(), 0);
  ASSERT_NE(app.ranAt, 0u);
  EXPECT_EQ(app.ranDue, asked + 500);
  ASSERT_GE(app.waitingPasses, 1);
  // On time: never before it was due, and at the first pass after that (how soon that pass comes
  // is the machine's scheduling, not the loop's).
  EXPECT_LT(app.ranAt - app.ranDue, 0x80000000u);
  EXPECT_GE(app.lastWaitingPass - app.ranDue, 0x80000000u) << "the pass before it was still early";
  // Waiting half a second took passes at the retry timer's pace, not a busy loop.
  EXPECT_LT(app.passes, 200);
}

TEST(WinAppLoop, AnIdleProgramSleeps) {
  DelayedWorkApp app;
  QTimer::singleShot(1000, [] { PostQuitMessage(0); });
  app.Run();
  // One pass when the loop first blocks and one after the quitting timer: no passes without
  // anything to do.
  EXPECT_LE(app.passes, 4);
  EXPECT_EQ(app.GetLoopIdlePasses(), app.passes);
}

TEST(WinAppLoop, PostQuitMessageGivesRunItsCode) {
  {
    CWinApp app;
    QTimer::singleShot(0, [] { PostQuitMessage(7); });
    EXPECT_EQ(app.Run(), 7);
    EXPECT_EQ(app.GetQuitCode(), 7);
  }
  {
    // Posted before the loop runs (a failed start): Run ends at once with it.
    CWinApp app;
    PostQuitMessage(-2);
    EXPECT_EQ(app.Run(), -2);
  }
  {
    // A new application starts without the previous one's quit.
    CWinApp app;
    QTimer::singleShot(0, [] { PostQuitMessage(0); });
    EXPECT_EQ(app.Run(), 0);
  }
}

}  // namespace
