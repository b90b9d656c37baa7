// The signal, statistics and radar option pages on their real controls, in a property sheet
// driven as a user would: exchange and range checks, the change flags they hand to the engine,
// Reset, Defaults and "Set as defaults".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "CListCtrl.h"
#include "CPropertySheet.h"
#include "DlgPropRadar.h"
#include "DlgPropSignal.h"
#include "DlgPropStat.h"
#include "LibRegistry.h"
#include "UserMessage.h"

namespace {

using S = timbrix::StatSection;

// Each test edits the settings record `engine` through pages shown in a modal sheet, then checks
// what reached the record and the profile. User messages are collected in `messages` instead of
// being shown, so a refusal can be counted and never waits for an answer.
class OptionPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cast limits the assignment to the TimbrixPageSettings part of the record; whatever
    // TimbrixSettings adds to it keeps its initial value.
    static_cast<TimbrixPageSettings&>(engine) = timbrix::BuiltInSettings();
    // The lambda captures the fixture, so it must not outlive it: TearDown puts back the presenter
    // saved here.
    previous = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      messages.push_back(m.text);
      return torvi::IDOK;
    });
  }
  void TearDown() override {
    torvi::SetUserMessagePresenter(previous);
    // RunSheet already clears the hook on its normal way out; clearing it again covers a sheet
    // that was left by an exception.
    CPropertySheet::SetModalHook(nullptr);
  }

  // Shows the pages in a sheet and runs steps while it is open; a sheet the steps leave open is
  // cancelled. IDOK or IDCANCEL.
  static int RunSheet(const std::vector<CPropertyPage*>& pages, const std::function<void(CPropertySheet&)>& steps) {
    CPropertySheet sheet("Options");
    for (CPropertyPage* page : pages) sheet.AddPage(page);
    // The hook has to be in place before DoModal, which runs it while the sheet is open. It holds
    // `steps` by reference, which is sound only because the hook is cleared before RunSheet
    // returns.
    CPropertySheet::SetModalHook([&steps](CPropertySheet& shown) {
      steps(shown);
      // Steps that pressed OK or Cancel may have closed the sheet already, hence the two checks. A
      // failed ASSERT inside the steps returns only from the steps, so this line still closes the
      // sheet and DoModal can end.
      if (shown.Widget() != nullptr && shown.Widget()->isVisible()) shown.PressButton(IDCANCEL);
    });
    const int result = sheet.DoModal();
    CPropertySheet::SetModalHook(nullptr);
    return result;
  }
  static int RunSheet(CPropertyPage& page, const std::function<void(CPropertySheet&)>& steps) {
    return RunSheet(std::vector<CPropertyPage*>{&page}, steps);
  }

  // A drop-down row chosen as the user does.
  static void ChooseRow(CDialog& page, int id, int row) {
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(row);
    // Qt emits activated only when the user picks a row, not on setCurrentIndex, so the signal is
    // sent by hand; without it the page would not hear of the choice.
    emit combo->activated(row);
  }
  static std::vector<std::string> Items(CDialog& page, int id) {
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
    std::vector<std::string> items;
    // A control that is missing or is no drop-down gives an empty list, so the caller's size check
    // fails instead of the test crashing.
    for (int i = 0; combo != nullptr && i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }
  static bool Checked(CDialog& page, int id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }

  LibRegistry registry{"Kalimo"};
  // The pages get this record's address. They edit a copy of their own, seen through GetCopy(),
  // and write here on Apply or OK.
  TimbrixSettings engine;
  std::vector<std::string> messages;
  torvi::UserMessagePresenter previous;
};

