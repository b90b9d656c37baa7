/*
 * Runs the register selection dialog and the scale and distribution settings pages through
 * scripted user steps, then checks what reached the caller's data. Pages run inside a one-page
 * property sheet, and the register dialog is driven by a modal hook. Controls are addressed by
 * their numeric ids, and the texts and check marks are compared while the window is open. The
 * records, graphs and variables passed in are checked after it closes, because OK is what carries
 * the edits over and Cancel must leave them alone. Defaults saved by one page are read back by a
 * second page through the LibRegistry profile.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cfloat>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "GraphCurve.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "KalimoDlgRegisterSelect.h"
#include "KalimoDlgSettingsDistrib.h"
#include "KalimoDlgSettingsScale.h"
#include "KalimoLib.h"
#include "ScriptedMessages.h"
#include "UserMessage.h"

#include <QLabel>
#include <QPixmap>

namespace {

using MessageSink = torvi::test::ScriptedMessages;

// Runs a sheet with one page, driven by the given steps.
int RunScalesSheet(CPropertyPage& page, const std::function<void(CPropertySheet&)>& steps) {
  // The sheet lives for this call, while the page belongs to the test and must outlive it, since
  // the steps also work on the page directly. The result is the id of the button that ended the
  // sheet, such as IDOK.
  CDlgKalimoPropertySheet sheet("Scales", nullptr, 0, 0, 0);
  sheet.AddPage(&page);
  return torvi::test::RunSheet(sheet, steps);
}

TEST(RegisterSelectTest, ReturnsTheChosenRegisterOrMinusOneAndCancelKeepsTheVariable) {
  struct Case { int click; int expected; };
  // A click of 0 stands for pressing no register button, which must give -1. Otherwise the
  // register is the id less 1110, so 1114 gives 4 and 1112 gives 2.
  for (const Case& c : {Case{0, -1}, Case{1114, 4}, Case{1110, 0}, Case{1112, 2}}) {
    // 77 is neither a register nor -1, so no button may come up checked, and a leftover value
    // would show that OK had not written the variable.
    int chosen = 77;
    CKalimoDlgRegisterSelect dialog(&chosen);
    CDialog::SetModalHook([&](CDialog& shown) {
      EXPECT_EQ(shown.GetWindowText(), "F0 register selection");
      EXPECT_EQ(shown.GetDlgItemText(1114), "Soprano (0-2000 Hz)");
      EXPECT_EQ(shown.GetDlgItemText(1110), "Low (0-150 Hz)");
      for (int id = 1110; id <= 1114; ++id) EXPECT_EQ(shown.IsDlgButtonChecked(id), BST_UNCHECKED);
      EXPECT_LT(shown.GetDlgItemRect(1114).top, shown.GetDlgItemRect(1110).top) << "highest register on top";
      if (c.click != 0) shown.ClickDlgButton(c.click);
      shown.ClickDlgButton(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(chosen, c.expected) << c.click;
  }
  int chosen = 3;
  CKalimoDlgRegisterSelect dialog(&chosen);
  CDialog::SetModalHook([](CDialog& shown) {
    // A register other than the held 3 is picked first; otherwise an unwanted write on Cancel
    // would go unnoticed.
    shown.ClickDlgButton(1114);
    shown.ClickDlgButton(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(chosen, 3);
}

// A register the caller holds (the one chosen last) is offered checked; OK alone keeps it.
TEST(RegisterSelectTest, TheRegisterHeldIsOfferedAsTheChoice) {
  for (int held = 0; held <= 4; ++held) {
    int chosen = held;
    CKalimoDlgRegisterSelect dialog(&chosen);
    CDialog::SetModalHook([&](CDialog& shown) {
      // Exactly one of the five buttons may be checked: with 2 held it is 1112 and the other four
      // are clear.
      for (int id = 1110; id <= 1114; ++id)
        EXPECT_EQ(shown.IsDlgButtonChecked(id), id == 1110 + held ? BST_CHECKED : BST_UNCHECKED) << held;
      shown.ClickDlgButton(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(chosen, held);
  }
  CDialog::SetModalHook(nullptr);
}

// The picture beside the buttons shows the registers from the lowest to the highest: a bitmap of
// the resources that spans the five rows and covers none of the buttons.
TEST(RegisterSelectTest, ThePictureSpansTheRowsBesideTheButtons) {
  int chosen = -1;
  CKalimoDlgRegisterSelect dialog(&chosen);
  CDialog::SetModalHook([](CDialog& shown) {
    const QLabel* picture = nullptr;
    for (const QLabel* label : shown.Widget()->findChildren<QLabel*>()) {
      // Text labels have a null pixmap, so the label that carries an image is the picture.
      if (!label->pixmap().isNull()) picture = label;
    }
    ASSERT_NE(picture, nullptr) << "bitmap 810 is in the resources";
    // A widget's geometry is relative to its parent, so the comparisons below need the button
    // rectangles in the same coordinates.
    const QRect at = picture->geometry();
    for (int id = 1110; id <= 1114; ++id) {
      const CRect button = shown.GetDlgItemRect(id);
      EXPECT_LE(at.right(), button.left) << id;
      // Spanning a row means reaching the middle of its button: one from 20 to 40 needs the
      // picture to cover 30.
      const int middle = (button.top + button.bottom) / 2;
      EXPECT_TRUE(at.top() <= middle && middle <= at.bottom()) << id;
    }
    shown.ClickDlgButton(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  CDialog::SetModalHook(nullptr);
}

// The graph starts with a displayed scale equal to its default, 0 to 500, inside limits of 0 to
// 2000. That leaves room for a maximum that is allowed but not the default, such as 400, and one
// that is refused, such as 3000.
class ScalePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph_.SetVerticalScale("Hz", 0, 500);
    graph_.SetVerticalDefault(0, 500);
    graph_.SetVerticalLimits(0, 2000);
  }
  float VerticalMax() const {
    int unit = 0;
    float y0 = 0, y1 = 0;
    // Fills its arguments by reference; the unit and the lower bound are needed for the call but
    // not returned.
    graph_.GetVerticalScale(unit, y0, y1);
    return y1;
  }
  GraphCurve graph_{"F0"};
};

TEST_F(ScalePageTest, GraphModeTypingAndClearingTheMaximumAndOkSetsTheGraph) {
  CKalimoDlgSettingsScale page(&graph_, 0);
  EXPECT_EQ(RunScalesSheet(page,
                           [&](CPropertySheet& sheet) {
                             // Scale and default agree at 0 to 500, and both automatic boxes, 1056
                             // for the minimum and 1057 for the maximum, come up checked.
                             EXPECT_EQ(page.IsDlgButtonChecked(1056), BST_CHECKED);
                             EXPECT_EQ(page.IsDlgButtonChecked(1057), BST_CHECKED);
                             EXPECT_EQ(page.GetDlgItemText(1052), "0.00");
                             EXPECT_EQ(page.GetDlgItemText(1053), "500.00");
                             EXPECT_EQ(page.GetDlgItemText(1051), "Max (Hz)");
                             EXPECT_EQ(page.GetDlgItemText(1055), "500.00 Hz");
                             page.SetDlgItemText(1053, "400");
                             EXPECT_EQ(page.IsDlgButtonChecked(1057), BST_UNCHECKED);
                             // Box and edit follow each other: typing 400 unchecks the box, and
                             // emptying the edit checks it again. GetMaximum then returns FLT_MAX,
                             // the marker for an automatic end, rather than a number parsed from
                             // empty text.
                             page.SetDlgItemText(1053, "");
                             EXPECT_EQ(page.IsDlgButtonChecked(1057), BST_CHECKED);
                             EXPECT_EQ(page.GetMaximum(), FLT_MAX);
                             page.SetDlgItemText(1053, "400");
                             EXPECT_TRUE(sheet.IsApplyEnabled());
                             sheet.PressButton(IDOK);
                           }),
            IDOK);
  EXPECT_FLOAT_EQ(VerticalMax(), 400);
}

TEST_F(ScalePageTest, RefusedValuesShowTheirMessageAndNeverReachTheGraph) {
  // Collects the message texts in order and has to exist before the sheet runs.
  MessageSink sink;
  CKalimoDlgSettingsScale page(&graph_, 0);
  EXPECT_EQ(RunScalesSheet(page,
                           [&](CPropertySheet& sheet) {
                             page.SetDlgItemText(1053, "3000");
                             // 3000 lies above the limit of 2000. Apply and OK each report it,
                             // hence the same text twice in the list below, and the sheet stays
                             // open for the next steps.
                             sheet.PressButton(ID_APPLY_NOW);
                             sheet.PressButton(IDOK);
                             page.SetDlgItemText(1053, "400");
                             // 450 and 400 are both within the limits, so it is their order that
                             // gets refused.
                             page.SetDlgItemText(1052, "450");
                             sheet.PressButton(IDOK);
                             sheet.PressButton(IDCANCEL);
                           }),
            IDCANCEL);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"Non authorised value", "Non authorised value",
                                                  "Minimum must be < Maximum"}));
  EXPECT_FLOAT_EQ(VerticalMax(), 500);
}

TEST_F(ScalePageTest, RecordModeAutoEndsResetAndDefaultsInTheProfile) {
  ChannelScale scale;
  scale.defaultMin = 0;
  scale.defaultMax = 0;
  // An end of -FLT_MAX or FLT_MAX means automatic. The minimum therefore opens with an empty edit
  // and a checked box, while the maximum shows its 200.
  scale.min = -FLT_MAX;
  scale.max = 200;
  scale.physicalMin = -50;
  scale.physicalMax = 250;
  std::snprintf(scale.unit, sizeof scale.unit, "dB");
  std::snprintf(scale.name, sizeof scale.name, "Intensity");
  CKalimoDlgSettingsScale page(&scale, 0);
  EXPECT_EQ(RunScalesSheet(page,
                           [&](CPropertySheet& sheet) {
                             EXPECT_EQ(page.GetDlgItemText(1052), "");
                             EXPECT_EQ(page.IsDlgButtonChecked(1056), BST_CHECKED);
                             EXPECT_EQ(page.GetDlgItemText(1053), "200.0");
                             EXPECT_EQ(page.GetDlgItemText(1054), "dB");
                             // Unchecking the automatic minimum needs a number to show, and the
                             // page takes the channel's physicalMin, -50.
                             page.ClickDlgButton(1056);
                             EXPECT_EQ(page.GetDlgItemText(1052), "-50.0");
                             // Resets to the record's defaults. Both are 0 here, and the page
                             // shows that pair as two automatic ends, not as a range from 0 to 0.
                             page.ClickDlgButton(1901);
                             EXPECT_EQ(page.GetDlgItemText(1052), "");
                             EXPECT_EQ(page.GetDlgItemText(1053), "");
                             page.SetDlgItemText(1052, "10");
                             // With this box checked, OK also saves the scale as defaults in the
                             // profile, under keys that begin with the channel's name.
                             page.ClickDlgButton(1900);
                             sheet.PressButton(IDOK);
                           }),
            IDOK);
  EXPECT_EQ(scale.max, FLT_MAX);
  EXPECT_FLOAT_EQ(scale.min, 10);
  LibRegistry* registry = LibRegistry::GetInstance();
  // The automatic end is stored as the word Auto and the typed 10 with six decimals, so the values
  // are read as strings.
  EXPECT_STREQ(registry->GetProfileString("Intensity MaxScale", "?"), "Auto");
  EXPECT_STREQ(registry->GetProfileString("Intensity MinScale", "?"), "10.000000");

  CKalimoDlgSettingsScale again(&scale, 0);
  EXPECT_EQ(RunScalesSheet(again,
                           [&](CPropertySheet& sheet) {
                             EXPECT_EQ(again.IsDlgButtonChecked(1900), BST_UNCHECKED);
                             // The record already holds 10, so the reset first empties the fields.
                             // The 10.0 that 1903 then brings back must come from the profile.
                             again.ClickDlgButton(1901);
                             again.ClickDlgButton(1903);
                             EXPECT_EQ(again.GetDlgItemText(1052), "10.0");
                             EXPECT_EQ(again.GetDlgItemText(1053), "");
                             sheet.PressButton(IDCANCEL);
                           }),
            IDCANCEL);
}

TEST(DistribPageTest, ScatterPlotRangeAroundTheMeanEvenBelowZero) {
  struct Case { float y0, y1, lower, upper; };
  // The range is a percentage of the mean's size. For 100 to 300 the mean is 200 and 20 percent of
  // it is 40, giving 160 to 240. For -300 to -100 the mean is -200, and the 40 must stay positive
  // or the two bounds would change places.
  for (const Case& c : {Case{100, 300, 160, 240}, Case{-300, -100, -240, -160}}) {
    GraphCurve plot("F0 plot");
    plot.SetVerticalScale("Hz", c.y0, c.y1);
    plot.SetHorizontalScale("Hz", c.y0, c.y1);
    CKalimoDlgSettingsDistrib page(&plot, 0);
    EXPECT_EQ(RunScalesSheet(page,
                             [&](CPropertySheet& sheet) {
                               // The opening percentage is worked out from the current scale: half
                               // the span of 200 is 100, which is 50 percent of a mean of size
                               // 200.
                               EXPECT_EQ(page.GetDlgItemText(1063), "50");
                               EXPECT_FALSE(page.IsDlgItemVisible(1066)) << "no step for a plot";
                               EXPECT_FALSE(page.IsDlgItemVisible(1065));
                               // The group title shows "&&" as one ampersand, as a mnemonic-escaped text.
                               EXPECT_EQ(page.GetDlgItemText(1060), "Horizontal scale && Vertical scale");
                               page.SetDlgItemText(1063, "20");
                               sheet.PressButton(IDOK);
                             }),
              IDOK);
    int unit = 0;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    plot.GetHorizontalScale(unit, x0, x1);
    plot.GetVerticalScale(unit, y0, y1);
    // Both axes are checked because one percentage sets the two scales together.
    EXPECT_FLOAT_EQ(x0, c.lower);
    EXPECT_FLOAT_EQ(x1, c.upper);
    EXPECT_FLOAT_EQ(y0, c.lower);
    EXPECT_FLOAT_EQ(y1, c.upper);
  }
}

// The range and step spins write the integer of their edits, as the arrows step it.
TEST(DistribPageTest, TheSpinsStepTheIntegerOfTheirEdits) {
  DistribSettings settings;
  settings.width = 20;
  settings.step = 2;
  std::snprintf(settings.name, sizeof settings.name, "Egg");
  CKalimoDlgSettingsDistrib page(&settings, 0);
  RunScalesSheet(page, [&](CPropertySheet& sheet) {
    // Spin 1062 belongs to the width edit 1063, and spin 1065 to the step edit 1066. One step up
    // takes the width from 20 to 21.
    torvi::ui::UpDownArrow(page.GetDlgItem(1062), +1)->click();
    EXPECT_EQ(page.GetDlgItemText(1063), "21");
    EXPECT_EQ(page.GetUpDownPos(1062), 21);
    torvi::ui::UpDownArrow(page.GetDlgItem(1065), -1)->click();
    // The first click takes the step from 2 to 1, and the second must leave it there, as 1 is the
    // lower end.
    torvi::ui::UpDownArrow(page.GetDlgItem(1065), -1)->click();
    EXPECT_EQ(page.GetDlgItemText(1066), "1") << "not below the range";
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(settings.width, 21);
  EXPECT_EQ(settings.step, 1);
}

TEST(DistribPageTest, WidthOutOfRangeIsRefusedAndDefaultsGoToTheProfile) {
  MessageSink sink;
  DistribSettings settings;
  settings.width = 20;
  settings.step = 2;
  std::snprintf(settings.unit, sizeof settings.unit, "Hz");
  std::snprintf(settings.name, sizeof settings.name, "Egg");
  CKalimoDlgSettingsDistrib page(&settings, 0);
  EXPECT_EQ(RunScalesSheet(page,
                           [&](CPropertySheet& sheet) {
                             EXPECT_TRUE(page.IsDlgItemVisible(1066));
                             EXPECT_EQ(page.GetDlgItemText(1068), "Hz");
                             // 0 is just below the allowed 1 to 1000. OK shows the message and
                             // keeps the sheet open, so the record can be checked before valid
                             // numbers are typed.
                             page.SetDlgItemText(1063, "0");
                             sheet.PressButton(IDOK);
                             EXPECT_EQ(settings.width, 20) << "refused, nothing applied";
                             page.SetDlgItemText(1063, "30");
                             page.SetDlgItemText(1066, "5");
                             // Checked before OK, so that 30 and 5 go to the profile as well as to
                             // the record.
                             page.ClickDlgButton(1900);
                             sheet.PressButton(IDOK);
                           }),
            IDOK);
  EXPECT_EQ(sink.texts, std::vector<std::string>{"Please enter an integer between 1 and 1000."});
  EXPECT_EQ(settings.width, 30);
  EXPECT_EQ(settings.step, 5);
  LibRegistry* registry = LibRegistry::GetInstance();
  EXPECT_EQ(registry->GetProfileInt("Egg WidthDistrib", 0), 30);
  EXPECT_EQ(registry->GetProfileInt("Egg StepDistrib", 0), 5);
  CKalimoDlgSettingsDistrib again(&settings, 0);
  EXPECT_EQ(RunScalesSheet(again,
                           [&](CPropertySheet& sheet) {
                             // The record now holds 30 and 5, so the 20 and 2 shown after the
                             // reset are not its current width and step. They also differ from the
                             // saved pair, which makes the load by 1903 visible.
                             again.ClickDlgButton(1901);
                             EXPECT_EQ(again.GetDlgItemText(1063), "20");
                             EXPECT_EQ(again.GetDlgItemText(1066), "2");
                             again.ClickDlgButton(1903);
                             EXPECT_EQ(again.GetDlgItemText(1063), "30");
                             EXPECT_EQ(again.GetDlgItemText(1066), "5");
                             sheet.PressButton(IDCANCEL);
                           }),
            IDCANCEL);
}

}  // namespace
