// The spectrogram's analysis and display pages on real widgets in a property sheet: the window in
// ms, points and resolution, overlap and zoom choices, the controls each page-flag value shows, the
// ranges, what OK changes in the record, and the defaults kept in the profile.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "DialogLayoutCheck.h"
#include "DlgPageSonaAcoustic.h"
#include "DlgPageSonaDisplay.h"
#include "KalimoDlgPropertySheet.h"
#include "PropertySheetRun.h"
#include "KalimoLib.h"
#include "ScriptedMessages.h"

namespace {

using Acoustic = CDlgPageSonaAcoustic;
using SonaDisplay = CDlgPageSonaDisplay;
using MessageNotes = torvi::test::ScriptedMessages;

using torvi::test::RunSheet;

// Runs the acoustic and display pages in a modal property sheet, typing, clicking and pressing
// buttons through a callback, then checks the record and the profile. Data goes from the fixture's
// record into the pages' controls and returns to the record only on OK or Apply, so expectations
// inside the callback read controls and those after it read the record. The profile behind the
// defaults is shared by the tests, so the fixture rewrites it around each one. Expected
// frequencies and windows follow from the sampling rate, 22050 Hz unless a case sets its own.
float Number(const CDialog& page, int id) { return std::strtof(page.GetDlgItemText(id).c_str(), nullptr); }
bool Checked(const CDialog& page, int id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }
// Clicks the real arrow button, so the spin's own handling runs. A direction of +1 moves toward
// the upper end of the range, which lowers the position when the range is reversed.
void Arrow(CDialog& page, int spin, int direction) { torvi::ui::UpDownArrow(page.GetDlgItem(spin), direction)->click(); }

const char* const kKeys[] = {"WinsizeMs", "Emphasis", "PercentOverlap", "OrderLPC", "ZoomRatio", "ColorType",
                             "ColorCount"};

// Fixture holding the record that the pages edit by pointer and the profile they load defaults
// from. GoogleTest builds a new fixture for each test, so the record starts fresh, whereas the
// profile has to be put back by hand.
class SonaPagesTest : public ::testing::Test {
 protected:
  // The profile outlives the test: every test starts and ends on the built-in values.
  void SetUp() override {
    // The profile is reset here as well as in TearDown, so that values left by an earlier run
    // cannot decide a result.
    StoreBuiltIn();
    record_.samplingRate = 22050;
  }
  void TearDown() override { StoreBuiltIn(); }
  // Writes a default-constructed record to the profile, one field group at a time. A test that
  // stores a value outside these five groups would have to restore it itself.
  void StoreBuiltIn() {
    const SonaSettings builtIn;
    WriteProfileFields(registry_, builtIn, sona::kWindowFields);
    WriteProfileFields(registry_, builtIn, sona::kOverlapFields);
    WriteProfileFields(registry_, builtIn, sona::kLpcFields);
    WriteProfileFields(registry_, builtIn, sona::kZoomFields);
    WriteProfileFields(registry_, builtIn, sona::kShadeFields);
  }
  LibRegistry registry_{"Kalimo"};
  // Pages keep a pointer to this record. A test that loops over cases must therefore reset it
  // before it builds the pages of the next case.
  SonaSettings record_;
};

// Typing a window updates the band radio, the points and the resolution at once. For 10 ms at
// 22050 Hz there are 220.5 samples, so the frame is 256 points and the resolution 22050 / 256 =
// 86.13 Hz. At 44100 Hz, 2000 ms would need 131072 points; the limit of 65536 gives 1486.08 ms,
// which replaces the typed text.
TEST_F(SonaPagesTest, TheWindowShowsItsBandPointsAndResolution) {
  struct Case { float rate; const char* typed; int radio; const char* points; float hz; const char* shown; };
  const Case cases[] = {
      {22050, "8", Acoustic::IDC_WIDE, "256", 86.13f, "8"},
      {22050, "32", Acoustic::IDC_NARROW, "1024", 21.53f, "32"},
      {22050, "10", Acoustic::IDC_CUSTOM_BAND, "256", 86.13f, "10"},
      // A frame past 65536 samples is brought back to 65536.
      {44100, "2000", Acoustic::IDC_CUSTOM_BAND, "65536", 0.67f, "1486.08"},
  };
  for (const Case& c : cases) {
    record_.samplingRate = c.rate;
    // 20 ms matches none of the typed windows, so a value that leaked into the record despite
    // Cancel would show in the last check.
    record_.windowMs = 20;
    Acoustic page(&record_);
    RunSheet({&page}, [&](CPropertySheet& sheet) {
      page.SetDlgItemText(Acoustic::IDC_WINDOW, c.typed);
      EXPECT_TRUE(Checked(page, c.radio)) << c.typed;
      EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_POINTS), c.points) << c.typed;
      EXPECT_NEAR(Number(page, Acoustic::IDC_RESOLUTION), c.hz, 0.005f) << c.typed;
      EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_WINDOW), c.shown) << c.typed;
      sheet.PressButton(IDCANCEL);
    });
  }
  EXPECT_EQ(record_.analysisChanged, 0);
  EXPECT_FLOAT_EQ(record_.windowMs, 20) << "Cancel keeps the record";
}

