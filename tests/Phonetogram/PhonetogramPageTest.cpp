// The phonetogram's settings page on real widgets in a property sheet: its texts and slider, what
// OK writes into the engine's block and when it raises the changed flag, Reset, Defaults and
// "Set as defaults" with the program's profile.
#include <gtest/gtest.h>

#include <QSlider>
#include <functional>

#include "DialogLayoutCheck.h"
#include "DlgPropPhonetogram.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "LibRegistry.h"

namespace {

using Page = CDlgPropPhonetogram;

using torvi::test::RunSheet;

// Each test gets a fresh block_ from the framework, but the profile behind registry_ is shared, so
// SetUp and TearDown rewrite it. A page is built over a block and driven inside RunSheet's
// callback. Control checks belong in the callback, while what OK wrote is read from the block
// after RunSheet returns.
class PhonetogramPageTest : public ::testing::Test {
 protected:
  // The profile outlives the test: every test starts and ends on the built-in values.
  void SetUp() override { WriteProfileFields(registry_, PhonetogramSettings(), phonetogram::kDisplayFields); }
  void TearDown() override { WriteProfileFields(registry_, PhonetogramSettings(), phonetogram::kDisplayFields); }
  // The slider moved as a drag leaves it (the page hears of it).
  static void Drag(Page& page, int position) {
    // ASSERT_NE returns from Drag only, so a missing slider is recorded as a failure while the
    // calling test runs on. QSlider signals valueChanged only when the value differs: dragging to
    // the position it already has tells the page nothing.
    auto* slider = qobject_cast<QSlider*>(page.GetDlgItem(Page::IDC_TRAIL));
    ASSERT_NE(slider, nullptr);
    slider->setValue(position);
  }
  LibRegistry registry_{"Kalimo"};
  PhonetogramSettings block_;
};

TEST_F(PhonetogramPageTest, TheTemplateShowsTheStringTableTextsTheBlockAndTheSlider) {
  // All three values differ from the built-in 1, 1 and 7, so a page that ignored the block would
  // fail the checks below.
  block_.unit = 0;
  block_.piano = 0;
  block_.trail = 4;
  Page page(&block_);
  EXPECT_EQ(page.GetCaption(), "Settings");
  RunSheet(page, [&](CPropertySheet& sheet) {
    struct Text { int id; const char* text; };
    for (const Text& t : {Text{17011, "Display"}, Text{17012, "Frequency (Hz)"}, Text{17013, "Notes"},
                          Text{17014, "Piano"}, Text{17016, "Trail"}, Text{1900, "Set as defaults"},
                          Text{1903, "Defaults"}, Text{1901, "Reset"}})
      EXPECT_EQ(page.GetDlgItemText(t.id), t.text) << t.id;
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_HZ), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_NOTES), BST_UNCHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_PIANO), BST_UNCHECKED);
    // Both start at -1, so a call that leaves them untouched cannot pass for the lower bound 0.
    int lower = -1, upper = -1;
    page.GetTrackbarRange(Page::IDC_TRAIL, lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 10);
    EXPECT_EQ(page.GetTrackbarPos(Page::IDC_TRAIL), 4);
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(PhonetogramPageTest, EveryTextReadableNothingOverlapsEverythingInside) {
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    sheet.Widget()->show();
    torvi::test::CheckDialogLayout(page, "phonetogram page");
    torvi::test::SavePageShot(sheet.Widget(), "phonetogram-page");
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(PhonetogramPageTest, OkWithoutAChangeLeavesTheFlagClear) {
  block_.changed = 1;  // from an earlier apply: OK clears it first
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) { sheet.PressButton(IDOK); });
  EXPECT_EQ(block_.changed, 0);
  // Still the built-in values: an OK without edits must not alter the block either.
  EXPECT_EQ(block_.unit, 1);
  EXPECT_EQ(block_.piano, 1);
  EXPECT_EQ(block_.trail, 7);
}

