// The reference page: the rules that tie the two references to their check boxes and radio
// buttons, and the page on real widgets (texts, typing, what OK writes, the range refused).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DlgPropRefRhino.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "LibRegistry.h"
#include "RhinoReferences.h"
#include "ScriptedMessages.h"

namespace {

using Page = CDlgPropRefRhino;
using Model = RhinoReferenceModel;

using torvi::test::RunSheet;

}  // namespace

// Each case takes a fresh model, so nothing carries over between cases. The choice is the index of
// the radio, not the value: for the ISC pressure 0, 1 and 2 stand for 100, 150 and 200, and 3 for
// a custom value such as 175. Zero or a negative value leaves the check off and selects no radio
// (-1).
TEST(RhinoReferenceModel, ValuesSelectTheirChecksAndRadios) {
  const struct {
    float isc;
    int check, choice;
  } isc[] = {{0, 0, -1}, {100, 1, 0}, {150, 1, 1}, {175, 1, 3}, {200, 1, 2}, {-5, 0, -1}};
  for (const auto& c : isc) {
    Model m;
    m.Set(c.isc, 0);
    EXPECT_EQ(m.iscCheck, c.check) << c.isc;
    EXPECT_EQ(m.iscChoice, c.choice) << c.isc;
  }
  // The Broms radios have one standard value fewer, so the custom index is 2 here: 150, a standard
  // value for the ISC pressure, is a custom radius.
  const struct {
    float radius;
    int check, choice;
  } radius[] = {{0, 0, -1}, {100, 1, 0}, {150, 1, 2}, {200, 1, 1}};
  for (const auto& c : radius) {
    Model m;
    m.Set(0, c.radius);
    EXPECT_EQ(m.radiusCheck, c.check) << c.radius;
    EXPECT_EQ(m.radiusChoice, c.choice) << c.radius;
  }
}

// Switching a reference off sets its value to 0, which by itself would lose the number. The model
// therefore remembers the last one: 175 goes to 0 and comes back as 175 with the custom radio. A
// model that never had a value falls back on 150 and 200.
TEST(RhinoReferenceModel, OffThenOnRestoresTheLastValueOrTheStandardOne) {
  Model never;
  never.Set(0, 0);
  never.ToggleIsc();
  never.ToggleRadius();
  EXPECT_EQ(never.isc, 150);
  EXPECT_EQ(never.radius, 200);
  Model m;
  m.Set(175, 120);
  m.ToggleIsc();
  m.ToggleRadius();
  EXPECT_EQ(m.isc, 0);
  EXPECT_EQ(m.iscCheck, 0);
  EXPECT_EQ(m.radius, 0);
  m.ToggleIsc();
  m.ToggleRadius();
  EXPECT_EQ(m.isc, 175);
  EXPECT_EQ(m.iscChoice, 3);
  EXPECT_EQ(m.radius, 120);
  // Typed text: its leading number, 0 when it has none.
  const struct {
    const char* text;
    float value;
  } typed[] = {{"150.", 150}, {"175", 175}, {" 12.5 Pa", 12.5f}, {"abc", 0}, {"", 0}, {"-3", -3}};
  for (const auto& t : typed) EXPECT_EQ(Model::LeadingNumber(t.text), t.value) << t.text;
}

// Confirm sets the flag both ways: a 1 left in the block is cleared when the values are the same,
// and a real change raises it. ChooseRadius takes the radio's index, so 0 means a radius of 100.
TEST(RhinoReferenceModel, ConfirmingRaisesTheFlagOnlyForAChange) {
  RhinoReferences block;
  block.changed = 1;
  Model same(&block);
  same.Confirm(&block);
  EXPECT_EQ(block.changed, 0);
  Model other(&block);
  other.ChooseRadius(0);
  other.Confirm(&block);
  EXPECT_EQ(block.changed, 1);
  EXPECT_EQ(block.radius, 100);
  EXPECT_EQ(block.isc, 150);
}

// The profile outlives a test, so the standard references are written before and after each one;
// defaults stored by one test would otherwise become the starting values of the next.
class RhinoReferencePage : public ::testing::Test {
 protected:
  void SetUp() override { WriteProfileFields(registry_, RhinoReferences(), rhino::kReferenceFields); }
  void TearDown() override { WriteProfileFields(registry_, RhinoReferences(), rhino::kReferenceFields); }
  LibRegistry registry_{"Kalimo"};
  RhinoReferences block_;
};