// Both spins hold the base-2 logarithm of the frame size: 8 stands for 256 points. The resolution
// spin runs from 16 down to 3, that is from 65536 to 8 points, because a larger frame means a
// smaller figure in Hz.
TEST_F(SonaPagesTest, TheSpinsStepThePointsByPowersOfTwo) {
  Acoustic page(&record_);
  RunSheet({&page}, [&](CPropertySheet& sheet) {
    int lower = 0, upper = 0;
    page.GetUpDownRange(Acoustic::IDC_RESOLUTION_SPIN, lower, upper);
    EXPECT_EQ(lower, 16);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(page.GetUpDownPos(Acoustic::IDC_POINTS_SPIN), 8);
    page.SetDlgItemText(Acoustic::IDC_WINDOW, "10");
    Arrow(page, Acoustic::IDC_POINTS_SPIN, +1);
    // 10 ms gives 256 points, position 8; one step up gives position 9 and 512 points. The window
    // is then recomputed from the points: 512 * 1000 / 22050 = 23.22 ms.
    EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_POINTS), "512");
    EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_WINDOW), "23.22");
    EXPECT_EQ(page.GetUpDownPos(Acoustic::IDC_RESOLUTION_SPIN), 9) << "both spins follow";
    // Typing 10 again returns both spins to position 8, so the next arrow is measured from 256
    // points and not from the 512 just reached.
    page.SetDlgItemText(Acoustic::IDC_WINDOW, "10");
    // The reversed spin: up toward its upper end, 3, so fewer points and a coarser resolution.
    Arrow(page, Acoustic::IDC_RESOLUTION_SPIN, +1);
    EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_POINTS), "128");
    EXPECT_NEAR(Number(page, Acoustic::IDC_RESOLUTION), 172.27f, 0.005f);
    EXPECT_EQ(page.GetUpDownPos(Acoustic::IDC_POINTS_SPIN), 7);
    sheet.PressButton(IDOK);
  });
  // The arrow replaced the typed 10 ms by the exact length of 128 points, about 5.805 ms, and that
  // is what OK stores.
  EXPECT_NEAR(record_.windowMs, 128 * 1000.0f / 22050, 1e-4f);
  EXPECT_EQ(record_.analysisChanged, 1);
}

// The overlap radios follow the number: exactly 75 selects the automatic one and another value the
// custom one. It works in the other direction too, since clicking the automatic radio writes 75
// into the field.
TEST_F(SonaPagesTest, SeventyFivePercentIsTheAutomaticOverlap) {
  record_.overlapPercent = 50;
  Acoustic page(&record_);
  RunSheet({&page}, [&](CPropertySheet& sheet) {
    EXPECT_TRUE(Checked(page, Acoustic::IDC_CUSTOM_OVERLAP));
    page.SetDlgItemText(Acoustic::IDC_OVERLAP, "75");
    EXPECT_TRUE(Checked(page, Acoustic::IDC_AUTO_OVERLAP));
    page.SetDlgItemText(Acoustic::IDC_OVERLAP, "74.5");
    EXPECT_TRUE(Checked(page, Acoustic::IDC_CUSTOM_OVERLAP));
    EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_OVERLAP), "74.5") << "the typed text stays";
    page.ClickDlgButton(Acoustic::IDC_AUTO_OVERLAP);
    EXPECT_EQ(page.GetDlgItemText(Acoustic::IDC_OVERLAP), "75");
    // The click on the automatic radio overwrote the field, so 74.5 is typed again to give OK a
    // custom value to store.
    page.SetDlgItemText(Acoustic::IDC_OVERLAP, "74.5");
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(record_.overlapPercent, 74.5f);
}