TEST_F(PhonetogramPageTest, EachControlChangesItsValueAndRaisesTheFlag) {
  // Only unit, piano, trail and changed of the expected block are compared after OK; its other two
  // values are not checked.
  struct Case {
    const char* what;
    std::function<void(Page&)> act;
    PhonetogramSettings expected;
  };
  const Case cases[] = {
      {"Hz", [](Page& p) { p.ClickDlgButton(Page::IDC_HZ); }, {0, 1, 7, 1, 1, 1}},
      {"no piano", [](Page& p) { p.ClickDlgButton(Page::IDC_PIANO); }, {1, 0, 7, 1, 1, 1}},
      {"the slider's position is the trail", [](Page& p) { Drag(p, 10); }, {1, 1, 10, 1, 1, 1}},
      {"the slider at 0", [](Page& p) { Drag(p, 0); }, {1, 1, 0, 1, 1, 1}},
      {"and back", [](Page& p) { Drag(p, 3); Drag(p, 7); }, {1, 1, 7, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    // A fresh block and page for each case, so every case starts from 1, 1, 7 and no edit carries
    // over into the next.
    PhonetogramSettings block;
    Page page(&block);
    RunSheet(page, [&](CPropertySheet& sheet) {
      c.act(page);
      // Apply is enabled in the last case too, although the trail went from 7 to 3 and back to 7
      // and OK leaves changed at 0. The button answers to the controls being touched, the flag to
      // a value that differs in the end.
      EXPECT_TRUE(sheet.IsApplyEnabled()) << c.what;
      sheet.PressButton(IDOK);
    });
    EXPECT_EQ(block.unit, c.expected.unit) << c.what;
    EXPECT_EQ(block.piano, c.expected.piano) << c.what;
    EXPECT_EQ(block.trail, c.expected.trail) << c.what;
    EXPECT_EQ(block.changed, c.expected.changed) << c.what;
  }
}

TEST_F(PhonetogramPageTest, ResetGivesTheFactorySettings) {
  block_.unit = 0;
  block_.piano = 0;
  block_.trail = 2;
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    page.ClickDlgButton(Page::IDC_RESET);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_NOTES), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_PIANO), BST_CHECKED);
    EXPECT_EQ(page.GetTrackbarPos(Page::IDC_TRAIL), 7);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(block_.unit, 1);
  EXPECT_EQ(block_.piano, 1);
  EXPECT_EQ(block_.trail, 7);
  EXPECT_EQ(block_.changed, 1);
}

TEST_F(PhonetogramPageTest, SetAsDefaultsStoresTheValuesAndDefaultsReadsThemBack) {
  Page page(&block_);
  RunSheet(page, [&](CPropertySheet& sheet) {
    page.ClickDlgButton(Page::IDC_HZ);
    page.ClickDlgButton(Page::IDC_PIANO);
    Drag(page, 3);
    // Ticked after the three edits and followed by Apply, which must store 0, 0 and 3 while the
    // sheet stays open.
    page.ClickDlgButton(Page::IDC_KEEP_DEFAULT);
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_KEEP_DEFAULT), BST_UNCHECKED) << "unticked once stored";
    sheet.PressButton(IDOK);
  });
  // The fallback -1 tells a value that was never stored from a stored 0.
  EXPECT_EQ(registry_.GetProfileInt("Unit", -1), 0);
  EXPECT_EQ(registry_.GetProfileInt("Piano", -1), 0);
  EXPECT_EQ(registry_.GetProfileInt("Trail", -1), 3);
  // The next start reads them.
  PhonetogramSettings next;
  // next starts at the built-in 1, 1, 7, so 0, 0, 3 can only have come from the profile.
  ReadProfileFields(registry_, next, phonetogram::kDisplayFields);
  EXPECT_EQ(next.unit, 0);
  EXPECT_EQ(next.piano, 0);
  EXPECT_EQ(next.trail, 3);

  // Defaults shows the stored values over the page's own; a hand-edited trail stays on the slider.
  registry_.WriteProfileInt("Trail", 25);
  PhonetogramSettings shown;
  // This page starts over a block with the built-in values, so what it shows after Defaults
  // differs from them in all three controls.
  Page again(&shown);
  RunSheet(again, [&](CPropertySheet& sheet) {
    again.ClickDlgButton(Page::IDC_DEFAULTS);
    EXPECT_EQ(again.IsDlgButtonChecked(Page::IDC_HZ), BST_CHECKED);
    EXPECT_EQ(again.IsDlgButtonChecked(Page::IDC_PIANO), BST_UNCHECKED);
    EXPECT_EQ(again.GetTrackbarPos(Page::IDC_TRAIL), 10);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(shown.unit, 0);
  EXPECT_EQ(shown.piano, 0);
  // OK writes the slider's limited position: the stored 25 becomes 10 in the block. The trail's
  // length is derived from that position and is not equal to it, here 12 for 10.
  EXPECT_EQ(shown.trail, 10);
  EXPECT_EQ(shown.changed, 1);
  EXPECT_EQ(phonetogram::TrailLength(shown), 12);
}

}  // namespace
