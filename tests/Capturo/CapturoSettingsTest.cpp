// The recording settings sheet driven as a user does: the pages' rules, Apply and OK into the
// channel table, the front end, the display and the work files, and both pages' layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "CPropertyRecording.h"
#include "CapturoTestSupport.h"
#include "DTBoard.h"
#include "DialogLayoutCheck.h"
#include "RecordChannel.h"

namespace torvi::test {
namespace {

namespace fs = std::filesystem;
using A = CDlgAcoustic;
using F = CDlgAirflow;

// Each test drives the sheet inside the modal hook, then reads the channel table, the document and
// the board, which outlive the sheet, for what it left behind.
class CapturoSettingsTest : public CapturoTest {
 protected:
  // A stand-alone session recording speech on both channels and the oral airflow.
  void SetUp() override {
    CapturoTest::SetUp();
    // A failed start ends the set-up here, and gtest then skips the test body, which would
    // otherwise use a null Doc() or View().
    ASSERT_TRUE(Start({}));
    Doc()->SetChannel(FourCC("wave"), 1);
    Doc()->SetChannel(FourCC("wav2"), 1);
    Doc()->SetChannel(FourCC("oaf "), 1);
    Doc()->UpdateAllViews(nullptr);
  }
  // Opens the sheet with command 32776 and lets `drive` act on it.
  void Settings(const std::function<void(CPropertyRecording&)>& drive) {
    // The hook goes in before the command, since the sheet runs within OnCommand, and the previous
    // one is put back before returning because this lambda refers to `drive`.
    auto previous = CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
      auto* recording = dynamic_cast<CPropertyRecording*>(&sheet);
      // A fatal failure here or in `drive` leaves only that lambda: the hook is still restored and
      // the checks after the sheet still run.
      ASSERT_NE(recording, nullptr);
      drive(*recording);
    });
    View()->OnCommand(capturo::kCmdSettings, 0);
    CPropertySheet::SetModalHook(previous);
  }
  static int On(int row) { return RecordChannel::At(row).enabled; }
};

// Reads the table twice: with the sheet still open after Apply, and again after Cancel, which must
// take back nothing that Apply has written.
TEST_F(CapturoSettingsTest, ExtensionsReplaceTheSecondChannelOnApplyAndCancelKeepsThem) {
  // Starts from 0, so the 1 found after Apply comes from the sheet.
  DTBoard::SetExtRouting(0);
  Settings([](CPropertyRecording& sheet) {
    CDlgAcoustic& page = sheet.acoustic;
    EXPECT_TRUE(page.IsDlgButtonChecked(A::kSecond));
    EXPECT_TRUE(page.IsDlgButtonChecked(A::kModeSpeech));
    EXPECT_FALSE(page.IsDlgItemEnabled(A::kExt1));
    page.ClickDlgButton(A::kModeExt);
    EXPECT_TRUE(page.IsDlgItemEnabled(A::kExt1));
    page.ClickDlgButton(A::kExt1);
    // Leaves out the second extension, so a box mapped to the wrong row would show: rows kExt1 and
    // kExt1 + 2 go on, kExt1 + 1 stays off.
    page.ClickDlgButton(A::kExt1 + 2);
    ASSERT_TRUE(sheet.IsApplyEnabled());
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_FALSE(sheet.IsApplyEnabled());
    EXPECT_EQ(On(RecordChannel::kExt1), 1);
    EXPECT_EQ(On(RecordChannel::kExt1 + 1), 0);
    EXPECT_EQ(On(RecordChannel::kExt1 + 2), 1);
    EXPECT_EQ(On(RecordChannel::kSecond), 0);
    EXPECT_EQ(DTBoard::GetExtRouting(), 1);
    sheet.PressButton(IDCANCEL);
  });
  EXPECT_EQ(On(RecordChannel::kExt1), 1);
  EXPECT_EQ(On(RecordChannel::kExt1 + 2), 1);
  EXPECT_EQ(On(RecordChannel::kSecond), 0);
  EXPECT_EQ(DTBoard::GetExtRouting(), 1);
}

