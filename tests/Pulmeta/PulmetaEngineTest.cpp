// The vital capacity engine in its application, driven offscreen on generated breaths whose truth
// is read from the samples as stored: the automatic zone and its five measures, a short zone
// taken from a selection, cursors dragged into reverse order, a zone of zero length, a missing
// cursor, and the ".kuf" document keeping its cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "CommonStrings.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "Graph2DRegistry.h"
#include "GraphArray.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "KalimoEnginePulmeta.h"
#include "ProgramEngineTest.h"
#include "SyntheticAero.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

const FOURCC kOaf = FourCC("oaf ");
using Engine = KalimoEnginePulmeta;

// A document read back from text, as the framework hands it to the engine.
class TextArchive : public DataArchive {
 public:
  explicit TextArchive(std::string text) : text_(std::move(text)) {}
  bool IsStoring() const override { return false; }
  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, text_.size() - at_);
    text_.copy(static_cast<char*>(buffer), n, at_);
    at_ += n;
    return n;
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// An exhalation of `peak` dm3/s over `ms` between two short inspirations, with the sensor's noise.
AeroTrack Breath(double peak, double ms) {
  AeroTrackSettings settings;
  settings.rate = 6250;
  settings.noise = 0.005;
  settings.seed = 7;
  settings.segments = {{SegmentShape::Hold, 300, 0, 0},      {SegmentShape::HalfSine, 800, 0, -1.0},
                       {SegmentShape::Hold, 150, 0, 0},      {SegmentShape::HalfSine, ms, 0, peak},
                       {SegmentShape::Hold, 150, 0, 0},      {SegmentShape::HalfSine, 800, 0, -1.0},
                       {SegmentShape::Hold, 300, 0, 0}};
  return MakeAeroTrack(settings);
}

// The breath's ends as the truth has them: the crossings nearest to the maximum on either side.
struct Truth {
  double begin = 0, end = 0;
};
Truth BreathTruth(const AeroTrack& track) {
  const TrackPeak peak = TrackMaximum(track, 0, track.DurationMs());
  Truth truth{0, track.DurationMs()};
  bool endFound = false;
  for (const ZeroCrossing& c : TrackZeroCrossings(track, 0, track.DurationMs())) {
    if (c.timeMs < peak.timeMs) truth.begin = c.timeMs;
    if (c.timeMs > peak.timeMs && !endFound) {
      truth.end = c.timeMs;
      endFound = true;
    }
  }
  return truth;
}

double Number(const char* cell) { return cell != nullptr ? std::strtod(cell, nullptr) : NAN; }

class PulmetaEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  PulmetaEngineTest() : ProgramEngineTest("Pulmeta") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    // An opened breath is measured at once, which marks it modified: the question before the
    // next open is answered No.
    NoteMessagesAnsweringNoToSave(messages_);
  }
  // The airflow as the board recorder stores it; answers the track as stored.
  AeroTrack WriteTake(const std::string& stem, const AeroTrack& track) {
    auto signal = AeroChannelSignal(track, kOaf, RecorderFullScale(track, kOaf));
    EXPECT_EQ(signal->WriteWSIGFile(Path(stem + ".oaf").c_str()), 0);
    return StoredTrack(*signal);
  }
  Engine* Pulmeta() const { return dynamic_cast<Engine*>(KalimoEngine::Get()); }
  const char* Cell(int column) const { return Pulmeta()->GetResultsTable()->GetCell(1, column); }
  std::vector<std::string> Cells() const {
    std::vector<std::string> cells;
    for (int c = Engine::kDuration; c <= Engine::kPeakFlow; ++c) cells.emplace_back(Cell(c));
    return cells;
  }
  GraphLabelledCursor* Begin() const { return Pulmeta()->GetBoundary(KalimoEngineMeasure::kBegin); }
  GraphLabelledCursor* End() const { return Pulmeta()->GetBoundary(KalimoEngineMeasure::kEnd); }
  void Select(float start, float end) { SelectOn(Pulmeta()->GetRowGraph(kOaf), start, end); }
  // Every measure against the stored track over [t0, t1), each within 1 % (or the cell's last
  // digit for values near zero).
  void ExpectMeasures(const AeroTrack& track, double t0, double t1) {
    const auto near = [](double truth) { return std::max(std::fabs(truth) * 0.01, 0.006); };
    const double total = TrackIntegral(track, t0, t1, FlowSign::All);
    const double first = TrackIntegral(track, t0, std::min(t1, t0 + 1000), FlowSign::Positive);
    const double peak = TrackMaximum(track, t0, t1).value;
    EXPECT_NEAR(Number(Cell(Engine::kDuration)), (t1 - t0) / 1000, 0.002);
    EXPECT_NEAR(Number(Cell(Engine::kTotalVolume)), total, near(total));
    EXPECT_NEAR(Number(Cell(Engine::kFirstSecondVolume)), first, near(first));
    EXPECT_NEAR(Number(Cell(Engine::kMeanAirflow)), total / ((t1 - t0) / 1000), near(total / ((t1 - t0) / 1000)));
    EXPECT_NEAR(Number(Cell(Engine::kPeakFlow)), peak, near(peak));
  }

  std::vector<std::string> messages_;
};

}  // namespace