TEST_F(OptionPagesTest, SignalPageRefusesZoneSizesOutsideItsRangeAndAppliesANewOne) {
  // The fraction tells the record from the page: the control shows 750, cut and not rounded, while
  // the record must still read 750.9 after a refused Apply. Had a refusal written the page's value
  // back, it would read 750.
  engine.selectionZoneSize = 750.9f;
  engine.zoneSizeChanged = 1;
  engine.displayIntensity = 0;
  CDlgPropSignal page(&engine);
  // The record's flag was set to 1 above, so a 0 here shows that the page starts with its own
  // change flag cleared.
  EXPECT_EQ(page.GetCopy().zoneSizeChanged, 0);
  EXPECT_EQ(page.GetCaption(), "Signal page");
  RunSheet(page, [&](CPropertySheet& sheet) {
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE), "750");
    EXPECT_FALSE(Checked(page, CDlgPropSignal::IDC_INTENSITY));
    EXPECT_TRUE(Checked(page, CDlgPropSignal::IDC_F0));
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSignal::IDC_ZONE_LABEL), "Selection zone size");
    EXPECT_FALSE(sheet.IsApplyEnabled()) << "filling the controls is no change";
    // One value below the range, one above it, one that is no number and one that is blank. With
    // 20 accepted further down, 19 fixes the lower bound exactly.
    for (const char* refused : {"19", "100001", "abc", ""}) {
      // Clearing the messages in each round makes the count of one below belong to this value
      // alone.
      messages.clear();
      page.SetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE, refused);
      EXPECT_TRUE(sheet.IsApplyEnabled());
      sheet.PressButton(ID_APPLY_NOW);
      EXPECT_EQ(messages.size(), 1u) << refused;
      EXPECT_EQ(page.zoneSize, 750) << refused;
      EXPECT_EQ(engine.selectionZoneSize, 750.9f) << "nothing applied after " << refused;
      // After a refusal the focus goes back to the field at fault, so the user can correct it.
      EXPECT_EQ(page.GetFocusId(), CDlgPropSignal::IDC_ZONE_SIZE);
    }
    page.SetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE, "20");
    page.ClickDlgButton(CDlgPropSignal::IDC_INTENSITY);
    EXPECT_EQ(engine.selectionZoneSize, 750.9f) << "nothing reaches the engine before Apply";
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_FALSE(sheet.IsApplyEnabled());
    // The engine learns of the new width at once, so it can recompute the zone's results.
    EXPECT_EQ(engine.selectionZoneSize, 20.0f);
    EXPECT_EQ(engine.zoneSizeChanged, 1);
    EXPECT_EQ(engine.signalPageChanged, 1);
    // Only the zone size and the intensity switch were edited, so the flag for the ticks has to
    // stay down.
    EXPECT_EQ(engine.ticksChanged, 0);
    EXPECT_EQ(engine.displayIntensity, 1);
    // OK with a refused value keeps the sheet open and the engine as it was.
    page.SetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE, "0");
    // 0 is below the lower bound of 20, so OK is refused as Apply was. The sheet stays open, and
    // RunSheet cancels it after the steps.
    sheet.PressButton(IDOK);
    EXPECT_TRUE(sheet.Widget()->isVisible());
    EXPECT_EQ(engine.selectionZoneSize, 20.0f);
  });
}

// Reset fills the page with the built-in settings, Defaults with what was last stored in the
// profile. The record starts with F0 off and a width of 300, both unlike the built-in values, so
// the two buttons give different results.
TEST_F(OptionPagesTest, SignalPageResetSetAsDefaultsAndDefaults) {
  engine.displayF0 = 0;
  engine.selectionZoneSize = 300;
  CDlgPropSignal page(&engine);
  const int result = RunSheet(page, [&](CPropertySheet& sheet) {
    page.ClickDlgButton(CDlgPropSignal::IDC_KEEP_DEFAULT);
    page.ClickDlgButton(CDlgPropSignal::IDC_SPEECH);
    // The second click undoes the first, so the speech switch is stored with the value it had.
    page.ClickDlgButton(CDlgPropSignal::IDC_SPEECH);
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_FALSE(Checked(page, CDlgPropSignal::IDC_KEEP_DEFAULT)) << "the box is unticked once stored";
    // The fallback 7 is no value of a switch, so reading 0 proves that the key was written.
    EXPECT_EQ(registry.GetProfileInt("DisplayF0", 7), 0);
    // The width is kept as text with six decimals, not as an integer.
    EXPECT_STREQ(registry.GetProfileString("SelectionZoneSize", ""), "300.000000");

    page.ClickDlgButton(CDlgPropSignal::IDC_RESET);
    EXPECT_TRUE(Checked(page, CDlgPropSignal::IDC_F0));
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE), "1000");
    // Reset took the width from 300 to 1000, so the page's copy reports a changed zone as well as
    // a changed page.
    EXPECT_EQ(page.GetCopy().signalPageChanged, 1);
    EXPECT_EQ(page.GetCopy().zoneSizeChanged, 1);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    page.ClickDlgButton(CDlgPropSignal::IDC_DEFAULTS);
    EXPECT_FALSE(Checked(page, CDlgPropSignal::IDC_F0));
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE), "300");
    // This second Reset makes the page differ from the record again (1000 against 300), so that
    // Cancel has something to discard.
    page.ClickDlgButton(CDlgPropSignal::IDC_RESET);
    sheet.PressButton(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(engine.displayF0, 0) << "Cancel leaves the engine's record alone";
  EXPECT_EQ(engine.selectionZoneSize, 300.0f);
}

