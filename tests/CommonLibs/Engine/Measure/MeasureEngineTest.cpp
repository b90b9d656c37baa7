// The measurement programs' shared engine base, through a test engine of its own inside the
// framework: the measure readout, a take that lacks a required channel, the "Begin" and "End"
// cursors, the scale pages of Options, and a delayed action across the clock's wrap.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <memory>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CPropertyPage.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "CommonStrings.h"
#include "DisplayManager.h"
#include "DspUnitConv.h"
#include "EngineTestSupport.h"
#include "GraphCursor.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoEngineMeasure.h"
#include "SharedTimeWindow.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;

namespace {

const FOURCC kWave = FourCC("wave"), kF0 = FourCC("f0  "), kInt = FourCC("int "), kOaf = FourCC("oaf "),
             kNaf = FourCC("naf "), kIop = FourCC("iop ");

// Speech required; F0, intensity, both airflows and the pressure optional, each in its row.
class MeasureEngine : public KalimoEngineMeasure {
 public:
  MeasureEngine() {
    AddChannel(kWave, ChannelDeclaration::kRequired);
    for (FOURCC code : {kF0, kInt, kOaf, kNaf, kIop}) AddChannel(code, ChannelDeclaration::kOptional);
    SetDocType("KMT", "Measure test files (*.KMT)|*.KMT||");
    SetPageRows(7);
    SetSignalRows({{kWave, 0, 2101, "", true},
                   {kF0, 1, 2102, "Hz", true},
                   {kInt, 2, 2103, "dB", true},
                   {kOaf, 3, 2104, "dm3/s", true},
                   {kNaf, 4, 2105, "dm3/s", true},
                   {kIop, 5, 2106, "hPa", false}});
    SetResultsRow(6);
    UseNoteNames();
    recompute = AddDelayedAction(500, [this] { ++runs; });
  }
  int recompute = -1;
  int runs = 0;
};

KalimoEngine* MakeMeasureEngine() { return new MeasureEngine(); }

class MeasureEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      boxes_.push_back(message);
      return torvi::IDOK;
    });
    torvi::res::InstallCommonDialogs();
  }
  void TearDown() override {
    CPropertySheet::SetModalHook(nullptr);
    app_.reset();
    torvi::SetUserMessagePresenter(previous_);
    fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  // A take of those channels, each file under the channel's extension.
  void WriteTake(const std::string& stem, std::initializer_list<FOURCC> codes) {
    static const struct {
      FOURCC code;
      const char* ext;
    } kExt[] = {{kWave, ".wa1"}, {kF0, ".f0"}, {kInt, ".int"}, {kOaf, ".oaf"}, {kNaf, ".naf"}, {kIop, ".pr1"}};
    for (FOURCC code : codes)
      for (const auto& e : kExt)
        if (e.code == code) {
          ASSERT_TRUE(torvi::test::WriteSignalFile(code, Path(stem + e.ext)));
        }
  }
  bool Start(std::vector<std::string> arguments) {
    app_ = std::make_unique<CKalimoMFCApp>("MeasureTest", MakeMeasureEngine);
    app_->SetArguments(std::move(arguments));
    const BOOL started = app_->InitInstance();
    app_->RunIdlePasses(3);
    return started != FALSE;
  }
  MeasureEngine* Engine() const { return dynamic_cast<MeasureEngine*>(KalimoEngine::Get()); }
  DisplayManager* Manager() const { return app_->GetView()->GetDisplayManager(); }
  std::string Label(int row) const { return Manager()->GetRowLabel(0, row); }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
  std::vector<torvi::UserMessage> boxes_;
};

}  // namespace

TEST(MeasureReadout, EachChannelReadsInItsOwnFormat) {
  cUnitConverter letters(1, 2, 0), solfege(1, 2, 1);
  const struct {
    FOURCC code;
    const char* caption;
    float value;
    const char* note;
    const char* expected;
  } cases[] = {
      {kWave, "Wave", -1234.5678f, nullptr, "Wave = -1234.568"},
      {kF0, "Fundamental frequency", 440.0f, letters.GetNoteName(440.0f), "Fundamental frequency = 440.00 Hz [A3]"},
      {kF0, "Fundamental frequency", 440.0f, solfege.GetNoteName(440.0f), "Fundamental frequency = 440.00 Hz [La3]"},
      {kInt, "Intensity", 72.26f, nullptr, "Intensity = 72.3 dB"},
      {kOaf, "Oral airflow", 0.1234f, nullptr, "Oral airflow = 0.123 dm3/s"},
      {kNaf, "Nasal airflow", -0.05f, nullptr, "Nasal airflow = -0.050 dm3/s"},
      {kIop, "Intra-oral pressure", 6.5f, nullptr, "Intra-oral pressure = 6.500 hPa"},
      {FourCC("sgp "), "Sub-glottal pressure", 12.0f, nullptr, "Sub-glottal pressure = 12.000 hPa"},
  };
  for (const auto& c : cases) EXPECT_EQ(KalimoEngine::FormatReadout(c.code, c.caption, c.value, c.note), c.expected);
}

