// The F0 detection page on real widgets in a property sheet: the register that matches the range
// on activation, the "<=" checks, slider and edit in step, Reset, and what OK writes into the
// block and the profile. Message boxes are answered by a scripted presenter.
#include <gtest/gtest.h>

#include <QSlider>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DialogLayoutCheck.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "KalimoDlgSettingsF0detection.h"
#include "KalimoLib.h"
#include "LibProfileRecord.h"
#include "ScriptedMessages.h"
#include "UserMessage.h"

namespace {

using namespace f0detection;

using ScriptedAnswers = torvi::test::ScriptedMessages;

// Puts the page into a sheet of its own and runs the steps against it. The steps finish by
// pressing OK or Cancel, and the result tells which of them closed the sheet.
int RunMelodySheet(CPropertyPage& page, const std::function<void(CPropertySheet&)>& steps) {
  CDlgKalimoPropertySheet sheet("Melody", nullptr, 0, 1, 0);
  sheet.AddPage(&page);
  return torvi::test::RunSheet(sheet, steps);
}

// The two weights are complementary: a voiced share of 0.35 gives an energy weight of 0.65. Fields
// not set here keep the defaults of PitchParams.
PitchParams Block(float lowest, float highest, float voiced = 0.5f) {
  PitchParams block;
  block.f0Min = lowest;
  block.f0Max = highest;
  block.zcrWeight = voiced;
  block.energyWeight = 1 - voiced;
  return block;
}

// The pages and the tests meet in the same stored profile. A register saved by one test would
// change which ranges the next one recognises, hence the rewrite before each.
class F0DetectionPageTest : public ::testing::Test {
 protected:
  // Every test starts from the built-in registers in the profile.
  void SetUp() override { WriteProfileFields(registry_, F0VoiceRegisters(), kRegisterFields); }
  // Reads the profile anew at each call, so it shows what was really saved and not the copy the
  // page is editing.
  F0VoiceRegisters Stored() {
    F0VoiceRegisters stored;
    ReadProfileFields(registry_, stored, kRegisterFields);
    return stored;
  }
  // Gives the id of the checked register button, 0 if none is checked and -1 if several are. With
  // 1121 and 1123 both checked, the first sets 1121 and the second turns it into -1. Comparing
  // with an id thus also proves that no other button is checked.
  static int Checked(CDialog& page) {
    int checked = 0;
    for (const RegisterEnds& r : kRegisters)
      if (page.IsDlgButtonChecked(r.radio) == BST_CHECKED) checked = checked == 0 ? r.radio : -1;
    return checked;
  }
  LibRegistry registry_{"Kalimo"};
};

TEST_F(F0DetectionPageTest, ActivationChecksTheFirstRegisterOfTheRangeElseSpecialAndCustom) {
  struct Case { float lowest, highest; int radio; const char* custom; };
  // Both ends must agree: 80 to 250 misses the register of 75 to 250 by its lower end alone. With
  // the High register moved to 110 to 440 below, that range checks 1123, while its built-in 100 to
  // 500 matches nothing and falls to Special with the "Custom" label.
  const Case cases[] = {{75, 250, 1122, ""}, {80, 250, 1125, "Custom"}, {50, 125, 1121, ""},
                        {200, 1000, 1124, ""}, {110, 440, 1123, ""}, {100, 500, 1125, "Custom"}};
  // A register changed in the profile is matched by its new ends.
  registry_.WriteProfileFloat("Pitch MinFoHighPitch", 110);
  registry_.WriteProfileFloat("Pitch MaxFoHighPitch", 440);
  for (const Case& c : cases) {
    PitchParams block = Block(c.lowest, c.highest, 0.35f);
    int changed = 0, shown = 0;
    CKalimoDlgSettingsF0detection page(&block, &changed, &shown);
    RunMelodySheet(page, [&](CPropertySheet& sheet) {
      EXPECT_EQ(Checked(page), c.radio) << c.lowest << "-" << c.highest;
      EXPECT_EQ(page.GetDlgItemText(CKalimoDlgSettingsF0detection::IDC_CUSTOM), c.custom) << c.lowest;
      // The third constructor argument is raised once the page has been shown; the second stays 0
      // after Cancel, as checked after the run.
      EXPECT_EQ(shown, 1);
      int lower = -1, upper = -1;
      page.GetTrackbarRange(1134, lower, upper);
      EXPECT_EQ(lower, 0);
      EXPECT_EQ(upper, 100);
      EXPECT_EQ(page.GetTrackbarTicFreq(1134), 10);
      EXPECT_EQ(page.GetTrackbarPos(1134), 35);
      sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(changed, 0);
  }
}

TEST_F(F0DetectionPageTest, TheTemplateShowsTheStringTableTexts) {
  PitchParams block = Block(75, 250);
  // Both flags are optional; most tests here pass null for one or both.
  CKalimoDlgSettingsF0detection page(&block, nullptr, nullptr);
  EXPECT_EQ(page.GetCaption(), "Detection");
  RunMelodySheet(page, [&](CPropertySheet& sheet) {
    struct Text { int id; const char* text; };
    // The last three entries are edits filled from the block. They read "250" and "0.5" without
    // trailing zeros, unlike the "%f" text kept in the profile.
    for (const Text& t : {Text{1120, "Range"}, Text{1051, "Highest val.(Hz)"}, Text{1050, "Lowest val.(Hz)"},
                          Text{1121, "Low"}, Text{1124, "Very High"}, Text{1125, "Special"},
                          Text{1130, "Voiced/unvoiced decision"}, Text{1133, "Voiced"}, Text{1132, "Unvoiced"},
                          Text{1900, "Set as defaults"}, Text{1903, "Defaults"}, Text{1901, "Reset"},
                          Text{1052, "75"}, Text{1053, "250"}, Text{1131, "0.5"}})
      EXPECT_EQ(page.GetDlgItemText(t.id), t.text) << t.id;
    // Rows grow downwards, so the smaller top is the higher button; the ids run in the opposite
    // order.
    EXPECT_LT(page.GetDlgItemRect(1124).top, page.GetDlgItemRect(1121).top) << "the highest register on top";
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(F0DetectionPageTest, EveryTextReadableNothingOverlapsEverythingInside) {
  // 80 to 250 matches no register, so the "Custom" label has text and takes part in the layout
  // check.
  PitchParams block = Block(80, 250);
  CKalimoDlgSettingsF0detection page(&block, nullptr, nullptr);
  RunMelodySheet(page, [&](CPropertySheet& sheet) {
    // Shown first, so that the check and the picture work on widgets that have been laid out.
    sheet.Widget()->show();
    torvi::test::CheckDialogLayout(page, "F0 detection page");
    torvi::test::SavePageShot(sheet.Widget(), "f0-detection-page");
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(F0DetectionPageTest, RegistersFillTheEditsAndTypingMakesTheRangeSpecial) {
  PitchParams block = Block(75, 250);
  CKalimoDlgSettingsF0detection page(&block, nullptr, nullptr);
  RunMelodySheet(page, [&](CPropertySheet& sheet) {
    page.ClickDlgButton(1123);
    EXPECT_EQ(page.GetDlgItemText(1052), "100");
    EXPECT_EQ(page.GetDlgItemText(1053), "500");
    EXPECT_EQ(Checked(page), 1123);
    EXPECT_EQ(page.GetDlgItemText(1911), "");
    // Setting the text counts as typing: the page leaves the High register and marks the range as
    // belonging to none.
    page.SetDlgItemText(1052, "110");
    EXPECT_EQ(Checked(page), 1125);
    EXPECT_EQ(page.GetDlgItemText(1911), "Custom");
    // Special is already checked, yet the click still loads its stored range. The typed 110 is
    // replaced by 50, and the label is cleared because the range is a register's again.
    page.ClickDlgButton(1125);
    EXPECT_EQ(page.GetDlgItemText(1052), "50");
    EXPECT_EQ(page.GetDlgItemText(1911), "");
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(F0DetectionPageTest, StoringARangeChecksItAndTheCheckedRegisterTakesIt) {
  struct Case {
    const char* lowest;
    const char* highest;
    const char* message;  // empty: accepted
  };
  // The order of the checks shows in the message: 3100 to 3200 breaks the upper limit at both ends
  // but names the lowest, and 75 to 20 reports the limit before the reversed order. Equal ends are
  // refused too. The accepted case must stay last: it saves 120 to the profile, which is not reset
  // between cases, and later pages would then fail the check for 100.
  const Case cases[] = {{"20", "250", "Lowest val.(Hz) must be greater than 30"},
                        {"75", "20", "Highest val.(Hz) must be greater than 30"},
                        {"3100", "3200", "Lowest val.(Hz) must be smaller than 3000"},
                        {"75", "3500", "Highest val.(Hz) must be smaller than 3000"},
                        {"300", "250", "Minimum must be < Maximum"},
                        {"250", "250", "Minimum must be < Maximum"},
                        {"120", "480", ""}};
  for (const Case& c : cases) {
    // The single answer serves the refusal box or, in the accepted case, the question that OK asks
    // about saving the registers.
    ScriptedAnswers answers({torvi::IDYES});
    PitchParams block = Block(75, 250);
    CKalimoDlgSettingsF0detection page(&block, nullptr, nullptr);
    RunMelodySheet(page, [&](CPropertySheet& sheet) {
      page.SetDlgItemText(1052, c.lowest);
      page.SetDlgItemText(1053, c.highest);
      // Typing made the range Special; the register checked when "<=" is pressed takes it.
      page.CheckDlgButton(1125, BST_UNCHECKED);
      // Checked directly rather than clicked, since a click would load 100 to 500 over the typed
      // values.
      page.CheckDlgButton(1123, BST_CHECKED);
      page.ClickDlgButton(1910);
      if (*c.message != '\0') {
        ASSERT_EQ(answers.texts.size(), 1u) << c.lowest << "-" << c.highest;
        EXPECT_EQ(answers.texts[0], c.message);
        // The mask keeps only the icon bits of the style, so the buttons of the box are not
        // checked here.
        EXPECT_EQ(answers.styles[0] & 0xF0, torvi::MB_ICONEXCLAMATION);
        EXPECT_FLOAT_EQ(page.GetRegisters().highMin, 100) << "nothing changed";
        sheet.PressButton(IDCANCEL);
        return;
      }
      EXPECT_TRUE(answers.texts.empty());
      EXPECT_FLOAT_EQ(page.GetRegisters().highMin, 120);
      EXPECT_FLOAT_EQ(page.GetRegisters().highMax, 480);
      // Only the checked register takes the range; Special keeps its lower end although typing had
      // selected it.
      EXPECT_FLOAT_EQ(page.GetRegisters().specialMin, 50);
      EXPECT_FLOAT_EQ(Stored().highMin, 100) << "the profile waits for OK";
      sheet.PressButton(IDOK);
    });
  }
  F0VoiceRegisters stored = Stored();
  EXPECT_FLOAT_EQ(stored.highMin, 120);
  EXPECT_FLOAT_EQ(stored.highMax, 480);
}

TEST_F(F0DetectionPageTest, OkAsksBeforeSavingTheRegistersAndWritesAllTenOnlyOnYes) {
  for (int answer : {torvi::IDNO, torvi::IDYES}) {
    // The framework calls this once per test, so the second answer needs its own fresh start.
    SetUp();
    ScriptedAnswers answers({answer});
    PitchParams block = Block(75, 250);
    CKalimoDlgSettingsF0detection page(&block, nullptr, nullptr);
    RunMelodySheet(page, [&](CPropertySheet& sheet) {
      // 60 to 700 is no register's range, so typing it checks Special, and that is where "<="
      // stores it.
      page.SetDlgItemText(1052, "60");
      page.SetDlgItemText(1053, "700");
      page.ClickDlgButton(1910);  // into Special
      sheet.PressButton(IDOK);
    });
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Do you want to save the voice registers ?");
    EXPECT_EQ(answers.styles[0], torvi::MB_YESNO | torvi::MB_ICONQUESTION);
    const F0VoiceRegisters stored = Stored();
    // After No the profile keeps the built-in 50 to 500; after Yes it holds 60 to 700. The
    // untouched Low register reads 50 either way.
    EXPECT_FLOAT_EQ(stored.specialMin, answer == torvi::IDYES ? 60 : 50);
    EXPECT_FLOAT_EQ(stored.specialMax, answer == torvi::IDYES ? 700 : 500);
    EXPECT_FLOAT_EQ(stored.lowMin, 50);
    EXPECT_STREQ(registry_.GetProfileString("Pitch MaxFoSpecialPitch", "x"),
                 answer == torvi::IDYES ? "700.000000" : "500.000000");
  }
}

TEST_F(F0DetectionPageTest, SliderAndEditFollowEachOtherAndResetRestoresTheRegisters) {
  registry_.WriteProfileFloat("Pitch MinFoLowPitch", 60);
  // The first Yes confirms Reset. The second is for OK, which asks again because the registers now
  // differ from the profile: its lower end for Low is still 60.
  ScriptedAnswers answers({torvi::IDYES, torvi::IDYES});
  PitchParams block = Block(75, 250);
  CKalimoDlgSettingsF0detection page(&block, nullptr, nullptr);
  // The registers are read on construction, before the page is in a sheet, so the profile has to
  // be changed earlier.
  EXPECT_FLOAT_EQ(page.GetRegisters().lowMin, 60);
  RunMelodySheet(page, [&](CPropertySheet& sheet) {
    auto* slider = qobject_cast<QSlider*>(page.GetDlgItem(1134));
    ASSERT_NE(slider, nullptr);
    slider->setValue(35);  // as a drag leaves it
    EXPECT_EQ(page.GetDlgItemText(1131), "0.35");
    page.SetDlgItemText(1131, "0.8");
    EXPECT_EQ(page.GetTrackbarPos(1134), 80);
    // As a float, 0.35 is slightly less than 0.35, so simply cutting off its exact hundredfold
    // would give 34.
    page.SetDlgItemText(1131, "0.35");
    EXPECT_EQ(page.GetTrackbarPos(1134), 35) << "hundredths as typed";
    // After the confirmation Reset returns the registers to the built-in ones, selects Special
    // with its 50 to 500 and centres the weight at 0.5. The profile follows only with OK.
    page.ClickDlgButton(1901);
    EXPECT_EQ(page.GetDlgItemText(1052), "50");
    EXPECT_EQ(page.GetDlgItemText(1053), "500");
    EXPECT_EQ(page.GetDlgItemText(1131), "0.5");
    EXPECT_EQ(page.GetTrackbarPos(1134), 50);
    EXPECT_EQ(Checked(page), 1125);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Do you want to reset the voice registers ?");
    EXPECT_FLOAT_EQ(page.GetRegisters().lowMin, 50);
    page.ClickDlgButton(1903);  // "Defaults" does nothing here
    EXPECT_EQ(page.GetDlgItemText(1052), "50");
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(Stored().lowMin, 50);
  EXPECT_FLOAT_EQ(block.f0Min, 50);
  EXPECT_FLOAT_EQ(block.f0Max, 500);
}

TEST_F(F0DetectionPageTest, OkWritesTheBlockAndRaisesTheFlagOnlyOnAChange) {
  {
    // The values are confirmed as they came: the flag stays 0, and no answer is scripted because
    // no register has changed.
    PitchParams block = Block(75, 250);
    int changed = 0;
    CKalimoDlgSettingsF0detection page(&block, &changed, nullptr);
    EXPECT_EQ(RunMelodySheet(page, [&](CPropertySheet& sheet) { sheet.PressButton(IDOK); }), IDOK);
    EXPECT_EQ(changed, 0);
    EXPECT_FLOAT_EQ(block.f0Min, 75);
  }
  {
    PitchParams block = Block(75, 250);
    int changed = 0;
    CKalimoDlgSettingsF0detection page(&block, &changed, nullptr);
    EXPECT_EQ(RunMelodySheet(page,
                             [&](CPropertySheet& sheet) {
                               page.SetDlgItemText(1052, "100");
                               page.SetDlgItemText(1053, "300");
                               page.SetDlgItemText(1131, "0.3");
                               // With this box checked, OK also stores the range and the voiced
                               // weight under the default keys read back below. These are separate
                               // from the register keys.
                               page.CheckDlgButton(1900, BST_CHECKED);
                               sheet.PressButton(IDOK);
                             }),
              IDOK);
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(block.f0Min, 100);
    EXPECT_FLOAT_EQ(block.f0Max, 300);
    EXPECT_FLOAT_EQ(block.zcrWeight, 0.3f);
    // The page keeps the two weights complementary when it writes them: 0.3 leaves 0.7.
    EXPECT_FLOAT_EQ(block.energyWeight, 1 - 0.3f);
    // "Set as defaults" as "%f" text in the C locale.
    EXPECT_STREQ(registry_.GetProfileString("Pitch Lowest", "x"), "100.000000");
    EXPECT_STREQ(registry_.GetProfileString("Pitch Highest", "x"), "300.000000");
    EXPECT_STREQ(registry_.GetProfileString("Pitch Threshold", "x"), "0.300000");
  }
  {
    ScriptedAnswers answers;
    PitchParams block = Block(75, 250);
    int changed = 0;
    CKalimoDlgSettingsF0detection page(&block, &changed, nullptr);
    EXPECT_EQ(RunMelodySheet(page,
                             [&](CPropertySheet& sheet) {
                               page.SetDlgItemText(1052, "20");
                               // A refused OK leaves the sheet open, so the script can go on
                               // typing. First 20 falls outside 30 to 3000, then 260 exceeds the
                               // highest value of 250. Only Cancel ends the run, with the block
                               // and the flag untouched.
                               sheet.PressButton(IDOK);
                               page.SetDlgItemText(1052, "260");
                               sheet.PressButton(IDOK);
                               sheet.PressButton(IDCANCEL);
                             }),
              IDCANCEL);
    EXPECT_EQ(answers.texts,
              (std::vector<std::string>{"Please enter a number between 30 and 3000.", "Minimum must be < Maximum"}));
    EXPECT_EQ(changed, 0);
    EXPECT_FLOAT_EQ(block.f0Min, 75);
  }
}

TEST(F0DetectionRules, SliderPositionsAreTheHundredthsAsTheValueReads) {
  struct Case { float value; int position; };
  // Positions are cut off, not rounded: 0.357 gives 35. Yet 0.29 and 0.57, which a float holds
  // slightly too low, must still give 29 and 57 rather than 28 and 56. Values outside 0 to 1 end
  // at the nearer limit and NAN gives 0; they have to be caught before the conversion to int,
  // which is undefined for a number that does not fit.
  for (const Case& c : {Case{0.35f, 35}, Case{0.8f, 80}, Case{0.357f, 35}, Case{0.0f, 0}, Case{1.0f, 100},
                        Case{0.29f, 29}, Case{0.57f, 57}, Case{-0.5f, 0}, Case{1e30f, 100}, Case{NAN, 0}})
    EXPECT_EQ(SliderPosition(c.value), c.position) << c.value;
}

}  // namespace