TEST_F(PulmetaEngineTest, TheBreathOfTheWindowIsFoundAndMeasured) {
  const AeroTrack track = WriteTake("breath", Breath(2.0, 3000));
  ASSERT_TRUE(Start({Path("breath.kuf")}));
  Engine* engine = Pulmeta();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->GetAirflow(), nullptr);
  DisplayManager* dm = Manager();
  ASSERT_EQ(dm->GetRowCount(0), 2);
  EXPECT_STREQ(dm->GetRowLabel(0, 0), "Oral airflow");
  EXPECT_STREQ(dm->GetRowLabel(0, 1), "Results");
  EXPECT_EQ(dm->GetGraph(0, 0, 0), engine->GetRowGraph(kOaf));
  ASSERT_EQ(dm->GetGraph(0, 1, 0), engine->GetResultsTable());
  GraphArray* table = engine->GetResultsTable();
  ASSERT_EQ(table->GetRows(), 2);
  ASSERT_EQ(table->GetColumns(), 6);
  const char* headers[] = {"", "Duration", "Total volume", "First second mean volume", "Mean airflow", "Peak flow"};
  for (int c = 0; c < 6; ++c) EXPECT_STREQ(table->GetCell(0, c), headers[c]);
  EXPECT_STREQ(table->GetCell(1, 0), "");

  // The automatic zone of the opening: the crossings around the maximum, to within a sample.
  const Truth truth = BreathTruth(track);
  ASSERT_NE(Begin(), nullptr);
  ASSERT_NE(End(), nullptr);
  EXPECT_STREQ(Begin()->GetText(), "Begin");
  EXPECT_STREQ(End()->GetText(), "End");
  EXPECT_NEAR(Begin()->GetX(), truth.begin, 0.16);
  EXPECT_NEAR(End()->GetX(), truth.end, 0.16);
  ExpectMeasures(track, truth.begin, truth.end);
  // The half sine's own numbers: 2 x 2.0 x 3 / pi dm3, a peak of 2.00.
  EXPECT_NEAR(Number(Cell(Engine::kTotalVolume)), 12.0 / M_PI, 0.0382);
  EXPECT_NEAR(Number(Cell(Engine::kPeakFlow)), 2.0, 0.02);
  EXPECT_NEAR(Number(Cell(Engine::kFirstSecondVolume)), 6.0 / M_PI * (1 - std::cos(M_PI / 3)), 0.0096);
  EXPECT_TRUE(std::string(Cell(Engine::kTotalVolume)).find(" dm3") != std::string::npos);
  EXPECT_TRUE(std::string(Cell(Engine::kMeanAirflow)).find(" dm3/s") != std::string::npos);
  EXPECT_TRUE(std::string(Cell(Engine::kDuration)).find(" s") != std::string::npos);
}