TEST_F(CapturoSettingsTest, TheSecondChannelOffDisablesItsModeAndLeavesTheRouting) {
  // Starts from 1, so a sheet that cleared the routing on OK would fail the last check.
  DTBoard::SetExtRouting(1);
  Settings([](CPropertyRecording& sheet) {
    CDlgAcoustic& page = sheet.acoustic;
    // Chooses the extensions first, so that switching the second channel off has a mode to drop:
    // extMode must then read -1.
    page.ClickDlgButton(A::kModeExt);
    page.ClickDlgButton(A::kSecond);
    for (int id = A::kModeSpeech; id <= A::kModeExt; ++id) EXPECT_FALSE(page.IsDlgItemEnabled(id)) << id;
    for (int id = A::kExt1; id <= A::kExt4; ++id) EXPECT_FALSE(page.IsDlgItemEnabled(id)) << id;
    EXPECT_EQ(page.extMode, -1);
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(On(RecordChannel::kSecond), 0);
  for (int row = RecordChannel::kExt1; row <= RecordChannel::kExt4; ++row) EXPECT_EQ(On(row), 0) << row;
  EXPECT_EQ(DTBoard::GetExtRouting(), 1);
}

// The ranges pair up as 200 with 100 and 40 with 20, the high one at twice the low one. Each
// direction is tried once: the high range pulls the low one along, then the low one pulls the high
// one back.
TEST_F(CapturoSettingsTest, ThePressureRangesMoveTogether) {
  Settings([](CPropertyRecording& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CDlgAirflow& page = sheet.airflow;
    page.ClickDlgButton(F::kHigh);
    page.ClickDlgButton(F::kLow);
    page.ClickDlgButton(F::kHighRange200);
    EXPECT_TRUE(page.IsDlgButtonChecked(F::kLowRange100));
    EXPECT_FALSE(page.IsDlgButtonChecked(F::kLowRange20));
    page.ClickDlgButton(F::kLowRange20);
    EXPECT_TRUE(page.IsDlgButtonChecked(F::kHighRange40));
    EXPECT_FALSE(page.IsDlgButtonChecked(F::kHighRange200));
    // The filtering boxes are shown, never changed.
    EXPECT_FALSE(page.IsDlgItemEnabled(F::kOralFilter));
    sheet.PressButton(IDOK);
  });
  // Option 0 is the smaller range of each channel, so OK has to store 40 and 20 as full scales,
  // not the 200 and 100 picked on the way.
  EXPECT_EQ(RecordChannel::At(RecordChannel::kHighPressure).selectedOption, 0);
  EXPECT_EQ(RecordChannel::At(RecordChannel::kLowPressure).selectedOption, 0);
  EXPECT_DOUBLE_EQ(RecordChannel::At(RecordChannel::kHighPressure).fullScale, 40.0);
  EXPECT_DOUBLE_EQ(RecordChannel::At(RecordChannel::kLowPressure).fullScale, 20.0);
}

TEST_F(CapturoSettingsTest, ApplyRebuildsTheDisplayMakesNewWorkFilesAndWritesTheFrontEnd) {
  const std::string work = RecordChannel::At(RecordChannel::kWave).workPath;
  ASSERT_FALSE(work.empty());
  const short samples[4] = {1, 2, 3, 4};
  // Gives the work file some content, so that the size of 0 after Apply shows a fresh start.
  ASSERT_TRUE(Doc()->AppendToWorkFile(RecordChannel::kWave, samples, 4));
  // Drops what the start wrote to the front end; whatever the log holds later comes from the
  // sheet.
  ClearDigitalLog();
  Settings([&](CPropertyRecording& sheet) {
    sheet.acoustic.ClickDlgButton(A::kF0);
    sheet.PressButton(ID_APPLY_NOW);
    ASSERT_NE(RecordChannel::At(RecordChannel::kF0).gauge, nullptr);
    EXPECT_NE(View()->GetDisplayManager(), nullptr);
    EXPECT_EQ(fs::file_size(work), 0u);
    EXPECT_TRUE(fs::exists(Doc()->WorkFilePath(RecordChannel::kF0)));
    EXPECT_FALSE(ElementValues(ReadDigitalLog()).empty());
    sheet.PressButton(IDCANCEL);
  });
}

TEST_F(CapturoSettingsTest, OkWritesTheLowPassFlagsAndApplyDoesNot) {
  Doc()->SetLowPassFlags(1, 1, 1, 1);
  Settings([this](CPropertyRecording& sheet) {
    // The filtering box is disabled for the user, so the page's member is set directly.
    sheet.airflow.oralFilter = 0;
    // An ordinary change gives Apply something to carry out; the flag must still be 1 afterwards
    // and turn 0 only with OK.
    sheet.acoustic.ClickDlgButton(A::kAux);
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(Doc()->GetLowPassFlag(FourCC("oaf ")), 1);
    sheet.PressButton(IDOK);
  });
  EXPECT_EQ(Doc()->GetLowPassFlag(FourCC("oaf ")), 0);
  EXPECT_EQ(Doc()->GetLowPassFlag(FourCC("naf ")), 1);
}

TEST_F(CapturoSettingsTest, OkWithoutChangesKeepsTheTable) {
  Doc()->SetChannel(FourCC("glo "), 1);
  Doc()->SetChannel(FourCC("int "), 1);
  // These settings are picked to show up on the pages: option 1 as the A weighting, register 3 as
  // button kRegisterLow + 3.
  RecordChannel::At(RecordChannel::kIntensity).selectedOption = 1;
  Doc()->SetF0Register(3);
  Doc()->UpdateAllViews(nullptr);
  struct Row {
    int enabled, option;
    FOURCC code;
    double fullScale;
    bool operator==(const Row&) const = default;
  };
  auto snapshot = [] {
    std::vector<Row> rows;
    for (const RecordChannel& c : RecordChannel::Table()) rows.push_back({c.enabled, c.selectedOption, c.code, c.fullScale});
    return rows;
  };
  const std::vector<Row> before = snapshot();
  Settings([](CPropertyRecording& sheet) {
    EXPECT_TRUE(sheet.acoustic.IsDlgButtonChecked(A::kModeEgg));
    EXPECT_TRUE(sheet.acoustic.IsDlgButtonChecked(A::kRegisterLow + 3));
    EXPECT_TRUE(sheet.acoustic.IsDlgButtonChecked(A::kWeightingA));
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_TRUE(sheet.airflow.IsDlgButtonChecked(F::kOral));
    sheet.PressButton(IDOK);
  });
  EXPECT_TRUE(snapshot() == before);
  // Row leaves the extension out, so the second channel's change from speech to "egg" is checked
  // apart.
  EXPECT_EQ(RecordChannel::At(RecordChannel::kSecond).extension, "egg");
}

TEST_F(CapturoSettingsTest, BothPagesShowTheirTextsReadably) {
  Settings([](CPropertyRecording& sheet) {
    CheckDialogLayout(sheet.acoustic, "acoustic page");
    EXPECT_EQ(sheet.acoustic.GetDlgItemText(A::kSpeech1), "Wave Channel 1");
    EXPECT_EQ(sheet.acoustic.GetDlgItemText(A::kModeExt), "Extensions");
    EXPECT_EQ(sheet.acoustic.GetDlgItemText(A::kRegisterLow + 4), "Soprano");
    SavePageShot(sheet.Widget(), "CDlgAcoustic");
    // The airflow page is brought to the front before its layout is checked and its picture saved.
    ASSERT_TRUE(sheet.SetActivePage(1));
    CheckDialogLayout(sheet.airflow, "airflow page");
    EXPECT_EQ(sheet.airflow.GetDlgItemText(F::kOralFilter), "Filtering");
    SavePageShot(sheet.Widget(), "CDlgAirflow");
    sheet.PressButton(IDCANCEL);
  });
}

}  // namespace
}  // namespace torvi::test
