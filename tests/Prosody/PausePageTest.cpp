// The pause settings page on real widgets in a property sheet: the overlap box and its
// remembered value, automatic and fixed thresholds, the ranges and the frame bound at the
// recording's rate, what OK writes into the block and what "Set as defaults" keeps in the profile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ChannelScale.h"
#include "DialogLayoutCheck.h"
#include "DlgPropPause.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "KalimoLib.h"
#include "ScriptedMessages.h"
#include "UserMessage.h"

namespace {

using Page = CDlgPropPause;

using MessageNotes = torvi::test::ScriptedMessages;

using torvi::test::RunSheet;

// Fixture for the page tests. Each test gets a fresh settings block, which the page edits through
// a pointer, and a profile that is shared between tests and so has to be put back by hand.
class PausePageTest : public ::testing::Test {
 protected:
  // The profile outlives the test: every test starts and ends on the built-in values.
  void SetUp() override { prosody::SavePauseSettings(PauseSettings(), registry_); }
  // Needed even though SetUp does the same: the last test to store defaults would otherwise leave
  // its values in the profile for whatever runs next. It also runs after a failed assertion.
  void TearDown() override { prosody::SavePauseSettings(PauseSettings(), registry_); }
  LibRegistry registry_{"Kalimo"};
  // Starts on the built-in values, among them a 10 ms frame, mode 1 (automatic) and a lowered
  // changed flag; several tests count on these. It must outlive the page that points to it.
  PauseSettings block_;
};

TEST_F(PausePageTest, TheTemplateShowsTheStringTableTextsAndTheBlock) {
  block_.frameMs = 20;
  block_.minPauseMs = 250;
  block_.minSignalMs = 60;
  block_.overlapPercent = 25;
  // Mode 0 is the fixed threshold and 1 the automatic one. Only in mode 0 does the threshold field
  // show a number.
  block_.mode = 0;
  block_.threshold = 0.3f;
  Page page(&block_);
  EXPECT_EQ(page.GetCaption(), "Pauses Detection");
  RunSheet(page, [&](CPropertySheet& sheet) {
    struct Text { int id; const char* text; };
    for (const Text& t : {Text{17010, "Duration"}, Text{17012, "Minimal pause duration (ms)"},
                          Text{17014, "Minimal signal duration (ms)"}, Text{17030, "Temporal Analysis"},
                          Text{17032, "Integration time (ms)"}, Text{17040, "Frames overlapping"},
                          Text{17036, "% overlapping"}, Text{17050, "Detection method"},
                          Text{17054, "Automatic detection"}, Text{17052, "Detection threshold (% max-min)"},
                          Text{1900, "Set as defaults"}, Text{1903, "Defaults"}, Text{1901, "Reset"},
                          Text{17034, "20"}, Text{17016, "250"}, Text{17018, "60"}, Text{17038, "25"},
                          Text{17056, "0.300000"}})
      EXPECT_EQ(page.GetDlgItemText(t.id), t.text) << t.id;
    // The overlap box shows the percentage: 25 is above zero, so it is checked, while the default
    // of 0 leaves it unchecked.
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_OVERLAP_ON), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_UNCHECKED);
    // Every callback has to end with a button that closes the sheet; here Cancel, since only the
    // displayed texts matter.
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(PausePageTest, EveryTextReadableNothingOverlapsEverythingInside) {
  Page page(&block_, 22050);
  RunSheet(page, [&](CPropertySheet& sheet) {
    sheet.Widget()->show();
    torvi::test::CheckDialogLayout(page, "pause page");
    torvi::test::SavePageShot(sheet.Widget(), "pause-page");
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(PausePageTest, TheOverlapBoxRemembersTheOverlapItTakesAway) {
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    // Box and number are checked together because they must agree after every step: unchecked goes
    // with 0, checked with a number above 0.
    auto expect = [&](UINT box, const char* overlap) {
      EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_OVERLAP_ON), box);
      EXPECT_EQ(page.GetDlgItemText(Page::IDC_OVERLAP), overlap);
    };
    expect(BST_UNCHECKED, "0");
    // No overlap has been seen yet in this page, so checking the box offers 50.
    page.ClickDlgButton(Page::IDC_OVERLAP_ON);
    expect(BST_CHECKED, "50");
    EXPECT_TRUE(sheet.IsApplyEnabled());
    page.ClickDlgButton(Page::IDC_OVERLAP_ON);
    expect(BST_UNCHECKED, "0");
    page.ClickDlgButton(Page::IDC_OVERLAP_ON);
    expect(BST_CHECKED, "50");
    // A typed overlap is the one remembered.
    page.SetDlgItemText(Page::IDC_OVERLAP, "30");
    page.ClickDlgButton(Page::IDC_OVERLAP_ON);
    expect(BST_UNCHECKED, "0");
    page.ClickDlgButton(Page::IDC_OVERLAP_ON);
    expect(BST_CHECKED, "30");
    // Typing 0 has the same effect as clearing the box, so the box follows the field as well as
    // the field the box.
    page.SetDlgItemText(Page::IDC_OVERLAP, "0");
    expect(BST_UNCHECKED, "0");
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(block_.overlapPercent, 0);
  // The flag compares final values and not edits: the overlap went through 50 and 30 but ended at
  // the 0 it began with, so OK reports no change.
  EXPECT_EQ(block_.changed, 0);
}

TEST_F(PausePageTest, ATypedThresholdMeansFixedModeAndAutomaticRestoresTheFirstThreshold) {
  // The mode stays automatic, so this threshold is hidden at first; the page must still hold it to
  // bring it back later.
  block_.threshold = 0.35f;
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_CHECKED);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_THRESHOLD), "");
    page.SetDlgItemText(Page::IDC_THRESHOLD, "0.25");
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_UNCHECKED);
    // Rewriting the field as 0.250000 while the user types would disturb the entry, so only the
    // mode and the page's value follow.
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_THRESHOLD), "0.25") << "the typed text stays";
    EXPECT_FLOAT_EQ(page.threshold, 0.25f);
    page.ClickDlgButton(Page::IDC_AUTOMATIC);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_CHECKED);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_THRESHOLD), "");
    // Going back to automatic drops the typed 0.25 and takes up the 0.35 the page opened with,
    // which the next click then shows with six decimals.
    EXPECT_FLOAT_EQ(page.threshold, 0.35f);
    page.ClickDlgButton(Page::IDC_AUTOMATIC);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_THRESHOLD), "0.350000");
    page.SetDlgItemText(Page::IDC_THRESHOLD, "0.25");
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(block_.mode, 0);
  EXPECT_FLOAT_EQ(block_.threshold, 0.25f);
  EXPECT_EQ(block_.changed, 1);
}