// The radios stand for half the sampling rate divided by 1, 2 and 4, with the fraction dropped:
// 11025, 5512 and 2756 Hz. A radio fills in the highest frequency, and a typed frequency that
// matches none of them selects the custom radio.
TEST_F(SonaPagesTest, TheZoomRadiosNameTheirFrequenciesAndATypedOneIsCustom) {
  SonaDisplay page(&record_);
  EXPECT_EQ(page.GetCaption(), "Display");
  RunSheet({&page}, [&](CPropertySheet& sheet) {
    EXPECT_EQ(page.GetDlgItemText(SonaDisplay::IDC_ZOOM_HALF), "Zoom => 11025 Hz");
    EXPECT_EQ(page.GetDlgItemText(SonaDisplay::IDC_ZOOM_QUARTER), "Zoom => 5512 Hz");
    EXPECT_EQ(page.GetDlgItemText(SonaDisplay::IDC_ZOOM_EIGHTH), "Zoom => 2756 Hz");
    EXPECT_TRUE(Checked(page, SonaDisplay::IDC_ZOOM_HALF));
    EXPECT_EQ(page.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "11025");
    page.ClickDlgButton(SonaDisplay::IDC_ZOOM_EIGHTH);
    EXPECT_EQ(page.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "2756");
    page.SetDlgItemText(SonaDisplay::IDC_HIGHEST, "3000");
    EXPECT_TRUE(Checked(page, SonaDisplay::IDC_ZOOM_CUSTOM));
    sheet.PressButton(IDOK);
  });
  // The record keeps a ratio and not the frequency: 11025 / 3000 = 3.675.
  EXPECT_FLOAT_EQ(record_.zoomRatio, 3.675f);
  // Zoom belongs to the display, so only that flag is raised and the analysis need not run again.
  EXPECT_EQ(record_.displayChanged, 1);
  EXPECT_EQ(record_.analysisChanged, 0);
}

