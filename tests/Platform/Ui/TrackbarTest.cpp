// The trackbar of dialog templates: range, ticks and position as the code sets them (silently),
// and a scroll notice for every position the user moves it through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <vector>

#include "CDialog.h"
#include "CWnd.h"

namespace {

constexpr UINT kTrackbarTemplate = 30010;
constexpr int kSlider = 120;

// Registers its own one-slider template and records what the slider reads at the moment of each
// scroll notice, so a test can compare the whole sequence and not just the final position.
class TrackbarDialog : public CDialog {
 public:
  // The base constructor gets the id before the body registers the template, so Create has to wait
  // until construction is complete.
  TrackbarDialog() : CDialog(kTrackbarTemplate) {
    DialogTemplate t;
    t.cx = 240;
    t.cy = 60;
    t.controls = {{kSlider, DialogControlKind::Trackbar, 7, 7, 220, 20, "", TBS_AUTOTICKS}};
    torvi::ui::RegisterDialogTemplate(kTrackbarTemplate, t);
  }
  // The position the dialog read at each scroll notice.
  std::vector<int> scrolled;
  BOOL OnCommand(UINT id, UINT code) override {
    if (id == kSlider && code == TBN_SCROLL) scrolled.push_back(GetTrackbarPos(kSlider));
    return TRUE;
  }
};

// Asks the style where it draws the handle, since that depends on the style as well as on range
// and position. The option is filled by hand from the slider's current state, so the result is
// outdated once the slider moves.
QPoint HandleCentre(QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.subControls = QStyle::SC_All;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
  // Qt reports the buttons still down after the event, so a release carries none while a press or
  // move carries the left one.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

TEST(TrackbarTest, RangeTicksAndPositionReadBackAndTheCodeSendsNoNotice) {
  TrackbarDialog dialog;
  ASSERT_TRUE(dialog.Create());
  int lower = -1, upper = -1;
  dialog.GetTrackbarRange(kSlider, lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 100) << "the system's default range";
  dialog.SetTrackbarRange(kSlider, 0, 10);
  dialog.SetTrackbarTicFreq(kSlider, 2);
  dialog.SetTrackbarPos(kSlider, 7);
  dialog.GetTrackbarRange(kSlider, lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 10);
  EXPECT_EQ(dialog.GetTrackbarTicFreq(kSlider), 2);
  EXPECT_EQ(dialog.GetTrackbarPos(kSlider), 7);
  dialog.SetTrackbarPos(kSlider, 30);
  EXPECT_EQ(dialog.GetTrackbarPos(kSlider), 10) << "kept inside the range";
  // Shrinking the range pulls the position along, from 10 down to 5.
  dialog.SetTrackbarRange(kSlider, 0, 5);
  EXPECT_EQ(dialog.GetTrackbarPos(kSlider), 5);
  // Covers every setter call above, including the two where the position was clamped.
  EXPECT_TRUE(dialog.scrolled.empty());
  // Calls on a control that is not a trackbar read as nothing.
  dialog.GetTrackbarRange(999, lower, upper);
  // The variable still held 10 from the earlier read, so a zero shows that the call wrote to it.
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(dialog.GetTrackbarPos(999), 0);
}

TEST(TrackbarTest, ADragNotifiesOncePerPositionAndAKeyOnce) {
  TrackbarDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOWNORMAL);
  dialog.SetTrackbarRange(kSlider, 0, 100);
  dialog.SetTrackbarTicFreq(kSlider, 10);
  dialog.SetTrackbarPos(kSlider, 20);
  auto* slider = qobject_cast<QSlider*>(dialog.GetDlgItem(kSlider));
  ASSERT_NE(slider, nullptr);
  ASSERT_GT(slider->width(), 200) << "wider than its range: one pixel never skips a position";

  // The press has to land on the handle for the moves to drag it; elsewhere on the groove it would
  // not start a drag from position 20.
  QPoint at = HandleCentre(slider);
  Mouse(slider, QEvent::MouseButtonPress, at);
  // Small steps, some of which land on the same position.
  for (int i = 0; i < 60; ++i) {
    at.rx() += 1;
    Mouse(slider, QEvent::MouseMove, at);
  }
  Mouse(slider, QEvent::MouseButtonRelease, at);
  const int end = dialog.GetTrackbarPos(kSlider);
  ASSERT_GT(end, 25);
  // One notice for each position passed, none for moves that stay on the same one: ending at 50
  // would mean 30 notices, reading 21 to 50.
  ASSERT_EQ(dialog.scrolled.size(), static_cast<size_t>(end - 20));
  for (size_t i = 0; i < dialog.scrolled.size(); ++i) EXPECT_EQ(dialog.scrolled[i], 21 + static_cast<int>(i));

  // Drops the drag's notices so that the comparison below sees only the one from the key, a single
  // step to the right.
  dialog.scrolled.clear();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &press);
  EXPECT_EQ(dialog.scrolled, std::vector<int>{end + 1});
}

}  // namespace