TEST_F(PausePageTest, OkWithNothingChangedLeavesTheFlagDownAndEachChangeRaisesIt) {
  struct Case { int id; const char* text; float PauseSettings::*member; float value; };
  // The first row changes nothing: id 0 skips the typing and the null member skips the value
  // check. Each other row edits one field, so a raised flag can be laid to that field alone.
  const Case cases[] = {{0, nullptr, nullptr, 0},
                        {Page::IDC_FRAME, "20", &PauseSettings::frameMs, 20},
                        {Page::IDC_MIN_PAUSE, "300", &PauseSettings::minPauseMs, 300},
                        {Page::IDC_MIN_SIGNAL, "70", &PauseSettings::minSignalMs, 70},
                        {Page::IDC_OVERLAP, "40", &PauseSettings::overlapPercent, 40}};
  for (const Case& c : cases) {
    PauseSettings block;
    block.changed = 1;  // OK starts from a lowered flag
    Page page(&block);
    RunSheet(page, [&](CPropertySheet& sheet) {
      if (c.id != 0) page.SetDlgItemText(c.id, c.text);
      sheet.PressButton(IDOK);
    });
    EXPECT_EQ(block.changed, c.id != 0 ? 1 : 0) << c.id;
    if (c.member != nullptr) {
      EXPECT_FLOAT_EQ(block.*c.member, c.value) << c.id;
    }
    // None of these fields touches the threshold, so the mode stays automatic.
    EXPECT_EQ(block.mode, 1);
  }
}