TEST_F(PulmetaEngineTest, AShortZoneCountsOnlyOutflowInItsFirstSecondButAllFlowInItsTotal) {
  const AeroTrack track = WriteTake("breath", Breath(2.0, 3000));
  ASSERT_TRUE(Start({Path("breath.kuf")}));
  Engine* engine = Pulmeta();
  // From the end of the inspiration into the exhalation: 0.6 s with both signs.
  const Truth truth = BreathTruth(track);
  const float t0 = static_cast<float>(truth.begin - 400), t1 = static_cast<float>(truth.begin + 200);
  Select(t0, t1);
  EXPECT_EQ(engine->OnManualZone(), 1);
  EXPECT_TRUE(messages_.empty());
  ASSERT_NE(Begin(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), t0);
  EXPECT_FLOAT_EQ(End()->GetX(), t1);
  EXPECT_TRUE(engine->IsModified());
  ExpectMeasures(track, t0, t1);
  const double inspired = TrackIntegral(track, t0, t1, FlowSign::Negative);
  ASSERT_LT(inspired, -0.02) << "the zone must hold inspired air";
  EXPECT_GT(Number(Cell(Engine::kFirstSecondVolume)) - Number(Cell(Engine::kTotalVolume)), 0.02);
}

TEST_F(PulmetaEngineTest, CursorsInReverseOrderGiveTheSameCellsAndAZeroZoneChangesNothing) {
  const AeroTrack track = WriteTake("breath", Breath(2.0, 3000));
  ASSERT_TRUE(Start({Path("breath.kuf")}));
  Engine* engine = Pulmeta();
  const std::vector<std::string> automatic = Cells();
  const float begin = Begin()->GetX(), end = End()->GetX();
  Document()->SetModifiedFlag(FALSE);

  // A cursor dragged by the user: the idle passes see it move and the measures follow.
  Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
  registry->draggedMarker = End();
  app_->RunIdlePasses(2);
  End()->SetX(end - 500);
  app_->RunIdlePasses(2);
  registry->draggedMarker = nullptr;
  app_->RunIdlePasses(2);
  ExpectMeasures(track, begin, end - 500);
  EXPECT_TRUE(engine->IsModified());
  End()->SetX(end);
  engine->OnCursorMoved(End());
  EXPECT_EQ(Cells(), automatic);
  Document()->SetModifiedFlag(FALSE);

  // Dragged past each other: the measures swap the ends.
  Begin()->SetX(end);
  engine->OnCursorMoved(Begin());
  End()->SetX(begin);
  engine->OnCursorMoved(End());
  EXPECT_EQ(Cells(), automatic);
  EXPECT_TRUE(engine->IsModified());

  // Both at one time: the table stays as it was.
  End()->SetX(end);
  engine->OnCursorMoved(End());
  EXPECT_EQ(Cells(), automatic);

  // A zone dragged past the end of the recording holds no air and no peak.
  const float past = engine->GetAirflow()->GetDuration() + 100;
  Begin()->SetX(past);
  End()->SetX(past + 500);
  engine->OnCursorMoved(End());
  EXPECT_EQ(Cells(), (std::vector<std::string>{"0.500 s", "0.00 dm3", "0.00 dm3", "0.00 dm3/s", "0.00 dm3/s"}));
  Begin()->SetX(begin);
  End()->SetX(end);
  engine->OnCursorMoved(End());
  EXPECT_EQ(Cells(), automatic);

  // One cursor missing: the values go, nothing is measured against a cursor that is not there.
  engine->DeleteBoundary(KalimoEngineMeasure::kEnd);
  engine->ComputeResults();
  for (const std::string& cell : Cells()) EXPECT_EQ(cell, "");
  EXPECT_STREQ(engine->GetResultsTable()->GetCell(0, Engine::kDuration), "Duration");

  // A selection of no length is ignored, and without a selection the base says so.
  engine->OnCommand5200();
  Select(1000, 1000);
  EXPECT_EQ(engine->OnManualZone(), 0);
  EXPECT_EQ(Cells(), automatic);
  Graph2D::ClearSelection();
  EXPECT_EQ(engine->OnManualZone(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "No selection available");
  EXPECT_EQ(Cells(), automatic);
}

TEST_F(PulmetaEngineTest, TheDocumentKeepsEachCursorOnItsOwn) {
  const AeroTrack track = WriteTake("breath", Breath(2.0, 3000));
  ASSERT_TRUE(Start({Path("breath.kuf")}));
  Engine* engine = Pulmeta();
  // Both cursors, away from the automatic zone.
  Select(1500, 3500);
  ASSERT_EQ(engine->OnManualZone(), 1);
  const std::vector<std::string> cells = Cells();
  ASSERT_TRUE(Document()->OnSaveDocument(Path("kept.kuf").c_str()));
  ASSERT_NE(app_->OpenDocumentFile(Path("breath.kuf").c_str()), nullptr);
  EXPECT_NE(Cells(), cells) << "the automatic zone of the other document";
  ASSERT_NE(app_->OpenDocumentFile(Path("kept.kuf").c_str()), nullptr);
  ASSERT_NE(Begin(), nullptr);
  ASSERT_NE(End(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 1500);
  EXPECT_FLOAT_EQ(End()->GetX(), 3500);
  EXPECT_EQ(Cells(), cells);

  // Only "Begin" in a document that never had keys: only its key is stored, and only it is read
  // back.
  ASSERT_NE(app_->OpenDocumentFile(Path("breath.kuf").c_str()), nullptr);
  const float begin = Begin()->GetX();
  engine->DeleteBoundary(KalimoEngineMeasure::kEnd);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("begin.kuf").c_str()));
  DataExperiment stored(Path("begin.kuf").c_str());
  float x = 0;
  EXPECT_TRUE(stored.GetFloat("CURSOR1", &x));
  EXPECT_NEAR(x, begin, 0.001);
  EXPECT_FALSE(stored.GetFloat("CURSOR2", &x));
  engine->DeleteCursors();
  std::string text;
  {
    std::ifstream in(Path("begin.kuf"));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  TextArchive archive(text);
  engine->LoadDocument(archive);
  ASSERT_NE(Begin(), nullptr);
  EXPECT_NEAR(Begin()->GetX(), begin, 0.001);
  EXPECT_EQ(End(), nullptr);
}

TEST_F(PulmetaEngineTest, CommandsWaitForTheAirflowAndTheMenusCarryTheZones) {
  ASSERT_TRUE(Start({}));
  Engine* engine = Pulmeta();
  ASSERT_EQ(engine->GetAirflow(), nullptr);
  const UINT ruled[] = {5020, 5026, 5030, 5032, 5200, 5310, 57600, 57603, 57604, 57607, 57609};
  for (UINT id : ruled) {
    CCmdUI state(id);
    engine->OnUpdateCommandUI(&state);
    EXPECT_FALSE(state.IsEnabled()) << id;
  }
  CCmdUI options(5106);
  engine->OnUpdateCommandUI(&options);
  EXPECT_TRUE(options.IsEnabled());
  // Without the airflow the automatic zone has nothing to find.
  engine->OnProgramCommand(0);
  EXPECT_EQ(Begin(), nullptr);
  for (const std::string& cell : Cells()) EXPECT_EQ(cell, "");

  WriteTake("breath", Breath(2.0, 3000));
  ASSERT_NE(app_->OpenDocumentFile(Path("breath.kuf").c_str()), nullptr);
  for (UINT id : ruled) {
    CCmdUI state(id);
    engine->OnUpdateCommandUI(&state);
    EXPECT_TRUE(state.IsEnabled()) << id;
  }
  CMenu* bar = engine->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  CMenu* action = bar->GetSubMenu(3);
  ASSERT_NE(action, nullptr);
  std::string text;
  action->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Automatic boundaries\tA");
  EXPECT_EQ(action->GetMenuItemID(0), 5200u);
  action->GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Manual &Selection\tS");
  EXPECT_EQ(action->GetMenuItemID(1), 5310u);

  // The right-button menu offers the selection only when there is one.
  for (bool selected : {false, true}) {
    if (selected) Select(1000, 2000);
    CMenu popup;
    popup.CreatePopupMenu();
    engine->AddContextMenuItems(&popup, 0, 0, 0, 10, 10, Manager());
    std::vector<UINT> ids;
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) ids.push_back(popup.GetMenuItemID(i));
    ASSERT_GE(ids.size(), selected ? 2u : 1u);
    if (selected) {
      EXPECT_EQ(ids[0], 5310u);
      EXPECT_EQ(ids[1], 5200u);
    } else {
      EXPECT_EQ(ids[0], 5200u);
    }
  }
  Graph2D::ClearSelection();

  // The document goes: the values with it, the headers stay.
  engine->CloseDocument();
  for (const std::string& cell : Cells()) EXPECT_EQ(cell, "");
  EXPECT_EQ(Begin(), nullptr);
  EXPECT_STREQ(engine->GetResultsTable()->GetCell(0, Engine::kPeakFlow), "Peak flow");
}
