/*
 * Feeds the status bar a replaceable keyboard state and checks that an idle pass copies it into
 * the lock panes, leaving the text pane alone.
 */
#include <gtest/gtest.h>

#include "CFrameWnd.h"
#include "CWinApp.h"
#include "KeyboardLocks.h"

namespace {

TEST(StatusIndicators, LockPanesFollowTheKeyboardAtEachIdlePass) {
  torvi::ui::KeyboardLocks locks;
  torvi::ui::SetKeyboardLockSource([&] { return locks; });
  CWinApp app;
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("Indicators"));
  app.m_pMainWnd = &frame;
  const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  ASSERT_TRUE(frame.CreateStatusBar(panes, 4));
  frame.SetPaneText(0, "Ready");
  EXPECT_EQ(frame.GetPaneText(1), "");
  locks.caps = true;
  locks.scroll = true;
  app.RunIdlePasses();
  EXPECT_EQ(frame.GetPaneText(0), "Ready");
  EXPECT_EQ(frame.GetPaneText(1), "CAP");
  EXPECT_EQ(frame.GetPaneText(2), "");
  EXPECT_EQ(frame.GetPaneText(3), "SCRL");
  locks = {false, true, false};
  app.RunIdlePasses();
  EXPECT_EQ(frame.GetPaneText(1), "");
  EXPECT_EQ(frame.GetPaneText(2), "NUM");
  EXPECT_EQ(frame.GetPaneText(3), "");
  // The frame is destroyed before the app, and the source captures a local by reference, so both
  // links are cut before the test returns.
  app.m_pMainWnd = nullptr;
  torvi::ui::SetKeyboardLockSource(nullptr);
}

}  // namespace