TEST_F(PausePageTest, ValuesOutOfRangeAreRefusedAndThePageStaysOpen) {
  struct Case { int rate; int id; const char* text; const char* message; };
  // A rate of 0 sets no sample bound, leaving the fixed minimum of 0.001 ms for the frame. At
  // 10000 Hz one sample lasts 1000 / 10000 = 0.1 ms, so 0.05 is refused.
  const Case cases[] = {
      {0, Page::IDC_MIN_PAUSE, "0", "Please enter a number between 1 and 10000."},
      {0, Page::IDC_MIN_PAUSE, "20000", "Please enter a number between 1 and 10000."},
      {0, Page::IDC_MIN_SIGNAL, "0.5", "Please enter a number between 1 and 10000."},
      {0, Page::IDC_OVERLAP, "100", "Please enter a number between 0 and 99."},
      {0, Page::IDC_FRAME, "0.0001", "Please enter a number between 0.001 and 1000."},
      {0, Page::IDC_THRESHOLD, "1.5", "Please enter a number between 0 and 1."},
      // Shorter than one sample at the recording's rate.
      {10000, Page::IDC_FRAME, "0.05", "Please enter a number between 0.1 and 1000."},
  };
  for (const Case& c : cases) {
    MessageNotes notes;
    Page page(&block_, c.rate);
    const int result = RunSheet(page, [&](CPropertySheet& sheet) {
      page.SetDlgItemText(c.id, c.text);
      sheet.PressButton(IDOK);
      // The refused field gets the focus. The sheet is still open at this point, so Cancel is
      // needed to end it.
      EXPECT_EQ(page.GetFocusId(), c.id) << c.text;
      sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL) << c.text;
    EXPECT_EQ(notes.texts, std::vector<std::string>{c.message}) << c.text;
    // The block is shared by all the rows, so a refused value that slipped into it would also show
    // in the rows after it.
    EXPECT_EQ(block_.changed, 0);
    EXPECT_FLOAT_EQ(block_.frameMs, 10);
  }
}

TEST_F(PausePageTest, TheFrameAndItsHopMustReachOneSampleAtTheRecordingsRate) {
  struct Case { int rate; const char* frame; const char* overlap; const char* message; };
  // The hop is the frame less its overlap, so the smallest frame is (1000 / rate) / (1 - overlap /
  // 100). At 10000 Hz, 50 % gives 0.1 / 0.5 = 0.2 ms and 95 % gives 0.1 / 0.05 = 2 ms. At 44100 Hz
  // without overlap it is 0.0227 ms. The first row sits exactly on its bound and is accepted.
  const Case cases[] = {{10000, "0.1", "0", ""},
                        {10000, "0.15", "50", "Please enter a number between 0.2 and 1000."},
                        {10000, "1", "95", "Please enter a number between 2 and 1000."},
                        {44100, "0.02", "0", "Please enter a number between 0.0227 and 1000."},
                        {0, "0.05", "0", ""}};
  for (const Case& c : cases) {
    MessageNotes notes;
    PauseSettings block;
    Page page(&block, c.rate);
    const int result = RunSheet(page, [&](CPropertySheet& sheet) {
      page.SetDlgItemText(Page::IDC_FRAME, c.frame);
      page.SetDlgItemText(Page::IDC_OVERLAP, c.overlap);
      sheet.PressButton(IDOK);
      // An accepted OK has already closed the sheet with IDOK; only a refused one leaves it open
      // for Cancel.
      if (*c.message != '\0') sheet.PressButton(IDCANCEL);
    });
    if (*c.message == '\0') {
      EXPECT_EQ(result, IDOK) << c.rate << " Hz " << c.frame;
      EXPECT_TRUE(notes.texts.empty());
      EXPECT_FLOAT_EQ(block.frameMs, ParseScaleValue(c.frame));
    } else {
      EXPECT_EQ(result, IDCANCEL) << c.rate << " Hz " << c.frame;
      EXPECT_EQ(notes.texts, std::vector<std::string>{c.message});
      EXPECT_FLOAT_EQ(block.frameMs, 10);
    }
  }
}

TEST_F(PausePageTest, SetAsDefaultsStoresWhatTheEngineReadsBackAndDefaultsAndResetRefill) {
  block_.threshold = 0.3f;
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    page.SetDlgItemText(Page::IDC_FRAME, "20");
    page.SetDlgItemText(Page::IDC_MIN_PAUSE, "300");
    page.SetDlgItemText(Page::IDC_MIN_SIGNAL, "70");
    page.SetDlgItemText(Page::IDC_OVERLAP, "25");
    page.SetDlgItemText(Page::IDC_THRESHOLD, "0.2");
    // The box only marks the wish; the profile is written when Apply is pressed, so it has to be
    // checked first.
    page.CheckDlgButton(Page::IDC_KEEP_DEFAULT, BST_CHECKED);
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_KEEP_DEFAULT), BST_UNCHECKED) << "cleared once stored";
    // Apply has just put 20 into the block, yet the frame returns to 10: Reset does not reread the
    // block. Defaults, further down, refills from the profile that was just stored.
    page.ClickDlgButton(Page::IDC_RESET);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_FRAME), "10");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_MIN_PAUSE), "200");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_MIN_SIGNAL), "50");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_OVERLAP), "0");
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_CHECKED);
    EXPECT_FLOAT_EQ(page.threshold, 0.3f) << "the threshold the page started with";
    page.ClickDlgButton(Page::IDC_DEFAULTS);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_FRAME), "20");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_OVERLAP), "25");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_THRESHOLD), "0.200000");
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_AUTOMATIC), BST_UNCHECKED);
    // Cancel does not take back what Apply did: the profile and the block are both checked after
    // it.
    sheet.PressButton(IDCANCEL);
  });
  // Numbers are stored as text with six decimals. The fallbacks "x" and 7 are values the page
  // never stores, so a missing key fails the check.
  EXPECT_STREQ(registry_.GetProfileString("Pause IntegrationTime", "x"), "20.000000");
  EXPECT_EQ(registry_.GetProfileInt("Pause PauseDetectionMode", 7), 0);
  PauseSettings loaded;
  // Reads the profile the way the engine does. The frame starts at 10 in a new block, so the 20
  // expected below can only come from the profile.
  prosody::LoadPauseSettings(loaded, &registry_);
  EXPECT_EQ(loaded.mode, 0);
  EXPECT_FLOAT_EQ(loaded.threshold, 0.2f);
  EXPECT_FLOAT_EQ(loaded.minSignalMs, 70);
  EXPECT_FLOAT_EQ(loaded.minPauseMs, 300);
  EXPECT_FLOAT_EQ(loaded.frameMs, 20);
  EXPECT_FLOAT_EQ(loaded.overlapPercent, 25);
  // Apply wrote the block too.
  EXPECT_FLOAT_EQ(block_.frameMs, 20);
  EXPECT_EQ(block_.changed, 1);
}

// The rule behind OK, tried without a page: equal settings return 0 and lower a flag left raised,
// while a single differing member, here the mode going from 1 to 0, returns 1 and is copied.
TEST(PauseRules, OkCopiesOnlyWhatDiffersAndSaysWhetherAnythingDid) {
  PauseSettings block;
  block.changed = 1;
  EXPECT_EQ(prosody::ApplyPauseSettings(block, PauseSettings()), 0);
  EXPECT_EQ(block.changed, 0);
  PauseSettings chosen;
  chosen.mode = 0;
  EXPECT_EQ(prosody::ApplyPauseSettings(block, chosen), 1);
  EXPECT_EQ(block.mode, 0);
}

}  // namespace