// The page flags are bits: 1 shows the overlap group, the shades and the custom zoom radio, 2
// shows the LPC group, and 3 shows them all. A hidden field may hold a value out of range without
// blocking OK, and that value must not reach the record.
TEST_F(SonaPagesTest, ThePageFlagsShowTheirControlsAndHiddenFieldsAreNotValidated) {
  struct Case { int flags; bool overlap, lpc, shades; };
  const Case cases[] = {{0, false, false, false}, {1, true, false, true}, {2, false, true, false}, {3, true, true, true}};
  const int overlapIds[] = {Acoustic::IDC_OVERLAP_GROUP, Acoustic::IDC_AUTO_OVERLAP, Acoustic::IDC_CUSTOM_OVERLAP,
                            Acoustic::IDC_OVERLAP_LABEL, Acoustic::IDC_OVERLAP};
  const int lpcIds[] = {Acoustic::IDC_LPC_GROUP, Acoustic::IDC_LPC_LABEL, Acoustic::IDC_LPC_ORDER};
  const int shadeIds[] = {SonaDisplay::IDC_ZOOM_CUSTOM, SonaDisplay::IDC_SHADES_GROUP, SonaDisplay::IDC_GREY,
                          SonaDisplay::IDC_COLOURS, SonaDisplay::IDC_SHADE_COUNT_LABEL, SonaDisplay::IDC_SHADE_COUNT};
  // Ids such as 1900 occur on both pages, so an id means something only together with its page.
  const int alwaysAcoustic[] = {Acoustic::IDC_FRAME_GROUP, Acoustic::IDC_WINDOW, Acoustic::IDC_POINTS_SPIN,
                                Acoustic::IDC_RESOLUTION_SPIN, Acoustic::IDC_EMPHASIS, 1900, 1901, 1903};
  const int alwaysDisplay[] = {SonaDisplay::IDC_ZOOM_GROUP, SonaDisplay::IDC_ZOOM_HALF, SonaDisplay::IDC_ZOOM_EIGHTH,
                               SonaDisplay::IDC_HIGHEST_LABEL, SonaDisplay::IDC_HIGHEST, 1900};
  for (const Case& c : cases) {
    MessageNotes notes;
    // The pages of the previous case wrote to this record on OK. It is rebuilt before the flags
    // are set, because the pages of this case are constructed from it.
    record_ = SonaSettings();
    record_.samplingRate = 22050;
    record_.pageFlags = c.flags;
    Acoustic acoustic(&record_);
    SonaDisplay display(&record_);
    const int result = RunSheet({&acoustic, &display}, [&](CPropertySheet& sheet) {
      // Qt counts a child widget as visible only once its window is shown, so the sheet is shown
      // before visibility is read.
      sheet.Widget()->show();
      for (int id : overlapIds) EXPECT_EQ(acoustic.IsDlgItemVisible(id), c.overlap) << c.flags << " " << id;
      for (int id : lpcIds) EXPECT_EQ(acoustic.IsDlgItemVisible(id), c.lpc) << c.flags << " " << id;
      for (int id : alwaysAcoustic) EXPECT_TRUE(acoustic.IsDlgItemVisible(id)) << c.flags << " " << id;
      EXPECT_EQ(acoustic.GetDlgItemText(Acoustic::IDC_EMPHASIS), "Emphasis");
      const std::string name = "flags " + std::to_string(c.flags);
      torvi::test::CheckDialogLayout(acoustic, "analysis page, " + name);
      torvi::test::SavePageShot(sheet.Widget(), ("sona-analysis-" + std::to_string(c.flags)).c_str());
      // Out of range, but hidden: not validated.
      if (!c.lpc) acoustic.SetDlgItemText(Acoustic::IDC_LPC_ORDER, "4");
      sheet.SetActivePage(1);
      for (int id : shadeIds) EXPECT_EQ(display.IsDlgItemVisible(id), c.shades) << c.flags << " " << id;
      for (int id : alwaysDisplay) EXPECT_TRUE(display.IsDlgItemVisible(id)) << c.flags << " " << id;
      torvi::test::CheckDialogLayout(display, "display page, " + name);
      torvi::test::SavePageShot(sheet.Widget(), ("sona-display-" + std::to_string(c.flags)).c_str());
      // 64 is one above the limit of 63. It is typed only when the shades are hidden, as the same
      // text in a shown field would keep the sheet open.
      if (!c.shades) display.SetDlgItemText(SonaDisplay::IDC_SHADE_COUNT, "64");
      sheet.PressButton(IDOK);
    });
    EXPECT_EQ(result, IDOK) << c.flags;
    EXPECT_TRUE(notes.texts.empty()) << c.flags;
    // The built-in values remain in each case: where the field was hidden its 4 or 64 was dropped,
    // and where it was shown nothing was typed.
    EXPECT_EQ(record_.lpcOrder, 14);
    EXPECT_EQ(record_.colorCount, 12);
  }
}

