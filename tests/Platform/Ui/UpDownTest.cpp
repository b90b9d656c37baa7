// The up-down of dialog templates holding a position of its own: set and read back within its
// range, one notice per arrow click with the new position, the buddy's text left to the dialog;
// a reversed range steps the other way.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <vector>

#include "CDialog.h"
#include "DialogControls.h"

namespace {

constexpr UINT kSpinTemplate = 30011;
constexpr int kBuddy = 130;
constexpr int kSpin = 131;

class SpinDialog : public CDialog {
 public:
  SpinDialog() : CDialog(kSpinTemplate) {
    DialogTemplate t;
    t.cx = 120;
    t.cy = 40;
    t.controls = {{kBuddy, DialogControlKind::Edit, 7, 7, 50, 14, "", 0},
                  {kSpin, DialogControlKind::UpDown, 57, 7, 11, 14, "", UDS_POSITIONONLY}};
    torvi::ui::RegisterDialogTemplate(kSpinTemplate, t);
  }
  // The position the dialog read at each notice.
  std::vector<int> moved;
  BOOL OnCommand(UINT id, UINT code) override {
    if (id == kSpin && code == UDN_DELTAPOS) moved.push_back(GetUpDownPos(kSpin));
    return TRUE;
  }
  void Click(int direction) { torvi::ui::UpDownArrow(GetDlgItem(kSpin), direction)->click(); }
};

TEST(UpDownTest, PositionSetAndReadBackWithinTheRangeWithoutNotice) {
  SpinDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.SetUpDownRange(kSpin, 3, 16);
  dialog.SetUpDownPos(kSpin, 8);
  EXPECT_EQ(dialog.GetUpDownPos(kSpin), 8);
  dialog.SetUpDownPos(kSpin, 40);
  EXPECT_EQ(dialog.GetUpDownPos(kSpin), 16) << "kept inside the range";
  dialog.SetUpDownPos(kSpin, -2);
  EXPECT_EQ(dialog.GetUpDownPos(kSpin), 3);
  EXPECT_TRUE(dialog.moved.empty());
  EXPECT_EQ(dialog.GetUpDownPos(kBuddy), 0) << "no up-down there";
}

TEST(UpDownTest, AnArrowGivesOneNoticeWithTheNewPositionAndLeavesTheBuddy) {
  struct Case { int lower, upper, start, direction, expected; };
  const Case cases[] = {
      {3, 16, 8, +1, 9},   // up raises the position
      {3, 16, 8, -1, 7},
      {16, 3, 8, +1, 7},   // a reversed range: up moves toward its upper end, 3
      {16, 3, 8, -1, 9},
      {3, 16, 16, +1, 16}, // at an end: nothing moves, nothing is told
      {16, 3, 3, +1, 3},
  };
  for (const Case& c : cases) {
    SpinDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetUpDownRange(kSpin, c.lower, c.upper);
    dialog.SetUpDownPos(kSpin, c.start);
    dialog.SetDlgItemText(kBuddy, "256");
    dialog.Click(c.direction);
    EXPECT_EQ(dialog.GetUpDownPos(kSpin), c.expected) << c.lower << ".." << c.upper << " from " << c.start;
    if (c.expected == c.start) EXPECT_TRUE(dialog.moved.empty());
    else EXPECT_EQ(dialog.moved, std::vector<int>{c.expected});
    EXPECT_EQ(dialog.GetDlgItemText(kBuddy), "256") << "the dialog writes the buddy";
  }
}

}  // namespace
