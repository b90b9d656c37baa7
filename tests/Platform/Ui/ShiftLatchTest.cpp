// The Shift latch: a press typed in a frame's window is kept until the next query, once, and
// neither a held key's repeats nor another window's keys count.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "CFrameWnd.h"
#include "CWinApp.h"
#include "ShiftLatch.h"

namespace {

void Type(QWidget* widget, int key, bool repeat = false) {
  QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::NoModifier, QString(), repeat);
  QApplication::sendEvent(widget, &press);
}

TEST(ShiftLatch, APressInTheFrameIsKeptUntilTheNextQuery) {
  CWinApp app;
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame("Latch"));
  torvi::ui::ShiftPressedSinceLastQuery();
  EXPECT_FALSE(torvi::ui::ShiftPressedSinceLastQuery());
  Type(frame.Widget(), Qt::Key_Shift);
  Type(frame.Widget(), Qt::Key_A);
  EXPECT_TRUE(torvi::ui::ShiftPressedSinceLastQuery());
  EXPECT_FALSE(torvi::ui::ShiftPressedSinceLastQuery()) << "one press, one answer";
  Type(frame.Widget(), Qt::Key_Shift, true);
  EXPECT_FALSE(torvi::ui::ShiftPressedSinceLastQuery()) << "a held key's repeats are no new press";
  QWidget other;
  Type(&other, Qt::Key_Shift);
  EXPECT_FALSE(torvi::ui::ShiftPressedSinceLastQuery()) << "typed in another window";
  torvi::ui::NoteShiftPressed();
  EXPECT_TRUE(torvi::ui::ShiftPressedSinceLastQuery());
}

}  // namespace
