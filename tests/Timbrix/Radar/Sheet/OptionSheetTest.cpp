// The voice quality profile program's options sheet with its engine and a generated vowel: what
// the signal, statistics and radar pages change reaches the pages of the program, and a new zone
// width is measured at once, without the half-second wait of a dragged zone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "CListCtrl.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "DisplayManager.h"
#include "DlgPropRadar.h"
#include "DlgPropSignal.h"
#include "DlgPropStat.h"
#include "GraphArray.h"
#include "GraphMDVP.h"
#include "GraphZone.h"
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoEngineTimbrix.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "../../VoiceSignals.h"

// Qt last: its keyword macros ("signals") would change the program's headers.
#include <QComboBox>
#include <QWidget>

namespace fs = std::filesystem;

namespace {

// Runs the whole program on a generated vowel with a clock that the test moves by hand. SetUp
// leaves a zone that has been measured exactly once, so a later compute count above 1 is due to
// the options sheet.
class OptionSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      messages_.push_back(m.text);
      return torvi::IDOK;
    });
    // The chooser and the clock are installed before the program starts, so its start-up already
    // runs with them.
    KalimoEngineTimbrix::SetRegisterChooser([] { return 1; });
    torvi::SetClockSource([this] { return now_; });
    const std::string path = (fs::path(folder_) / "vowel.wsig").string();
    const auto voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
    ASSERT_EQ(torvi::test::SpeechSignal(voice)->WriteWSIGFile(path.c_str()), 0);
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Timbrix");
    app_->SetArguments({path});
    ASSERT_TRUE(app_->InitInstance());
    app_->RunIdlePasses(3);
    engine_ = dynamic_cast<KalimoEngineTimbrix*>(KalimoEngine::Get());
    ASSERT_NE(engine_, nullptr);
    // The zone starts at 600 and is 1000 wide, the figures the tests compare with.
    engine_->MakeZone(600, 1000);
    // Moving the clock by 600 passes the half-second wait, so the idle passes that follow do the
    // first measurement.
    now_ += 600;
    app_->RunIdlePasses(5);
    ASSERT_EQ(engine_->GetComputeCount(), 1);
  }
  void TearDown() override {
    CPropertySheet::SetModalHook(nullptr);
    // The program goes first, while the chooser, clock and presenter are still there for its
    // shutdown. The clock and presenter lambdas capture the fixture and must be removed before it
    // ends; the folder goes last, after the program that was given a file in it.
    app_.reset();
    KalimoEngineTimbrix::SetRegisterChooser(nullptr);
    torvi::SetClockSource(nullptr);
    torvi::SetUserMessagePresenter(previous_);
    fs::remove_all(folder_);
  }

  // The options sheet as the program opens it, driven by steps; the engine hears how it closed.
  int RunOptions(const std::function<void(CDlgKalimoPropertySheet&)>& steps) {
    CDlgKalimoPropertySheet sheet("Options", engine_, -1, 0, 0);
    engine_->AddOptionPages(&sheet);
    CPropertySheet::SetModalHook([&](CPropertySheet& shown) {
      // The steps get the sheet as its own derived type, not as the base reference the hook
      // receives.
      steps(sheet);
      if (shown.Widget()->isVisible()) shown.PressButton(IDCANCEL);
    });
    const int result = sheet.DoModal();
    CPropertySheet::SetModalHook(nullptr);
    // Called only after DoModal has returned, when OK has already written the pages' changes to
    // the engine.
    engine_->OnOptionsClosed(result == IDOK ? 1 : 0);
    return result;
  }
  // Finds a page by its type, so the caller need not know its position; null if the sheet has no
  // such page.
  template <class Page>
  static Page* PageOf(CPropertySheet& sheet) {
    for (int i = 0; i < sheet.GetPageCount(); ++i)
      if (auto* page = dynamic_cast<Page*>(sheet.GetPage(i))) return page;
    return nullptr;
  }
  // Reads the display state from the process-wide index list, so no radar object is needed. The
  // start value -1 is neither hidden (0) nor shown (1).
  static int Display(const char* index) {
    std::string key = index, unit;
    double normality = 0, maximum = 0;
    int display = -1;
    GraphMDVP::FindIndex(key, unit, &normality, &maximum, &display);
    return display;
  }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  // Borrowed from KalimoEngine::Get(); the fixture never deletes it.
  KalimoEngineTimbrix* engine_ = nullptr;
  torvi::UserMessagePresenter previous_;
  std::vector<std::string> messages_;
  // Milliseconds reported to the program as the time; they advance only when a test adds to them.
  std::uint32_t now_ = 100000;
};

