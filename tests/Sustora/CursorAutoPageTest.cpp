// The automatic boundaries page: its rules (what OK writes into the engine's block and the
// profile) as a table on the model, and the real page offscreen in a sheet: its texts, the range
// check and the edit that keeps what is being typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CursorAutoModel.h"
#include "DialogLayoutCheck.h"
#include "DlgPropCursorAuto.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "LibRegistry.h"
#include "ScriptedMessages.h"

namespace {

using Page = CDlgPropCursorAuto;

using torvi::test::RunSheet;

// Store writes through the field table and Stored reads through the program's own reader, so a
// test compares what the program itself would find in the profile. The registry handle belongs to
// the fixture, but what it writes stays in the profile.
class CursorAutoPageTest : public ::testing::Test {
 protected:
  // The profile outlives the test: every test starts and ends on the built-in length.
  void SetUp() override { Store(50.0f); }
  void TearDown() override { Store(50.0f); }
  void Store(float length) {
    VoiceBreakSettings s;
    s.maxBreakMs = length;
    WriteProfileFields(registry_, s, sustora::kVoiceBreakFields);
  }
  // The starting -1 is a length no test stores, so a read that leaves the field alone cannot pass
  // for a stored value.
  float Stored() {
    VoiceBreakSettings s;
    s.maxBreakMs = -1;
    sustora::ReadVoiceBreakSettings(registry_, s);
    return s.maxBreakMs;
  }
  LibRegistry registry_{"Kalimo"};
};

}  // namespace

// Each row confirms once on a fresh block and then looks at three places: the block, the model's
// two boxes and the profile.
TEST_F(CursorAutoPageTest, ConfirmRaisesTheFlagForANewLengthOrAnAskedDetectionAndClearsTheBoxes) {
  const struct {
    const char* what;
    float typed;
    int automatic;
    int keep;
    int changed;
    float length;
    float stored;
  } cases[] = {
      {"unchanged length, box clear", 50, 0, 0, 0, 50, 50},
      {"automatic detection with the same length", 50, 1, 0, 1, 50, 50},
      {"a new length", 80, 0, 0, 1, 80, 50},
      {"set as defaults stores the length", 120, 0, 1, 1, 120, 120},
      {"set as defaults with the same length", 50, 0, 1, 0, 50, 50},
  };
  for (const auto& c : cases) {
    // 30 occurs nowhere in the table, so a profile that OK left alone can be told from one it
    // wrote 50 or 120 into.
    Store(30);
    VoiceBreakSettings block;
    block.changed = 1;  // OK starts from a lowered flag
    CursorAutoModel model(&block);
    // The model starts from the block's length, 50, and not from the 30 just stored in the
    // profile.
    EXPECT_FLOAT_EQ(model.length, 50) << c.what;
    model.length = c.typed;
    model.automaticDetection = c.automatic;
    model.keepAsDefault = c.keep;
    model.Confirm(&registry_);
    EXPECT_EQ(block.changed, c.changed) << c.what;
    EXPECT_FLOAT_EQ(block.maxBreakMs, c.length) << c.what;
    EXPECT_EQ(model.automaticDetection, 0) << c.what;
    EXPECT_EQ(model.keepAsDefault, 0) << c.what;
    // The stored column counts only in rows that tick "set as defaults". The row that types 80 has
    // keep 0, so the profile must still hold 30, and the 50 in its last column is not compared.
    EXPECT_FLOAT_EQ(Stored(), c.keep ? c.stored : 30) << c.what;
  }
  // Defaults takes the stored length, Reset the built-in one; without a block nothing is written.
  CursorAutoModel loose(nullptr);
  // 75 differs from the built-in 50, so the two ways of filling the length cannot be mistaken for
  // each other.
  Store(75);
  loose.TakeStoredLength(&registry_);
  EXPECT_FLOAT_EQ(loose.length, 75);
  loose.TakeBuiltInLength();
  EXPECT_FLOAT_EQ(loose.length, 50);
  loose.keepAsDefault = 1;
  loose.Confirm(&registry_);
  // The length was 50 and the box ticked, yet the profile keeps 75: with no block, Confirm leaves
  // the profile alone too.
  EXPECT_FLOAT_EQ(Stored(), 75);
}

