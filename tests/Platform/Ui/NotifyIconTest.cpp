// The notification-area icon: refused without a tray host, kept once per window and identifier
// with its tip, and each click the toolkit reports posted to the owner as (identifier, mouse
// message).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <string>
#include <vector>

#include "CWnd.h"
#include "MessageRecordingWindow.h"
#include "NotifyIcon.h"

using torvi::ui::NotifyActivation;

namespace {

using RecordingWindow = torvi::test::MessageRecordingWindow<CWnd>;

// The condition is evaluated once more after the loop, so one that comes true just as the 30
// seconds run out still counts. It is called repeatedly and should have no side effects.
bool PumpTrayEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A tray host for the test's duration.
struct PretendTray {
  // The probe is global to the process, so the destructor clears it; otherwise a later test would
  // still find a tray.
  PretendTray() { torvi::ui::SetNotifyAreaProbe([] { return true; }); }
  ~PretendTray() { torvi::ui::SetNotifyAreaProbe(nullptr); }
};

}  // namespace

TEST(NotifyIcon, WithoutATrayHostAddingAnswersFalseAndKeepsNothing) {
  RecordingWindow owner;
  torvi::ui::NotifyIconData data;
  data.window = owner.GetSafeHwnd();
  data.id = 100;
  data.callbackMessage = 0xC123;
  data.tip = "KALIMO";
  // Asserted rather than expected, because the refusals below mean something only while there is
  // no tray.
  ASSERT_FALSE(torvi::ui::IsNotifyAreaAvailable()) << "the offscreen platform has no tray";
  EXPECT_FALSE(torvi::ui::AddNotifyIcon(data));
  EXPECT_FALSE(torvi::ui::HasNotifyIcon(data.window, 100));
  EXPECT_FALSE(torvi::ui::ActivateNotifyIcon(data.window, 100, NotifyActivation::Trigger));
  EXPECT_FALSE(torvi::ui::DeleteNotifyIcon(data.window, 100));
}

TEST(NotifyIcon, ClicksReachTheOwnerAsItsCallbackMessage) {
  PretendTray tray;
  RecordingWindow owner;
  torvi::ui::NotifyIconData data;
  data.window = owner.GetSafeHwnd();
  data.id = 100;
  data.callbackMessage = 0xC123;
  data.icon = torvi::ui::IconPicture::Blank(16);
  // The tip is cut to 63 characters, which with a terminator fill a 64-character field: 70 go in
  // and 63 are read back.
  data.tip = std::string(70, 't');
  ASSERT_TRUE(torvi::ui::AddNotifyIcon(data));
  EXPECT_FALSE(torvi::ui::AddNotifyIcon(data)) << "one icon per window and identifier";
  EXPECT_TRUE(torvi::ui::HasNotifyIcon(data.window, 100));
  EXPECT_FALSE(torvi::ui::HasNotifyIcon(data.window, 101));
  EXPECT_EQ(torvi::ui::GetNotifyIconTip(data.window, 100), std::string(63, 't'));

  const struct {
    NotifyActivation activation;
    UINT mouse;
  } cases[] = {{NotifyActivation::Trigger, 513},
               {NotifyActivation::Context, 516},
               {NotifyActivation::DoubleClick, 515},
               {NotifyActivation::MiddleClick, 519}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mouse);
    // Emptied in each round, so that the wait below ends on this round's message and index 0 is
    // that message.
    owner.received.clear();
    ASSERT_TRUE(torvi::ui::ActivateNotifyIcon(data.window, 100, c.activation));
    // The message is posted, not delivered within the call, so events must be processed first. The
    // assertion also keeps received[0] from being read while the list is empty.
    ASSERT_TRUE(PumpTrayEventsUntil([&] { return !owner.received.empty(); }));
    EXPECT_EQ(owner.received[0].message, 0xC123u);
    EXPECT_EQ(owner.received[0].wParam, 100u);
    // The identifier travels in wParam and the mouse message in lParam, so a Context activation
    // arrives as 100 and 516.
    EXPECT_EQ(static_cast<UINT>(owner.received[0].lParam), c.mouse);
  }
  EXPECT_TRUE(torvi::ui::DeleteNotifyIcon(data.window, 100));
  // Once deleted, the icon is unknown: a second delete and an activation are both refused.
  EXPECT_FALSE(torvi::ui::DeleteNotifyIcon(data.window, 100));
  EXPECT_FALSE(torvi::ui::ActivateNotifyIcon(data.window, 100, NotifyActivation::Trigger));
}