TEST_F(OptionSheetTest, ANewZoneWidthAppliedIsMeasuredAtOnceAndARefusedOneNever) {
  RunOptions([&](CDlgKalimoPropertySheet& sheet) {
    auto* signal = PageOf<CDlgPropSignal>(sheet);
    ASSERT_NE(signal, nullptr);
    ASSERT_EQ(sheet.GetActivePage(), signal);
    signal->SetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE, "100001");
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_FLOAT_EQ(engine_->GetZone()->GetWidth(), 1000);
    EXPECT_EQ(engine_->GetComputeCount(), 1) << "nothing refused is measured";
    signal->SetDlgItemText(CDlgPropSignal::IDC_ZONE_SIZE, "1500");
    // Neither the clock nor the idle loop moves between this Apply and the checks, so the second
    // measurement can come only from Apply itself.
    sheet.PressButton(ID_APPLY_NOW);
    EXPECT_FLOAT_EQ(engine_->GetZone()->GetWidth(), 1500);
    EXPECT_EQ(engine_->GetComputeCount(), 2) << "measured on Apply, no idle wait";
    // The start stays at 600 while the width grows from 1000 to 1500, so the zone is extended at
    // its end only, now reaching 2100.
    EXPECT_FLOAT_EQ(engine_->GetResults().zoneStart, 600);
  });
}

TEST_F(OptionSheetTest, StatisticsAndRadarChangesReachTheResultsAndRadarPages) {
  TimbrixPages* pages = engine_->GetPages();
  ASSERT_NE(pages->GetF0Table(), nullptr);
  // The row count is taken before the sheet opens, so the check after OK does not depend on how
  // many rows the table has.
  const int f0Rows = pages->GetF0Table()->GetRows();
  ASSERT_EQ(Display("jitter ratio"), 1);
  const int result = RunOptions([&](CDlgKalimoPropertySheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    auto* stat = PageOf<CDlgPropStat>(sheet);
    auto* combo = qobject_cast<QComboBox*>(stat->GetDlgItem(CDlgPropStat::IDC_ROWS_F0));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(6);  // "jitter ratio"
    // Qt does not emit activated for a row set by code, so the page is told by hand; only then
    // does the click below act on row 6.
    emit combo->activated(6);
    stat->ClickDlgButton(CDlgPropStat::IDC_INDEX_F0);
    ASSERT_TRUE(sheet.SetActivePage(2));
    auto* radar = PageOf<CDlgPropRadar>(sheet);
    CListCtrl(radar->GetDlgItem(CDlgPropRadar::IDC_LIST)).SelectItem(3);  // "jitter ratio"
    radar->ClickDlgButton(CDlgPropRadar::IDC_SHOW);
    sheet.PressButton(IDOK);
  });
  ASSERT_EQ(result, IDOK);
  // The table is fetched again after OK, because the pages are rebuilt and an earlier pointer to
  // it could be stale.
  ASSERT_NE(pages->GetF0Table(), nullptr);
  EXPECT_EQ(pages->GetF0Table()->GetRows(), f0Rows - 1) << "the F0 table lost its jitter ratio row";
  for (int row = 0; row < pages->GetF0Table()->GetRows(); ++row)
    EXPECT_STRNE(pages->GetF0Table()->GetCell(row, 0), "jitter ratio");
  EXPECT_EQ(Display("jitter ratio"), 0) << "the radar lost its jitter ratio axis";
  // SetUp accounts for one measurement and the clock has not moved since, so at least one more
  // came from closing the sheet. Only a lower bound is checked, which allows the rebuild to
  // measure more than once.
  EXPECT_GE(engine_->GetComputeCount(), 2) << "the rebuilt pages are measured at once";
}

}  // namespace