TEST_F(MeasureEngineTest, TheMeasureCursorReadsEveryLoadedRowAndAnAbsentSignalKeepsItsLabel) {
  WriteTake("take", {kWave, kF0, kInt, kOaf, kIop});
  ASSERT_TRUE(Start({Path("take.kmt")}));
  MeasureEngine* engine = Engine();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->GetRowSignal(kWave), nullptr);
  EXPECT_EQ(engine->GetRowSignal(kNaf), nullptr);
  EXPECT_EQ(Label(4), "Nasal airflow");
  EXPECT_EQ(Label(6), "Results");
  ASSERT_NE(engine->GetRowGraph(kF0), nullptr);
  EXPECT_EQ(engine->GetRowGraph(kF0)->GetSignal(), engine->GetRowSignal(kF0)) << "the graph shows, not owns, it";

  SharedTimeWindow::Set(0, engine->GetRowSignal(kWave)->GetDuration());
  engine->OnMeasures();
  GraphCursor* cursor = engine->GetMeasureCursor();
  ASSERT_NE(cursor, nullptr);
  const float t = cursor->GetX();
  cUnitConverter letters(1, 2, 0);
  const float hz = engine->GetRowSignal(kF0)->GetValueAtTime(t);
  const struct {
    int row;
    FOURCC code;
    const char* caption;
    const char* note;
  } rows[] = {{0, kWave, "Wave", nullptr},
              {1, kF0, "Fundamental frequency", letters.GetNoteName(hz)},
              {2, kInt, "Intensity", nullptr},
              {3, kOaf, "Oral airflow", nullptr},
              {5, kIop, "Intra-oral pressure", nullptr}};
  for (const auto& r : rows) {
    const float value = engine->GetRowSignal(r.code)->GetValueAtTime(t);
    EXPECT_EQ(Label(r.row), KalimoEngine::FormatReadout(r.code, r.caption, value, r.note)) << r.row;
  }
  EXPECT_EQ(Label(4), "Nasal airflow") << "no signal: the label stays";
  EXPECT_NE(Label(1).find(" Hz ["), std::string::npos);

  // Moving the cursor reads the new time.
  cursor->SetX(t / 2);
  engine->OnCursorMoved(cursor);
  const float value = engine->GetRowSignal(kInt)->GetValueAtTime(t / 2);
  EXPECT_EQ(Label(2), KalimoEngine::FormatReadout(kInt, "Intensity", value, nullptr));
}

TEST_F(MeasureEngineTest, ATakeWithoutARequiredChannelShowsOneBoxAndTheNextOpenWorks) {
  WriteTake("bad", {kF0, kInt});
  WriteTake("good", {kWave, kInt});
  ASSERT_TRUE(Start({}));
  MeasureEngine* engine = Engine();
  ASSERT_FALSE(app_->OpenDocumentFile(Path("bad.kmt").c_str()));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "File Open");
  EXPECT_EQ(boxes_[0].text, engine->GetErrorText());
  EXPECT_FALSE(boxes_[0].text.empty());
  EXPECT_EQ(engine->GetRowGraph(kInt), nullptr) << "no graph";
  EXPECT_EQ(engine->GetRowSignal(kInt), nullptr);

  ASSERT_TRUE(app_->OpenDocumentFile(Path("good.kmt").c_str()));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_NE(engine->GetRowGraph(kWave), nullptr);
  EXPECT_NE(engine->GetRowGraph(kInt), nullptr);
}

