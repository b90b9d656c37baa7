// Show commands of frames and windows: the two that leave the focus where it is (a server that
// starts minimised, a recorder that follows an analysis program) ask the window system not to
// activate their window; the others ask nothing of the kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "CFrameWnd.h"
#include "CWnd.h"

namespace {

// What a window asks of the window system when it is shown: the offscreen platform of the tests
// activates every window it shows, so the test reads the request that the desktop platforms obey.
bool AsksNotToBeActivated(QWidget* widget) {
  return widget->testAttribute(Qt::WA_ShowWithoutActivating) && widget->windowHandle() != nullptr &&
         widget->windowHandle()->property("_q_showWithoutActivating").toBool();
}

TEST(ShowModes, CommandsWithoutActivationShowWithoutTakingTheFocus) {
  struct Case {
    const char* name;
    int command;
    bool minimised;
    bool quiet;
  };
  for (const Case& c : {Case{"minimised without activation", SW_SHOWMINNOACTIVE, true, true},
                        Case{"shown without activation", SW_SHOWNOACTIVATE, false, true},
                        Case{"minimised", SW_SHOWMINIMIZED, true, false},
                        Case{"shown", SW_SHOWNORMAL, false, false}}) {
    SCOPED_TRACE(c.name);
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame("frame"));
    EXPECT_FALSE(frame.ShowWindow(c.command));
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, 100, 80, "window"));
    EXPECT_FALSE(window.ShowWindow(c.command));
    QApplication::processEvents();

    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_EQ(frame.Widget()->isMinimized(), c.minimised);
    EXPECT_EQ(AsksNotToBeActivated(frame.Widget()), c.quiet);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(window.IsIconic() != FALSE, c.minimised);
    EXPECT_EQ(AsksNotToBeActivated(window.Widget()), c.quiet);
  }

  // Shown without activation once more, a minimised window comes back to its size.
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("restored"));
  frame.ShowWindow(SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(frame.ShowWindow(SW_SHOWNOACTIVATE));
  QApplication::processEvents();
  EXPECT_FALSE(frame.Widget()->isMinimized());
  EXPECT_TRUE(AsksNotToBeActivated(frame.Widget()));
}

// A frame shown normally has room for its view: the size the system gives a new window, three
// quarters of the screen, however little its view asks for; a frame that is moved keeps the size
// it was given.
TEST(ShowModes, ANewFrameShownNormallyTakesThreeQuartersOfTheScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("recorder"));
  frame.ShowWindow(SW_SHOWNOACTIVATE);
  QApplication::processEvents();
  EXPECT_EQ(frame.Widget()->size(), screen * 3 / 4);

  CFrameWnd placed;
  ASSERT_TRUE(placed.LoadFrame("placed"));
  placed.MoveWindow(CRect(10, 10, 310, 210));
  placed.ShowWindow(SW_SHOWNORMAL);
  QApplication::processEvents();
  EXPECT_EQ(placed.Widget()->size(), QSize(300, 200));
}

}  // namespace