TEST_F(CursorAutoPageTest, ThePageShowsItsTextsAndUnticksBothBoxesAfterOk) {
  VoiceBreakSettings block;
  // 40 differs from the 50 that SetUp stored, so finding 40 in the profile at the end proves that
  // the ticked box wrote it.
  block.maxBreakMs = 40;
  Page page(&block);
  EXPECT_EQ(page.GetCaption(), "Auto Detection");
  EXPECT_EQ(page.GetTemplateId(), 17000u);
  RunSheet(page, [&](CPropertySheet& sheet) {
    struct Text { int id; const char* text; };
    for (const Text& t : {Text{17019, "Automatic set of boundaries"}, Text{17010, "Maximal duration of voice breaks"},
                          Text{18002, "Automatic detection"}, Text{1900, "Set as defaults"}, Text{1903, "Defaults"},
                          Text{1901, "Reset"}})
      EXPECT_EQ(page.GetDlgItemText(t.id), t.text) << t.id;
    // The text is compared as a number, so the test does not depend on how many decimals the edit
    // shows.
    EXPECT_FLOAT_EQ(std::stof(page.GetDlgItemText(Page::IDC_LENGTH)), 40.0f);
    sheet.Widget()->show();
    torvi::test::CheckDialogLayout(page, "automatic boundaries page");
    torvi::test::SavePageShot(sheet.Widget(), "sustora-boundaries-page");
    page.ClickDlgButton(Page::IDC_AUTOMATIC);
    page.ClickDlgButton(Page::IDC_KEEP_DEFAULT);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    // Apply confirms without closing the sheet, which lets the cleared boxes be read from the live
    // page.
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_UNCHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_KEEP_DEFAULT), BST_UNCHECKED);
    // OK confirms a second time, now with both boxes clear and the same length, so the flag that
    // the asked detection raised goes down again.
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(block.changed, 0) << "the second confirmation asked for nothing";
  EXPECT_FLOAT_EQ(Stored(), 40.0f);
}

TEST_F(CursorAutoPageTest, TheEditKeepsWhatIsTypedAndTheRangeCheckRefusesAboveFiveHundred) {
  VoiceBreakSettings block;
  Page page(&block);
  RunSheet(page, [&](CPropertySheet& sheet) {
    // These are states passed through while typing. If "50." were rewritten as "50", the decimals
    // of 50.5 could not be entered.
    for (const char* typed : {"50.", "50.5", ""}) {
      page.SetDlgItemText(Page::IDC_LENGTH, typed);
      EXPECT_EQ(page.GetDlgItemText(Page::IDC_LENGTH), typed) << "the edit is never rewritten under the caret";
    }
    // The model holds the last text of the loop, so the empty string has to stay last in the list.
    EXPECT_FLOAT_EQ(page.Model().length, 0.0f) << "an emptied field reads as 0";
    page.SetDlgItemText(Page::IDC_LENGTH, "50.5");
    EXPECT_FLOAT_EQ(page.Model().length, 50.5f);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    // Reset rewrites the edit from the number.
    page.ClickDlgButton(Page::IDC_RESET);
    EXPECT_FLOAT_EQ(std::stof(page.GetDlgItemText(Page::IDC_LENGTH)), 50.0f);
    // Reset has put 50 back, so 50.5 is typed again to give OK a length that differs from the
    // block's.
    page.SetDlgItemText(Page::IDC_LENGTH, "50.5");
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(block.maxBreakMs, 50.5f);
  EXPECT_EQ(block.changed, 1);

  // One text just above the range, one below it and one that is no number; each must bring exactly
  // one message and leave the block as it was.
  for (const char* typed : {"500.1", "-1", "abc"}) {
    // Made anew for each text, so the count of messages starts from zero every time.
    torvi::test::ScriptedMessages messages;
    VoiceBreakSettings refused;
    Page again(&refused);
    const int result = RunSheet(again, [&](CPropertySheet& sheet) {
      again.SetDlgItemText(Page::IDC_LENGTH, typed);
      sheet.PressButton(IDOK);
      // Still open: the refused text is there to be mended.
      EXPECT_EQ(again.GetDlgItemText(Page::IDC_LENGTH), typed) << typed;
      // The refused OK left the sheet open, so Cancel has to end the run, and its id is what
      // RunSheet returns.
      sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL) << typed;
    EXPECT_EQ(messages.texts.size(), 1u) << typed;
    EXPECT_FLOAT_EQ(refused.maxBreakMs, 50.0f) << typed;
    EXPECT_EQ(refused.changed, 0) << typed;
  }
  // Both ends are taken.
  for (const char* typed : {"0", "500"}) {
    torvi::test::ScriptedMessages messages;
    VoiceBreakSettings taken;
    Page edge(&taken);
    RunSheet(edge, [&](CPropertySheet& sheet) {
      edge.SetDlgItemText(Page::IDC_LENGTH, typed);
      sheet.PressButton(IDOK);
    });
    EXPECT_TRUE(messages.texts.empty()) << typed;
    EXPECT_FLOAT_EQ(taken.maxBreakMs, std::stof(typed));
  }
}