TEST_F(MeasureEngineTest, BeginSetTwiceLeavesOneMarkerAndADeadCursorIsNeverTouched) {
  WriteTake("take", {kWave, kInt});
  ASSERT_TRUE(Start({Path("take.kmt")}));
  MeasureEngine* engine = Engine();
  GraphLabelledCursor* first = engine->SetBoundary(KalimoEngineMeasure::kBegin, 10);
  const unsigned long long firstSerial = first->GetSerial();
  GraphLabelledCursor* second = engine->SetBoundary(KalimoEngineMeasure::kBegin, 20);
  EXPECT_FALSE(Graph2D::IsMarkerAlive(first, firstSerial)) << "the previous Begin is deleted";
  EXPECT_EQ(engine->GetBoundary(KalimoEngineMeasure::kBegin), second);
  EXPECT_STREQ(second->GetText(), "Begin");
  EXPECT_STREQ(engine->SetBoundary(KalimoEngineMeasure::kEnd, 30)->GetText(), "End");
  int begins = 0;
  for (int i = 0; GraphMarker* marker = Graph2D::GetMarker(i); ++i)
    if (marker == second || marker == first) ++begins;
  EXPECT_EQ(begins, 1);

  // Closing the document deletes the graphs, with them the last two-dimensional graph and every
  // marker: the engine must not delete its cursors again.
  ASSERT_TRUE(app_->OpenDocumentFile(Path("take.kmt").c_str()));
  EXPECT_EQ(engine->GetBoundary(KalimoEngineMeasure::kBegin), nullptr);
  engine->SetBoundary(KalimoEngineMeasure::kEnd, 40);
  engine->CloseDocument();
  EXPECT_EQ(engine->GetBoundary(KalimoEngineMeasure::kEnd), nullptr);
}

TEST_F(MeasureEngineTest, OptionsPutTheScalePageOnTheShownGraphElseOnTheRecord) {
  WriteTake("take", {kWave, kInt});
  ASSERT_TRUE(Start({Path("take.kmt")}));
  MeasureEngine* engine = Engine();
  GraphSignal* intensity = engine->GetRowGraph(kInt);
  ASSERT_NE(intensity, nullptr);

  // Page order follows the rows: speech, F0 (no graph: its record), intensity (its graph) ...
  auto run = [&](int button, const char* typed) {
    CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
      EXPECT_EQ(sheet.GetPageCount(), 5) << "one page per scaled row";
      EXPECT_EQ(engine->GetOptionPageCount(), 5u);
      for (int page : {1, 2}) {
        sheet.SetActivePage(page);
        sheet.GetPage(page)->SetDlgItemText(1053, typed);
      }
      sheet.PressButton(button);
    });
    engine->OnOptions();
    EXPECT_EQ(engine->GetOptionPageCount(), 0u) << "the pages go with the sheet";
  };
  int unit = 0;
  float low = 0, high = 0;
  run(torvi::IDCANCEL, "77");
  intensity->GetVerticalScale(unit, low, high);
  EXPECT_NE(high, 77.0f) << "Cancel stores nothing";
  EXPECT_EQ(engine->GetRowScale(kF0)->max, FLT_MAX);
  EXPECT_FALSE(engine->IsModified());

  run(torvi::IDOK, "77");
  intensity->GetVerticalScale(unit, low, high);
  EXPECT_FLOAT_EQ(high, 77.0f) << "the shown graph";
  EXPECT_FLOAT_EQ(engine->GetRowScale(kF0)->max, 77.0f) << "the record of a channel without a graph";
}

TEST_F(MeasureEngineTest, ADelayedActionStampedBeforeTheClockWrapsRunsOnceAfterIt) {
  // The clock outlives the test's body: the program, ended in TearDown, still reads it.
  static std::uint32_t now;
  now = 0xFFFFFF00u;
  torvi::SetClockSource([] { return now; });
  ASSERT_TRUE(Start({}));
  MeasureEngine* engine = Engine();
  engine->StampAction(engine->recompute);
  EXPECT_EQ(engine->GetAction(engine->recompute)->GetStamp(), 0xFFFFFF00u);
  now += 400;  // past the wrap, before the delay
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->runs, 0);
  EXPECT_EQ(engine->OnIdle(), 1) << "passes go on while it waits";
  now += 101;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->runs, 1);
  now += 5000;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->runs, 1) << "once";
  // A stamp at the clock's 0 still counts as pending (as 1 ms).
  now = 0;
  engine->StampAction(engine->recompute);
  EXPECT_TRUE(engine->GetAction(engine->recompute)->IsPending());
  now = 501;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->runs, 1);
  now = 502;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->runs, 2);
  torvi::SetClockSource(nullptr);
}