TEST_F(RhinoReferencePage, TextsTypingAndWhatOkWrites) {
  block_.isc = 200;
  block_.radius = 0;
  Page page(&block_);
  EXPECT_EQ(page.GetCaption(), "Settings");
  EXPECT_EQ(RunSheet(page, [&](CPropertySheet& sheet) {
              struct Text {
                int id;
                const char* text;
              };
              for (const Text& t : {Text{20000, "ISC resistance"}, Text{20001, "Reference at"}, Text{20005, "Custom"},
                                    Text{20008, "Broms resistance"}, Text{20009, "Rayon \xE0"}, Text{20012, "Custom"},
                                    Text{20002, "100 Pa"}, Text{20014, "Pa,cc/s"}, Text{1900, "Set as defaults"}})
                EXPECT_EQ(page.GetDlgItemText(t.id), t.text) << t.id;
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_ISC_CHECK), BST_CHECKED);
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_ISC_200), BST_CHECKED);
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_BROMS_CHECK), BST_UNCHECKED);
              // Typing: the radios follow, the text being typed stays as typed.
              page.SetDlgItemText(Page::IDC_ISC, "150.");
              // The text reads as 150, yet the page must not write that number back: the dot would
              // vanish under the user's typing and 150.5 could not be entered.
              EXPECT_EQ(page.GetDlgItemText(Page::IDC_ISC), "150.");
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_ISC_150), BST_CHECKED);
              page.SetDlgItemText(Page::IDC_ISC, "175");
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_ISC_CUSTOM), BST_CHECKED);
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_ISC_150), BST_UNCHECKED);
              EXPECT_TRUE(sheet.IsApplyEnabled());
              // The Broms check on: 200 back.
              page.ClickDlgButton(Page::IDC_BROMS_CHECK);
              // The block came in with a radius of 0, so there is no earlier value to restore and
              // the standard one is taken.
              EXPECT_EQ(page.GetModel().radius, 200);
              EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_RADIUS_200), BST_CHECKED);
              page.ClickDlgButton(Page::IDC_RADIUS_100);
              sheet.PressButton(IDOK);
            }),
            IDOK);
  EXPECT_EQ(block_.isc, 175);
  EXPECT_EQ(block_.radius, 100);
  EXPECT_EQ(block_.changed, 1);
  EXPECT_FLOAT_EQ(registry_.GetProfileFloat("Reference ISC", -1), 150) << "the profile is left alone";
}

TEST_F(RhinoReferencePage, UnchangedValuesClearTheFlagAndDefaultsAreStoredOnRequest) {
  block_.changed = 1;
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) { sheet.PressButton(IDOK); });
  EXPECT_EQ(block_.changed, 0);

  // This page opens on the block the previous one confirmed, and its OK leaves 100 both in the
  // block and in the profile for the third page below.
  Page keep(&block_);
  RunSheet(keep, [&](CPropertySheet& sheet) {
    keep.ClickDlgButton(Page::IDC_ISC_100);
    keep.ClickDlgButton(Page::IDC_KEEP_DEFAULT);
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(registry_.GetProfileFloat("Reference ISC", -1), 100);
  EXPECT_FLOAT_EQ(registry_.GetProfileFloat("Reference Broms", -1), 200);
  // The request holds for one OK only; left set, it would store the defaults again at the next
  // one.
  EXPECT_EQ(keep.keepAsDefault, 0);

  // "Defaults" takes the profile's values, "Reset" the standard ones.
  Page buttons(&block_);
  // The block and the profile both hold 100 and 200 by now, so the radius is first moved to 100 to
  // make the effect of "Defaults" visible. "Reset" shows in the ISC pressure instead, which goes
  // from the profile's 100 to 150.
  RunSheet(buttons, [&](CPropertySheet& sheet) {
    buttons.ClickDlgButton(Page::IDC_RADIUS_100);
    buttons.ClickDlgButton(CKalimoOptionPage::IDC_DEFAULTS);
    EXPECT_EQ(buttons.GetModel().isc, 100);
    EXPECT_EQ(buttons.GetModel().radius, 200);
    buttons.ClickDlgButton(CKalimoOptionPage::IDC_RESET);
    EXPECT_EQ(buttons.GetModel().isc, 150);
    EXPECT_EQ(buttons.IsDlgButtonChecked(Page::IDC_ISC_150), BST_CHECKED);
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(RhinoReferencePage, AValueAboveTheRangeIsRefusedOnSave) {
  torvi::test::ScriptedMessages messages;
  Page page(&block_);
  const int result = RunSheet(page, [&](CPropertySheet& sheet) {
    page.SetDlgItemText(Page::IDC_RADIUS, "1000.5");
    // The refused OK leaves the sheet open with the typed text in place, so it can be corrected.
    // The cancel is what ends the run, hence the IDCANCEL result, and the block keeps its radius
    // of 200 with no change flagged.
    sheet.PressButton(IDOK);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_RADIUS), "1000.5");
    sheet.PressButton(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(block_.radius, 200);
  EXPECT_EQ(block_.changed, 0);
}