// A value out of range keeps the sheet open on OK, gives exactly one message and puts the focus on
// the field to correct. The upper window limit comes from the largest frame: 65536 * 1000 / 22050
// = 2972.15 ms. A window of 0.1 ms is inside the window's own range but holds 2.2 samples, hence 4
// points, and is refused by the points' minimum of 8.
TEST_F(SonaPagesTest, ValuesOutOfRangeAreRefusedWhileShown) {
  struct Case { int flags; bool display; int id; const char* text; const char* message; };
  const Case cases[] = {
      {2, false, Acoustic::IDC_LPC_ORDER, "4", "Please enter an integer between 5 and 30."},
      {3, false, Acoustic::IDC_LPC_ORDER, "31", "Please enter an integer between 5 and 30."},
      {1, false, Acoustic::IDC_OVERLAP, "100", "Please enter a number between 0 and 99."},
      {1, false, Acoustic::IDC_WINDOW, "0", "Please enter a number between 0.01 and 2972.15."},
      {1, false, Acoustic::IDC_WINDOW, "-3", "Please enter a number between 0.01 and 2972.15."},
      {1, false, Acoustic::IDC_WINDOW, "abc", "Please enter a number."},
      // Too short for 8 points: refused on the points it gives.
      {1, false, Acoustic::IDC_WINDOW, "0.1", "Please enter an integer between 8 and 65536."},
      {1, true, SonaDisplay::IDC_SHADE_COUNT, "64", "Please enter an integer between 8 and 63."},
      {1, true, SonaDisplay::IDC_SHADE_COUNT, "7", "Please enter an integer between 8 and 63."},
      // Above half the rate the frequency scale would run past the spectrum.
      {2, true, SonaDisplay::IDC_HIGHEST, "11026", "Please enter an integer between 100 and 11025."},
      {2, true, SonaDisplay::IDC_HIGHEST, "99", "Please enter an integer between 100 and 11025."},
  };
  for (const Case& c : cases) {
    MessageNotes notes;
    record_ = SonaSettings();
    record_.samplingRate = 22050;
    record_.pageFlags = c.flags;
    Acoustic acoustic(&record_);
    SonaDisplay display(&record_);
    // Only the page under test goes into the sheet, so a message can come from no other page.
    CPropertyPage* page = c.display ? static_cast<CPropertyPage*>(&display) : &acoustic;
    const int result = RunSheet({page}, [&](CPropertySheet& sheet) {
      page->SetDlgItemText(c.id, c.text);
      sheet.PressButton(IDOK);
      // For 0.1 ms the window field itself passes and the points fail, so the focus lands on the
      // points and not on the field that was typed into.
      const bool onPoints = std::string(c.text) == "0.1";
      EXPECT_EQ(page->GetFocusId(), onPoints ? Acoustic::IDC_POINTS : c.id) << c.text;
      // Ids are per page, so the page is tested along with the id. The page's own window member
      // may already hold the typed 0.1 while the record still has 8; for 0, -3 and abc it keeps
      // the previous 8.
      if (c.id == Acoustic::IDC_WINDOW && !c.display) {
        EXPECT_FLOAT_EQ(acoustic.windowMs, std::strtof(c.text, nullptr) > 0 ? std::strtof(c.text, nullptr) : 8.0f)
            << "a window that is no positive number leaves the previous one";
      }
      // The refused OK left the sheet open, so Cancel is what ends it. The IDCANCEL result below
      // would be IDOK if the value had been accepted.
      sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL) << c.text;
    // Comparing the whole list also proves that the refusal was reported once and that Cancel
    // added no message.
    EXPECT_EQ(notes.texts, std::vector<std::string>{c.message}) << c.text;
    EXPECT_EQ(record_.analysisChanged + record_.displayChanged, 0) << c.text;
    EXPECT_FLOAT_EQ(record_.windowMs, 8.0f) << c.text;
  }
}

// One value is changed per case and OK pressed; the flag of the page that owns the value becomes 1
// and the other becomes 0. The last case, with id 0, changes nothing and must leave both at 0.
TEST_F(SonaPagesTest, EachChangedValueRaisesOnlyItsPagesFlag) {
  struct Case { bool display; int id; const char* text; bool click; };
  const Case cases[] = {
      {false, Acoustic::IDC_WINDOW, "10", false},      {false, Acoustic::IDC_EMPHASIS, nullptr, true},
      {false, Acoustic::IDC_OVERLAP, "50", false},     {false, Acoustic::IDC_LPC_ORDER, "20", false},
      {true, SonaDisplay::IDC_HIGHEST, "5000", false},     {true, SonaDisplay::IDC_COLOURS, nullptr, true},
      {true, SonaDisplay::IDC_SHADE_COUNT, "30", false},   {false, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    record_ = SonaSettings();
    record_.samplingRate = 22050;
    record_.pageFlags = 3;
    // Both flags start at 7, a value OK does not write, so a flag that was merely left alone would
    // be noticed as well as a wrong one.
    record_.analysisChanged = record_.displayChanged = 7;
    Acoustic acoustic(&record_);
    SonaDisplay display(&record_);
    RunSheet({&acoustic, &display}, [&](CPropertySheet& sheet) {
      // Both pages are visited before the edit, so that a flag raised just by showing a page would
      // be caught.
      sheet.SetActivePage(1);
      sheet.SetActivePage(0);
      CDialog& page = c.display ? static_cast<CDialog&>(display) : acoustic;
      if (c.click) page.ClickDlgButton(c.id);
      else if (c.text != nullptr) page.SetDlgItemText(c.id, c.text);
      sheet.PressButton(IDOK);
    });
    const bool changed = c.id != 0;
    EXPECT_EQ(record_.analysisChanged, changed && !c.display ? 1 : 0) << c.id;
    EXPECT_EQ(record_.displayChanged, changed && c.display ? 1 : 0) << c.id;
  }
  // This checks the last case, the one without an edit. OK must keep the 8 ms of the record and
  // not replace it by the 11.61 ms that its 256 points span.
  EXPECT_EQ(record_.windowMs, 8.0f);
}

// Three controls are covered on each page: 1900 asks for the values to be stored as defaults on
// Apply, 1901 brings back the built-in values, and 1903 reads the stored defaults. Reset leaves
// the profile alone, which is why 1903 can bring the stored values back afterwards.
TEST_F(SonaPagesTest, SetAsDefaultsWritesTheShownGroupsDefaultsReadsThemResetRestores) {
  // Marks in the profile for the groups flags 1 leave out.
  registry_.WriteProfileInt("OrderLPC", 22);
  // Flags 1 hide the LPC group. Its profile value, 22, and its record value, 9, differ from each
  // other and from the built-in 14, so a mix-up among the three would be visible.
  record_.pageFlags = 1;
  record_.lpcOrder = 9;
  Acoustic acoustic(&record_);
  SonaDisplay display(&record_);
  RunSheet({&acoustic, &display}, [&](CPropertySheet& sheet) {
    acoustic.SetDlgItemText(Acoustic::IDC_WINDOW, "20");
    acoustic.ClickDlgButton(Acoustic::IDC_EMPHASIS);
    acoustic.SetDlgItemText(Acoustic::IDC_OVERLAP, "60");
    acoustic.CheckDlgButton(1900, BST_CHECKED);
    sheet.SetActivePage(1);
    display.SetDlgItemText(SonaDisplay::IDC_HIGHEST, "5000");
    display.ClickDlgButton(SonaDisplay::IDC_COLOURS);
    display.SetDlgItemText(SonaDisplay::IDC_SHADE_COUNT, "40");
    display.CheckDlgButton(1900, BST_CHECKED);
    // One Apply stores the defaults of both pages and leaves the sheet open, so the buttons can be
    // tried against the new profile. The boxes clear themselves, so that a later OK does not store
    // again unasked.
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(display.IsDlgButtonChecked(1900), BST_UNCHECKED) << "cleared once stored";
    EXPECT_EQ(acoustic.IsDlgButtonChecked(1900), BST_UNCHECKED);
    display.ClickDlgButton(1901);
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "11025");
    EXPECT_TRUE(Checked(display, SonaDisplay::IDC_GREY));
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_SHADE_COUNT), "12");
    // The controls now show built-in values, so 5000, colours and 40 can only come from the
    // profile.
    display.ClickDlgButton(1903);
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "5000");
    EXPECT_TRUE(Checked(display, SonaDisplay::IDC_COLOURS));
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_SHADE_COUNT), "40");
    sheet.SetActivePage(0);
    acoustic.ClickDlgButton(1901);
    // A window set by the page is shown with two decimals, unlike typed text, which stays as it
    // was entered.
    EXPECT_EQ(acoustic.GetDlgItemText(Acoustic::IDC_WINDOW), "8.00");
    EXPECT_TRUE(Checked(acoustic, Acoustic::IDC_EMPHASIS));
    EXPECT_EQ(acoustic.GetDlgItemText(Acoustic::IDC_OVERLAP), "75");
    acoustic.ClickDlgButton(1903);
    EXPECT_EQ(acoustic.GetDlgItemText(Acoustic::IDC_WINDOW), "20.00");
    EXPECT_FALSE(Checked(acoustic, Acoustic::IDC_EMPHASIS));
    EXPECT_EQ(acoustic.GetDlgItemText(Acoustic::IDC_OVERLAP), "60");
    // Cancel comes after Apply and does not undo what was written to the profile.
    sheet.PressButton(IDCANCEL);
  });
  // Floats are stored as text with six decimals. The fallback "x" would appear if the key were
  // missing, just as the 7 does for the emphasis below.
  EXPECT_STREQ(registry_.GetProfileString("WinsizeMs", "x"), "20.000000");
  EXPECT_EQ(registry_.GetProfileInt("Emphasis", 7), 0);
  EXPECT_STREQ(registry_.GetProfileString("PercentOverlap", "x"), "60.000000");
  EXPECT_EQ(registry_.GetProfileInt("OrderLPC", 0), 22) << "not shown, not written";
  // The zoom is stored as a ratio: 11025 / 5000 = 2.205. It therefore names another frequency at
  // another sampling rate.
  EXPECT_FLOAT_EQ(registry_.GetProfileFloat("ZoomRatio", 0), 2.205f);
  EXPECT_EQ(registry_.GetProfileInt("ColorType", 0), 1);
  EXPECT_EQ(registry_.GetProfileInt("ColorCount", 0), 40);
  EXPECT_EQ(record_.lpcOrder, 9) << "a hidden value stays the record's";
  // A fresh record read from the profile shows that the stored text is also what the program
  // loads.
  SonaSettings loaded;
  sona::ReadSonaSettings(registry_, loaded);
  EXPECT_FLOAT_EQ(loaded.windowMs, 20);
  EXPECT_FLOAT_EQ(loaded.overlapPercent, 60);
  EXPECT_EQ(loaded.colorCount, 40);
}

