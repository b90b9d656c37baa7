// The closed-quotient page and the EGG phase dialog on real widgets: their English texts and
// pictures, what OK writes into the settings block and the profile, the levels refused, and the
// dialog that changes nothing unless closed with OK.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <functional>
#include <string>

#include "DialogLayoutCheck.h"
#include "DlgPropCQ.h"
#include "DlgWarningEggPhase.h"
#include "GlottraSettings.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "LibRegistry.h"
#include "ScriptedMessages.h"

namespace {

using Page = CDlgPropCQ;
using Phase = CDlgWarningEggPhase;

using torvi::test::RunSheet;

// Puts steps in as the modal hook, so DoModal hands them the dialog, and returns what DoModal
// gives. The earlier hook goes back afterwards, or later dialogs would be driven by these steps
// too. The steps end by pressing OK or Cancel.
int RunDialog(CDialog& dialog, const std::function<void(CDialog&)>& steps) {
  const CDialog::ModalHook previous = CDialog::SetModalHook(steps);
  const int result = dialog.DoModal();
  CDialog::SetModalHook(previous);
  return result;
}

// The picture control shows its bitmap at the bitmap's own size.
void ExpectPicture(const CDialog& dialog, int id, int width, int height) {
  // The cast gives null for a missing control and for one that is not a label. The ASSERT below
  // leaves just this helper; the calling test goes on.
  auto* picture = qobject_cast<QLabel*>(dialog.GetDlgItem(id));
  ASSERT_NE(picture, nullptr) << id;
  EXPECT_FALSE(picture->pixmap().isNull()) << id;
  EXPECT_EQ(picture->pixmap().size(), QSize(width, height)) << id;
  EXPECT_EQ(picture->size(), QSize(width, height)) << id;
  EXPECT_TRUE(picture->isVisible()) << id;
}

// Fixture around two stores: the profile behind registry_, shared between tests, and block_, which
// is new for each test. Store and Stored go to the profile directly, so a test can tell what a
// dialog wrote there from what it wrote into the block.
class EggDialogsTest : public ::testing::Test {
 protected:
  // The profile outlives the test: every test starts and ends on the built-in values.
  void SetUp() override { Store(EggSettings()); }
  // Runs after a failed assertion too, so a broken test does not pass its values on to the next.
  void TearDown() override { Store(EggSettings()); }
  void Store(const EggSettings& s) {
    WriteProfileFields(registry_, s, glottra::kLevelFields);
    WriteProfileFields(registry_, s, glottra::kPhaseFields);
  }
  // The fields start at -1, which no test stores: a field the read leaves alone shows up as -1 and
  // cannot pass for a built-in value.
  EggSettings Stored() {
    EggSettings s;
    s.level = -1;
    s.hideTip = s.reversed = -1;
    glottra::ReadEggSettings(registry_, s);
    return s;
  }
  LibRegistry registry_{"Kalimo"};
  EggSettings block_;
};

TEST_F(EggDialogsTest, ThePageShowsTheStringTableTextsItsPictureAndTheLevel) {
  // Differs from the 0.35 in the profile, so the field must have been filled from the block.
  block_.level = 0.4f;
  Page page(&block_);
  EXPECT_EQ(page.GetCaption(), "EGG settings");
  RunSheet(page, [&](CPropertySheet& sheet) {
    struct Text { int id; const char* text; };
    for (const Text& t : {Text{18210, "Setting EGG phase"}, Text{18211, "Setting EGG phase"},
                          Text{18201, "Closed Quotient"}, Text{18202, "Threshold"}, Text{18206, "Closed"},
                          Text{18208, "Open"}, Text{1900, "Set as defaults"}, Text{1901, "Defaults"},
                          Text{1903, "Reset"}})
      EXPECT_EQ(page.GetDlgItemText(t.id), t.text) << t.id;
    // Compared as a number, so the count of decimals shown does not matter.
    EXPECT_FLOAT_EQ(std::stof(page.GetDlgItemText(Page::IDC_LEVEL)), 0.4f);
    // A Qt widget reports itself visible once its window is shown, and ExpectPicture checks just
    // that.
    sheet.Widget()->show();
    torvi::test::CheckDialogLayout(page, "closed-quotient page");
    ExpectPicture(page, Page::IDC_PICTURE, 240, 112);
    torvi::test::SavePageShot(sheet.Widget(), "egg-cq-page");
    sheet.PressButton(IDCANCEL);
  });
  // Built without a block and never opened; just its template number is looked at.
  Page dynamic;
  EXPECT_EQ(dynamic.GetTemplateId(), 18200u);
}

TEST_F(EggDialogsTest, OkRaisesTheLevelChangedFlagOnlyWhenTheLevelMoved) {
  struct Case {
    const char* what;
    std::function<void(Page&)> act;
    int changed;
    float level;
  };
  const Case cases[] = {
      {"unchanged", [](Page&) {}, 0, 0.35f},
      {"changed", [](Page& p) { p.SetDlgItemText(Page::IDC_LEVEL, "0.5"); }, 1, 0.5f},
      {"Defaults at the built-in level", [](Page& p) {
         // The field is edited and then put back to 0.35, the level the block opened with. The
         // flag stays 0 because the level ends where it began, however often it was changed
         // between.
         p.SetDlgItemText(Page::IDC_LEVEL, "0.6");
         p.ClickDlgButton(1901);
       }, 0, 0.35f},
  };
  for (const Case& c : cases) {
    EggSettings block;
    block.levelChanged = 1;  // OK starts from a lowered flag
    Page page(&block);
    EXPECT_EQ(RunSheet(page, [&](CPropertySheet& sheet) {
                c.act(page);
                sheet.PressButton(IDOK);
              }),
              IDOK)
        << c.what;
    EXPECT_EQ(block.levelChanged, c.changed) << c.what;
    EXPECT_FLOAT_EQ(block.level, c.level) << c.what;
    EXPECT_FLOAT_EQ(Stored().level, 0.35f) << c.what << ": the profile is left alone";
  }
}

// Profile 0.5 and block 0.3 differ, so reading 0.3 back shows that the page's level was stored.
// The flag stays 0, as the level did not move from the block's 0.3: storing depends on the box and
// not on the flag.
TEST_F(EggDialogsTest, SetAsDefaultsStoresTheLevelEvenUnchangedAndUnticksTheBox) {
  EggSettings stored;
  stored.level = 0.5f;
  Store(stored);
  block_.level = 0.3f;
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    page.ClickDlgButton(Page::IDC_KEEP_DEFAULT);
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(block_.levelChanged, 0);
  EXPECT_FLOAT_EQ(Stored().level, 0.3f);
  // The box counts for one OK; left at 1, the next OK would store again.
  EXPECT_EQ(page.keepAsDefault, 0);
}

TEST_F(EggDialogsTest, LevelsOutsideTheOpenIntervalAreRefusedAndThePageStaysOpen) {
  for (const char* typed : {"0", "1", "1.5", "-0.2", "abc"}) {
    // A new recorder for each text, so the count of one below belongs to this refusal alone.
    torvi::test::ScriptedMessages messages;
    block_ = EggSettings();
    Page page(&block_);
    const int result = RunSheet(page, [&](CPropertySheet& sheet) {
      page.SetDlgItemText(Page::IDC_LEVEL, typed);
      sheet.PressButton(IDOK);
      // Still open: the refused text is there to be mended.
      EXPECT_EQ(page.GetDlgItemText(Page::IDC_LEVEL), typed) << typed;
      EXPECT_EQ(page.GetFocusId(), Page::IDC_LEVEL) << typed;
      // The refused OK did not end the sheet, so it needs a second button. The IDCANCEL result
      // below confirms that this one closed it.
      sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL) << typed;
    ASSERT_EQ(messages.texts.size(), 1u) << typed;
    EXPECT_FLOAT_EQ(block_.level, 0.35f) << typed;
    EXPECT_EQ(block_.levelChanged, 0) << typed;
  }
  // Just inside both ends: taken.
  for (const float level : {0.01f, 0.99f}) {
    torvi::test::ScriptedMessages messages;
    block_ = EggSettings();
    Page page(&block_);
    RunSheet(page, [&](CPropertySheet& sheet) {
      // to_string writes six decimals, "0.010000" and "0.990000", enough to read both levels back
      // within the float comparison.
      page.SetDlgItemText(Page::IDC_LEVEL, std::to_string(level).c_str());
      sheet.PressButton(IDOK);
    });
    EXPECT_TRUE(messages.texts.empty()) << level;
    EXPECT_FLOAT_EQ(block_.level, level);
  }
}

TEST_F(EggDialogsTest, ResetTakesTheStoredLevelAndDefaultsTheBuiltInOne) {
  EggSettings stored;
  stored.level = 0.6f;
  Store(stored);
  block_.level = 0.45f;
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    EXPECT_FALSE(sheet.IsApplyEnabled());
    page.ClickDlgButton(1903);
    EXPECT_FLOAT_EQ(page.level, 0.6f);
    EXPECT_FLOAT_EQ(std::stof(page.GetDlgItemText(Page::IDC_LEVEL)), 0.6f);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    page.ClickDlgButton(1901);
    EXPECT_FLOAT_EQ(page.level, 0.35f);
    EXPECT_FLOAT_EQ(std::stof(page.GetDlgItemText(Page::IDC_LEVEL)), 0.35f);
    // Back to 0.6 before OK. It differs from the block's 0.45, hence the raised flag at the end.
    page.ClickDlgButton(1903);
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(block_.level, 0.6f);
  EXPECT_EQ(block_.levelChanged, 1);
}

TEST_F(EggDialogsTest, ThePhaseDialogShowsItsTextsAndPictures) {
  // The profile holds 0 here, so a ticked box can come from this variable alone.
  int reversed = 1;
  Phase dialog(&reversed);
  RunDialog(dialog, [&](CDialog& d) {
    // Texts are compared exactly; the double spaces here and in the long text below belong to
    // them.
    EXPECT_EQ(d.GetWindowText(), "Warning  !");
    struct Text { int id; const char* text; };
    for (const Text& t :
         {Text{18308, "READ USER MANUAL"},
          Text{18310, "To operate correctly this software, perform a recording test with  your EGG system. Zoom in until "
                      "distinguish periods. The EGG curve must have the following wave form: "},
          Text{18312, "Check this option if the EGG curve has the following wave form :"},
          Text{18314, "Hide tip at startup"}, Text{IDOK, "OK"}, Text{IDCANCEL, "Cancel"}})
      EXPECT_EQ(d.GetDlgItemText(t.id), t.text) << t.id;
    EXPECT_EQ(d.IsDlgButtonChecked(Phase::IDC_REVERSED), BST_CHECKED);
    EXPECT_EQ(d.IsDlgButtonChecked(Phase::IDC_HIDE_TIP), BST_UNCHECKED);
    torvi::test::CheckDialogLayout(d, "EGG phase dialog");
    ExpectPicture(d, Phase::IDC_WARNING_PICTURE, 32, 32);
    ExpectPicture(d, Phase::IDC_WAVE_PICTURE, 150, 48);
    ExpectPicture(d, Phase::IDC_REVERSED_PICTURE, 150, 48);
    torvi::test::SavePageShot(d.Widget(), "egg-phase-dialog");
    d.ClickDlgButton(IDCANCEL);
  });
}

// Both clicks would turn a 0 into a 1, in the variable and in the profile, if the boxes took
// effect before OK.
TEST_F(EggDialogsTest, CancelWritesNothingEvenAfterTickingBothBoxes) {
  int reversed = 0;
  Phase dialog(&reversed);
  EXPECT_EQ(RunDialog(dialog, [&](CDialog& d) {
              d.ClickDlgButton(Phase::IDC_REVERSED);
              d.ClickDlgButton(Phase::IDC_HIDE_TIP);
              d.ClickDlgButton(IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(reversed, 0);
  EXPECT_EQ(Stored().hideTip, 0);
  EXPECT_EQ(Stored().reversed, 0);
}

TEST_F(EggDialogsTest, OkStoresBothBoxesAndSetsTheEnginesFlag) {
  // A click toggles the box: from 0 it gives 1, from 1 it gives 0, and without a click the 1
  // stays.
  struct Case { int reversedBefore; bool tickReversed; int reversedAfter; };
  for (const Case c : {Case{0, true, 1}, Case{1, true, 0}, Case{1, false, 1}}) {
    // The hide-tip box opens unticked whatever the profile holds.
    EggSettings stored;
    stored.hideTip = 1;
    stored.reversed = c.reversedBefore;
    Store(stored);
    int reversed = c.reversedBefore;
    Phase dialog(&reversed);
    EXPECT_EQ(RunDialog(dialog, [&](CDialog& d) {
                EXPECT_EQ(d.IsDlgButtonChecked(Phase::IDC_HIDE_TIP), BST_UNCHECKED);
                d.ClickDlgButton(Phase::IDC_HIDE_TIP);
                if (c.tickReversed) d.ClickDlgButton(Phase::IDC_REVERSED);
                d.ClickDlgButton(IDOK);
              }),
              IDOK);
    EXPECT_EQ(reversed, c.reversedAfter);
    EXPECT_EQ(Stored().hideTip, 1);
    EXPECT_EQ(Stored().reversed, c.reversedAfter);
  }
  // Closed with OK and the box left unticked: "HideTip" = 0.
  int reversed = 0;
  Phase dialog(&reversed);
  RunDialog(dialog, [&](CDialog& d) { d.ClickDlgButton(IDOK); });
  // The last pass of the loop left 1 in the profile, so the 0 was written by this OK.
  EXPECT_EQ(Stored().hideTip, 0);
}

// The phase dialog opens from inside the running sheet, so the hook is set around the whole run
// and put back by hand. The count of 1 shows that it met the phase dialog and nothing else.
TEST_F(EggDialogsTest, ThePagesButtonOpensThePhaseDialogOnTheBlocksFlag) {
  Page page(&block_);
  int shown = 0;
  const CDialog::ModalHook previous = CDialog::SetModalHook([&](CDialog& d) {
    ++shown;
    EXPECT_EQ(d.GetTemplateId(), 18305u);
    d.ClickDlgButton(Phase::IDC_REVERSED);
    d.ClickDlgButton(IDOK);
  });
  RunSheet(page, [&](CPropertySheet& sheet) {
    page.ClickDlgButton(Page::IDC_PHASE);
    sheet.PressButton(IDCANCEL);
  });
  CDialog::SetModalHook(previous);
  EXPECT_EQ(shown, 1);
  // The sheet was closed with Cancel, yet the flag is set: the phase dialog's own OK writes to the
  // block and the profile at once, and cancelling the page does not take it back.
  EXPECT_EQ(block_.reversed, 1);
  EXPECT_EQ(Stored().reversed, 1);
}

}  // namespace