TEST_F(OptionPagesTest, SignalPageDefaultsTakeShownSwitchesWhenTheProfileLacksThem) {
  for (const char* key : {"DisplayF0", "DisplaySpeech", "DisplayIntensity", "DisplayOralAirflow"})
    registry.WriteProfileInt(key, -32768);  // reads as missing
  registry.WriteProfileString("SelectionZoneSize", "");
  // With F0 off in the record, a ticked box after Defaults can come only from the fallback for a
  // missing key, not from the value the page was opened with.
  engine.displayF0 = 0;
  CDlgPropSignal page(&engine);
  RunSheet(page, [&](CPropertySheet&) {
    page.ClickDlgButton(CDlgPropSignal::IDC_DEFAULTS);
    EXPECT_TRUE(Checked(page, CDlgPropSignal::IDC_F0));
    EXPECT_TRUE(Checked(page, CDlgPropSignal::IDC_SPEECH));
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE), "1000");
  });
}

// One "show" box serves each table: it displays and edits the flag of the row chosen in that
// table's drop-down. The flags change in the page's copy at each click and reach the record on OK.
TEST_F(OptionPagesTest, StatisticsPageShowIndexChangesTheRowsOfATableAndResetShowsThemAll) {
  CDlgPropStat page(&engine);
  const int result = RunSheet(page, [&](CPropertySheet& sheet) {
    EXPECT_EQ(Items(page, CDlgPropStat::IDC_ROWS_F0).size(), 7u);
    EXPECT_EQ(Items(page, CDlgPropStat::IDC_ROWS_INT).size(), 6u);
    EXPECT_EQ(Items(page, CDlgPropStat::IDC_ROWS_OAF).size(), 4u);
    EXPECT_EQ(Items(page, CDlgPropStat::IDC_ROWS_NOISE).size(), 5u);
    EXPECT_EQ(Items(page, CDlgPropStat::IDC_ROWS_F0)[6], "jitter ratio");
    // -1 means that no row is chosen, which is how each drop-down checked here must open for the
    // next step to make sense.
    EXPECT_EQ(page.GetCurSel(CDlgPropStat::IDC_ROWS_F0), -1);

    // Without a selected row the click marks the page changed and changes no row.
    page.ClickDlgButton(CDlgPropStat::IDC_INDEX_F0);
    EXPECT_TRUE(sheet.IsApplyEnabled());
    for (int flag : page.GetCopy().showIndexF0) EXPECT_EQ(flag, 1);

    ChooseRow(page, CDlgPropStat::IDC_ROWS_F0, 6);
    EXPECT_TRUE(Checked(page, CDlgPropStat::IDC_INDEX_F0)) << "the box follows the row's flag";
    page.ClickDlgButton(CDlgPropStat::IDC_INDEX_F0);
    EXPECT_EQ(page.GetCopy().showIndexF0[6], 0);
    // Going to row 5 and back to row 6 shows that the box is loaded from each row's own flag, 1
    // and then 0, and does not just keep its last state.
    ChooseRow(page, CDlgPropStat::IDC_ROWS_F0, 5);
    EXPECT_TRUE(Checked(page, CDlgPropStat::IDC_INDEX_F0));
    ChooseRow(page, CDlgPropStat::IDC_ROWS_F0, 6);
    EXPECT_FALSE(Checked(page, CDlgPropStat::IDC_INDEX_F0));
    ChooseRow(page, CDlgPropStat::IDC_ROWS_NOISE, 4);
    page.ClickDlgButton(CDlgPropStat::IDC_INDEX_NOISE);
    sheet.PressButton(IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(engine.showIndexF0[6], 0);
  EXPECT_EQ(engine.showIndexF0[5], 1);
  EXPECT_EQ(engine.showIndexNoise[4], 0);
  EXPECT_EQ(engine.resultsPageChanged, 1);

  // Reset shows every row of every table again.
  engine.resultsPageChanged = 0;
  // Built after the first OK, this page starts from a record with two hidden rows, F0 row 6 and
  // noise row 4, which Reset has to bring back.
  CDlgPropStat again(&engine);
  RunSheet(again, [&](CPropertySheet& sheet) {
    again.ClickDlgButton(CDlgPropStat::IDC_RESET);
    ChooseRow(again, CDlgPropStat::IDC_ROWS_F0, 6);
    EXPECT_TRUE(Checked(again, CDlgPropStat::IDC_INDEX_F0));
    sheet.PressButton(IDOK);
  });
  for (int flag : engine.showIndexF0) EXPECT_EQ(flag, 1);
  for (int flag : engine.showIndexNoise) EXPECT_EQ(flag, 1);
  EXPECT_EQ(engine.resultsPageChanged, 1);
}

// Each refused case breaks one field and leaves the other two valid, so every check is tested
// alone. Together with the accepted cases the bounds are 1 at the low end of the first field, 100
// at the high end of the second and 128 at the low end of the FFT size.
TEST_F(OptionPagesTest, StatisticsPageRangeChecksRefuseAndApplyNothing) {
  CDlgPropStat page(&engine);
  struct Case {
    const char* distrib;
    const char* plots;
    const char* fft;
    bool accepted;
  };
  const Case cases[] = {{"0", "10", "1024", false},  {"10", "101", "1024", false}, {"10", "10", "127", false},
                        {"10", "10", "65537", false}, {"ten", "10", "1024", false}, {"1", "100", "128", true},
                        {"10", "10", "1000", true}};
  RunSheet(page, [&](CPropertySheet& sheet) {
    for (const Case& k : cases) {
      messages.clear();
      // Read anew in each round, because an accepted case changes the record for the cases after
      // it.
      const int before = engine.meanFFTwinsize;
      // All three fields are filled in every round, otherwise a refused text would linger and
      // spoil the next case.
      page.SetDlgItemText(CDlgPropStat::IDC_PERCENT_DISTRIB, k.distrib);
      page.SetDlgItemText(CDlgPropStat::IDC_PERCENT_PLOTS, k.plots);
      page.SetDlgItemText(CDlgPropStat::IDC_FFT_SIZE, k.fft);
      sheet.PressButton(ID_APPLY_NOW);
      const std::string what = std::string(k.distrib) + " " + k.plots + " " + k.fft;
      EXPECT_EQ(messages.empty(), k.accepted) << what;
      if (!k.accepted) {
        EXPECT_EQ(engine.meanFFTwinsize, before) << what;
      }
    }
  });
  EXPECT_EQ(engine.meanFFTwinsize, 1000);  // not a power of two, still taken
  // The case before the last applied 1, so 10 shows that the last one was written too.
  EXPECT_EQ(engine.percentDistribF0, 10);
}

TEST_F(OptionPagesTest, StatisticsPageSetAsDefaultsThenDefaultsBringsTheFlagsBack) {
  CDlgPropStat page(&engine);
  RunSheet(page, [&](CPropertySheet& sheet) {
    // Row 2 of the intensity table goes from shown to hidden. Its flag is stored under a key made
    // of the table's name and the row number, "showindexint2".
    ChooseRow(page, CDlgPropStat::IDC_ROWS_INT, 2);
    page.ClickDlgButton(CDlgPropStat::IDC_INDEX_INT);
    page.ClickDlgButton(CDlgPropStat::IDC_SHOW_SPECTRUM);
    page.SetDlgItemText(CDlgPropStat::IDC_FFT_SIZE, "2048");
    page.ClickDlgButton(CDlgPropStat::IDC_KEEP_DEFAULT);
    sheet.PressButton(IDOK);
  });
  // The fallback 9 differs from each value expected here, so a key that was never written would
  // fail the check.
  EXPECT_EQ(registry.GetProfileInt("showindexint2", 9), 0);
  EXPECT_EQ(registry.GetProfileInt("MeanFFTwinsize", 9), 2048);
  EXPECT_EQ(registry.GetProfileInt("ShowSpectrum", 9), 0);

  CDlgPropStat fresh(&engine);
  RunSheet(fresh, [&](CPropertySheet&) {
    // The OK above also put these values into the record, so the new page opens with them. Reset
    // first moves the page away from them; otherwise Defaults would have nothing visible to
    // restore.
    fresh.ClickDlgButton(CDlgPropStat::IDC_RESET);
    EXPECT_EQ(fresh.GetCopy().showIndexInt[2], 1);
    EXPECT_TRUE(Checked(fresh, CDlgPropStat::IDC_SHOW_SPECTRUM));
    fresh.ClickDlgButton(CDlgPropStat::IDC_DEFAULTS);
    EXPECT_EQ(fresh.GetCopy().showIndexInt[2], 0);
    EXPECT_FALSE(Checked(fresh, CDlgPropStat::IDC_SHOW_SPECTRUM));
    EXPECT_EQ(fresh.GetDlgItemText(CDlgPropStat::IDC_FFT_SIZE), "2048");
  });
}

TEST_F(OptionPagesTest, RadarPageListsTheIndicesAndEditsOnlyTheSelectedRow) {
  engine.radarChanged = 1;
  // This unit has 19 characters and the page's entries hold 15, so the text is cut after "br".
  timbrix::CopyText(engine.radarIndices[11].unit, "cm3/s/dB per breath");
  CDlgPropRadar page(&engine);
  // The constructor lowers the flag in the engine's record itself, so a 1 after OK can come only
  // from this sheet.
  EXPECT_EQ(engine.radarChanged, 0);
  const int result = RunSheet(page, [&](CPropertySheet& sheet) {
    CListCtrl list(page.GetDlgItem(CDlgPropRadar::IDC_LIST));
    ASSERT_TRUE(list.IsValid());
    ASSERT_EQ(list.GetItemCount(), 13);
    ASSERT_EQ(list.GetColumnCount(), 5);
    EXPECT_EQ(list.GetColumnHeading(2), "Normality");
    EXPECT_GE(list.GetColumnWidth(0), 135);
    EXPECT_EQ(list.GetColumnWidth(1), 60);
    EXPECT_EQ(list.GetItemText(1, 2), "0.003");
    EXPECT_EQ(list.GetItemText(1, 3), "0.01");
    // The last column holds "X" for an index that is drawn and nothing for a hidden one; among the
    // built-in settings row 0 is hidden.
    EXPECT_EQ(list.GetItemText(0, 4), "");
    EXPECT_EQ(list.GetItemText(1, 4), "X");
    EXPECT_EQ(list.GetItemText(11, 1), "cm3/s/dB per br");  // the list's entries hold fifteen characters

    // No row selected: editing changes nothing.
    page.SetDlgItemText(CDlgPropRadar::IDC_NORMALITY, "99");
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(list.GetItemText(3, 2), "8");

    // Selecting a row copies it into the edit fields. The page must tell this filling from typing,
    // or merely looking at a row would mark it changed.
    list.SelectItem(3);
    EXPECT_EQ(page.GetCurrentRow(), 3);
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRadar::IDC_INDEX), "jitter ratio");
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRadar::IDC_NORMALITY), "8");
    EXPECT_TRUE(Checked(page, CDlgPropRadar::IDC_SHOW));
    EXPECT_FALSE(page.IsModified()) << "showing a row is no edit";
    page.SetDlgItemText(CDlgPropRadar::IDC_NORMALITY, "9.5");
    page.ClickDlgButton(CDlgPropRadar::IDC_SHOW);
    // An edit shows in the list at once, before any Apply; only the engine's record waits for OK.
    EXPECT_EQ(list.GetItemText(3, 2), "9.5");
    EXPECT_EQ(list.GetItemText(3, 4), "");
    EXPECT_TRUE(sheet.IsApplyEnabled());
    sheet.PressButton(IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(engine.radarChanged, 1);
  EXPECT_EQ(engine.radarIndices[3].normality, 9.5);
  EXPECT_EQ(engine.radarIndices[3].display, 0);
  // The row next to the edited one keeps its value.
  EXPECT_EQ(engine.radarIndices[2].normality, 0.99);
  // OK writes the page's entries back for rows that were not edited too, so the long unit comes
  // back shortened to fifteen characters.
  EXPECT_STREQ(engine.radarIndices[11].unit, "cm3/s/dB per br");
}

TEST_F(OptionPagesTest, RadarPageRefusesBoundsThatAreNotNumbers) {
  CDlgPropRadar page(&engine);
  RunSheet(page, [&](CPropertySheet& sheet) {
    CListCtrl list(page.GetDlgItem(CDlgPropRadar::IDC_LIST));
    list.SelectItem(9);
    page.SetDlgItemText(CDlgPropRadar::IDC_MAXIMUM, "0,5");
    // Leaving the row does not discard the bad text: the page must remember it for row 9, so that
    // OK can still refuse it while row 2 is selected.
    list.SelectItem(2);
    sheet.PressButton(IDOK);
    // One message in all, for the row change and OK together. A comma is not taken as a decimal
    // point.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(sheet.Widget()->isVisible());
    EXPECT_EQ(page.GetCurrentRow(), 9) << "the refused row is shown again";
    EXPECT_EQ(page.GetFocusId(), CDlgPropRadar::IDC_MAXIMUM);
    // Blanks around the number and a minus sign are accepted.
    page.SetDlgItemText(CDlgPropRadar::IDC_MAXIMUM, " -0.5 ");
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(engine.radarIndices[9].maximum, -0.5);
  EXPECT_EQ(engine.radarChanged, 1);
}

TEST_F(OptionPagesTest, RadarPageSetAsDefaultsStoresAllValueTextsAndDefaultsBringsThemBack) {
  CDlgPropRadar page(&engine);
  RunSheet(page, [&](CPropertySheet& sheet) {
    CListCtrl list(page.GetDlgItem(CDlgPropRadar::IDC_LIST));
    list.SelectItem(8);
    page.SetDlgItemText(CDlgPropRadar::IDC_MAXIMUM, "5");
    page.ClickDlgButton(CDlgPropRadar::IDC_KEEP_DEFAULT);
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_FALSE(Checked(page, CDlgPropRadar::IDC_KEEP_DEFAULT));
    // An index is stored as one text of normality, maximum and display. For row 8 that is 70, the
    // edited 5 and 1 for shown.
    EXPECT_STREQ(registry.GetProfileString("IndexVal8", ""), "70 5 1");
    // Rows 0 and 12 were not touched, yet they are stored as well, since "Set as defaults" writes
    // the whole list.
    EXPECT_STREQ(registry.GetProfileString("IndexVal0", ""), "0.3 4 0");
    EXPECT_STREQ(registry.GetProfileString("IndexVal12", ""), "0.2 0.5 1");

    page.ClickDlgButton(CDlgPropRadar::IDC_RESET);
    EXPECT_EQ(list.GetItemText(8, 3), "0");
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRadar::IDC_MAXIMUM), "0") << "the fields follow the current row";
    page.ClickDlgButton(CDlgPropRadar::IDC_DEFAULTS);
    EXPECT_EQ(list.GetItemText(8, 3), "5");
    // The stored text has no unit in it, so Defaults must take over the numbers and leave the unit
    // of the row standing.
    EXPECT_EQ(list.GetItemText(3, 1), "\xB0/oo");
    EXPECT_EQ(page.GetCopy().radarChanged, 1);
    sheet.PressButton(IDOK);
  });
  EXPECT_STREQ(engine.radarIndices[3].unit, "\xB0/oo");
  EXPECT_EQ(engine.radarIndices[8].maximum, 5);
}

}  // namespace