// Each field starts away from its built-in value, so the values checked at the end can only come
// from the two resets. Flags 3 show each group, which lets OK write them all back.
TEST_F(SonaPagesTest, ResetGivesTheBuiltInValuesAtTheRate) {
  record_.pageFlags = 3;
  record_.windowMs = 20;
  record_.emphasis = 0;
  record_.overlapPercent = 30;
  record_.lpcOrder = 20;
  record_.zoomRatio = 4;
  record_.colorType = 1;
  record_.colorCount = 50;
  Acoustic acoustic(&record_);
  SonaDisplay display(&record_);
  RunSheet({&acoustic, &display}, [&](CPropertySheet& sheet) {
    acoustic.ClickDlgButton(1901);
    sheet.SetActivePage(1);
    // The analysis page has been reset by now, yet the display still shows the record's zoom,
    // 11025 / 4 = 2756. Reset acts on its own page alone.
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "2756");
    display.ClickDlgButton(1901);
    sheet.PressButton(IDOK);
  });
  EXPECT_FLOAT_EQ(record_.windowMs, 8);
  EXPECT_EQ(record_.emphasis, 1);
  EXPECT_FLOAT_EQ(record_.overlapPercent, 75);
  EXPECT_EQ(record_.lpcOrder, 14);
  EXPECT_FLOAT_EQ(record_.zoomRatio, 1);
  EXPECT_EQ(record_.colorType, 0);
  EXPECT_EQ(record_.colorCount, 12);
}

TEST_F(SonaPagesTest, AStoredZoomBelowOneShowsHalfTheRateAtMost) {
  registry_.WriteProfileFloat("ZoomRatio", 0.5f);
  record_.zoomRatio = 0.25f;
  SonaDisplay display(&record_);
  RunSheet({&display}, [&](CPropertySheet& sheet) {
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "11025");
    // 3000 is typed first so that the click on 1903 has something to replace; otherwise 11025
    // would already be there.
    display.SetDlgItemText(SonaDisplay::IDC_HIGHEST, "3000");
    display.ClickDlgButton(1903);
    EXPECT_EQ(display.GetDlgItemText(SonaDisplay::IDC_HIGHEST), "11025");
    sheet.PressButton(IDOK);
  });
  // OK derives the ratio from the limited frequency, 11025 / 11025, which repairs the 0.25 in the
  // record.
  EXPECT_FLOAT_EQ(record_.zoomRatio, 1.0f);
}

}  // namespace
