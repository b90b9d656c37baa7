// The velum leakage engine in its application, driven offscreen on generated speech with oral and
// nasal airflows whose volumes are read from the samples as stored: the volumes and nasalances of
// an interval, where the interval comes from (cursors, selection, manual zone), the one percent
// sign of the shown texts, the reversed nasal airflow and the ".kaz" document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CPropertyPage.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "CommonStrings.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "KalimoEngineNasilo.h"
#include "LibRegistry.h"
#include "ProgramEngineTest.h"
#include "SharedTimeWindow.h"
#include "SyntheticAero.h"
#include "TakeWriter.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

const FOURCC kWave = FourCC("wave"), kOaf = FourCC("oaf "), kNaf = FourCC("naf ");
using Engine = KalimoEngineNasilo;
using S = SegmentShape;

using Flows = OralNasalFlows;

// Out through mouth and nose only, without noise.
Flows EgressiveFlows() {
  return {{{S::Hold, 200, 0, 0}, {S::RaisedCosine, 100, 0, 0.3}, {S::Hold, 2200, 0.3, 0},
           {S::RaisedCosine, 100, 0.3, 0}, {S::Hold, 400, 0, 0}},
          {{S::Hold, 200, 0, 0}, {S::RaisedCosine, 100, 0, 0.02}, {S::Hold, 800, 0.02, 0},
           {S::HalfSine, 400, 0.02, 0.12}, {S::Hold, 1000, 0.02, 0}, {S::RaisedCosine, 100, 0.02, 0},
           {S::Hold, 400, 0, 0}},
          0,
          0};
}

// Air drawn in through the mouth only, then out through mouth and nose.
Flows MouthInspirationFlows() {
  Flows flows = EgressiveFlows();
  flows.oral.insert(flows.oral.begin() + 1, {{S::RaisedCosine, 100, 0, -0.3}, {S::Hold, 300, -0.3, 0},
                                             {S::RaisedCosine, 100, -0.3, 0}});
  flows.nasal.insert(flows.nasal.begin(), AeroSegment{S::Hold, 500, 0, 0});
  return flows;
}

Flows NoFlow() { return {{{S::Hold, 3000, 0, 0}}, {{S::Hold, 3000, 0, 0}}, 0, 0}; }

AeroTrack Track(const std::vector<AeroSegment>& segments, double noise, std::uint32_t seed) {
  AeroTrackSettings settings;
  settings.rate = 6250;
  settings.segments = segments;
  settings.noise = noise;
  settings.seed = seed;
  return MakeAeroTrack(settings);
}

struct Stored {
  AeroTrack oral, nasal;
  double speechMs = 0;
};

double Number(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

int PercentSigns(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '%')); }

class NasiloEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  NasiloEngineTest() : ProgramEngineTest("Nasilo") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    NoteMessagesAnsweringNoToSave(messages_);
  }
  void TearDown() override {
    CPropertySheet::SetModalHook(nullptr);
    ProgramEngineTest::TearDown();
    Graph2D::ClearSelection();
  }
  // The take as the board recorder stores it: speech at 25000 Hz, airflows at 6250 Hz.
  Stored WriteTake(const std::string& stem, const Flows& flows) {
    const AeroTrack oral = Track(flows.oral, flows.oralNoise, 3), nasal = Track(flows.nasal, flows.nasalNoise, 4);
    std::vector<std::int16_t> speech(static_cast<std::size_t>(oral.DurationMs() * 25));
    for (std::size_t i = 0; i < speech.size(); ++i)
      speech[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 150 * static_cast<double>(i) / 25000));
    TakeWriter take;
    take.Add(CodeSignal(kWave, 25000, speech, 1.0));
    take.Add(AeroChannelSignal(oral, kOaf, RecorderFullScale(oral, kOaf)));
    take.Add(AeroChannelSignal(nasal, kNaf, RecorderFullScale(nasal, kNaf)));
    EXPECT_TRUE(take.Write(Path(stem)));
    return {StoredTrack(*take.Find(kOaf)), StoredTrack(*take.Find(kNaf)), take.Find(kWave)->GetDuration()};
  }
  bool Open(const std::string& name) { return app_->OpenDocumentFile(Path(name).c_str()) != nullptr; }
  Engine* Nasilo() const { return dynamic_cast<Engine*>(KalimoEngine::Get()); }
  std::string Cell(int row, int column) const { return Nasilo()->GetResultsTable()->GetCell(row, column); }
  std::vector<std::string> Values() const {
    std::vector<std::string> cells{Cell(0, 0)};
    for (int r = Engine::kOralRow; r <= Engine::kNasalanceRow; ++r)
      for (int c = Engine::kEgressive; c <= Engine::kTotal; ++c) cells.push_back(Cell(r, c));
    return cells;
  }
  std::string ResultsLabel() const { return Manager()->GetRowLabel(0, 2); }
  GraphLabelledCursor* Begin() const { return Nasilo()->GetBoundary(KalimoEngineMeasure::kBegin); }
  GraphLabelledCursor* End() const { return Nasilo()->GetBoundary(KalimoEngineMeasure::kEnd); }
  void Select(float start, float end) { SelectOn(Nasilo()->GetRowGraph(kWave), start, end); }
  // The cells of [t0, t1) against the stored tracks: volumes to the cell's last digit or 1 %,
  // nasalances to 0.1 (the ingressive one where air was breathed in).
  void ExpectInterval(const Stored& s, double t0, double t1) {
    const double oe = TrackIntegral(s.oral, t0, t1, FlowSign::Positive);
    const double oi = TrackIntegral(s.oral, t0, t1, FlowSign::Negative);
    const double ne = TrackIntegral(s.nasal, t0, t1, FlowSign::Positive);
    const double ni = TrackIntegral(s.nasal, t0, t1, FlowSign::Negative);
    const double volumes[3][3] = {{oe, oi, oe - oi}, {ne, ni, ne - ni}, {oe + ne, oi + ni, oe + ne - oi - ni}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Number(Cell(Engine::kOralRow + r, Engine::kEgressive + c)), volumes[r][c],
                    std::max(0.0015, std::fabs(volumes[r][c]) * 0.01))
            << "row " << r + 1 << " column " << c + 1;
    const double te = oe + ne, ti = oi + ni;
    EXPECT_NEAR(Number(Cell(Engine::kNasalanceRow, Engine::kEgressive)), ne * 100 / te, 0.1);
    // A share of the sensors' noise alone is no measure to hold against the truth.
    if (ti < -0.01) {
      EXPECT_NEAR(Number(Cell(Engine::kNasalanceRow, Engine::kIngressive)), ni * 100 / ti, 0.1);
    }
    EXPECT_NEAR(Number(Cell(Engine::kNasalanceRow, Engine::kTotal)), (ne - ni) * 100 / (te - ti), 0.1);
    char interval[64];
    std::snprintf(interval, sizeof interval, "%.0f [%.0f] ms", t0, t1 - t0);
    EXPECT_EQ(Cell(0, 0), interval);
  }

  std::vector<std::string> messages_;
};

}  // namespace

TEST(NasiloShownText, TheValueTakesTheConversionAndEachRunOfPercentSignsShowsOne) {
  const struct {
    const char* stored;
    double value;
    const char* shown;
  } cases[] = {
      {"Results  : Aerodynamic Nasalance = %.1f %%%%%%%%", 12.345, "Results  : Aerodynamic Nasalance = 12.3 %"},
      {"%% nasalance", 0, "% nasalance"},
      {"%%%.2f%%", 1.5, "%1.50%"},
      {"%.1f and %.1f", 2, "2.0 and %.1f"},
      {"%d %s", 3, "%d %s"},
      {"100 %", 0, "100 %"},
      {"no sign", 7, "no sign"},
      // Nothing measured: a dash, and no unit after it.
      {"Results  : Aerodynamic Nasalance = %.1f %%%%%%%%", NAN, "Results  : Aerodynamic Nasalance = -"},
      {"%%%.2f%%", NAN, "%-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Engine::ShownText(c.stored, c.value), c.shown) << c.stored;
}

TEST_F(NasiloEngineTest, VolumesAndNasalancesOfAnInterval) {
  const Stored mixed = WriteTake("mixed", NasalVowelFlows());
  const Stored egressive = WriteTake("out", EgressiveFlows());
  WriteTake("still", NoFlow());
  ASSERT_TRUE(Start({Path("mixed.kaz")}));
  Engine* engine = Nasilo();
  ASSERT_NE(engine, nullptr);
  GraphArray* table = engine->GetResultsTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetRows(), 5);
  ASSERT_EQ(table->GetColumns(), 4);
  EXPECT_STREQ(table->GetCell(0, 1), "Egressive");
  EXPECT_STREQ(table->GetCell(0, 2), "Ingressive");
  EXPECT_STREQ(table->GetCell(0, 3), "Total");
  EXPECT_STREQ(table->GetCell(1, 0), "Oral airflow (dm3)");
  EXPECT_STREQ(table->GetCell(2, 0), "Nasal airflow (dm3)");
  EXPECT_STREQ(table->GetCell(3, 0), "Total (dm3)");
  EXPECT_STREQ(table->GetCell(4, 0), "% nasalance");

  // Mixed flow over the whole take: ingressive volumes negative, the total their difference.
  const double whole = mixed.oral.DurationMs();
  engine->ComputeResults(0, static_cast<float>(whole));
  ExpectInterval(mixed, 0, whole);
  EXPECT_LT(Number(Cell(1, 2)), -0.05);
  EXPECT_LT(Number(Cell(2, 2)), -0.01);
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(Number(Cell(r, 3)), Number(Cell(r, 1)) - Number(Cell(r, 2)), 0.0015) << r;
  // One percent sign in the shown label and cells, the egressive nasalance in the label.
  const std::string label = ResultsLabel();
  EXPECT_EQ(label.rfind("Results  : Aerodynamic Nasalance = ", 0), 0u) << label;
  EXPECT_EQ(PercentSigns(label), 1) << label;
  EXPECT_EQ(label.substr(label.size() - 2), " %");
  char egressiveShare[32];
  std::snprintf(egressiveShare, sizeof egressiveShare, "%.1f %%", Number(Cell(4, 1)));
  EXPECT_NE(label.find(egressiveShare), std::string::npos) << label;
  EXPECT_EQ(PercentSigns(Cell(4, 0)), 1);
  EXPECT_EQ(PercentSigns(Cell(4, 1)), 1);

  // The ends in reverse order: the same interval.
  const std::vector<std::string> ordered = Values();
  engine->ComputeResults(static_cast<float>(whole), 0);
  EXPECT_EQ(Values(), ordered);

  // Purely egressive flow: no ingressive volume, no ingressive nasalance.
  ASSERT_TRUE(Open("out.kaz"));
  engine->ComputeResults(150, 2900);
  ExpectInterval(egressive, 150, 2900);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Cell(r, 2), "0.000") << r;
  EXPECT_EQ(Cell(4, 2), "-");

  // Air drawn in through the mouth alone: no nasal share of it, shown as 0 without a sign.
  const Stored mouthIn = WriteTake("mouth-in", MouthInspirationFlows());
  ASSERT_TRUE(Open("mouth-in.kaz"));
  engine->ComputeResults(0, static_cast<float>(mouthIn.oral.DurationMs()));
  ExpectInterval(mouthIn, 0, mouthIn.oral.DurationMs());
  EXPECT_LT(Number(Cell(1, 2)), -0.05);
  EXPECT_EQ(Cell(2, 2), "0.000");
  EXPECT_EQ(Cell(4, 2), "0.0 %");

  // Out through mouth and nose with the sensors' noise: the ingressive volumes are noise below
  // what the table shows, and their share is undefined, not a percentage of noise.
  Flows noisy = EgressiveFlows();
  noisy.oralNoise = noisy.nasalNoise = 0.0002;
  WriteTake("noisy", noisy);
  ASSERT_TRUE(Open("noisy.kaz"));
  engine->ComputeResults(150, 2900);
  for (int r = 1; r <= 3; ++r) EXPECT_LT(std::fabs(Number(Cell(r, 2))), 0.0005) << Cell(r, 2);
  EXPECT_EQ(Cell(4, 2), "-");
  EXPECT_NE(Cell(4, 1), "-");
  EXPECT_NE(Cell(4, 3), "-");

  // No flow at all: no share of anything, in the label as in the cells.
  ASSERT_TRUE(Open("still.kaz"));
  engine->ComputeResults(100, 2000);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(Cell(3, c), "0.000") << c;
    EXPECT_EQ(Cell(4, c), "-") << c;
  }
  EXPECT_EQ(ResultsLabel(), "Results  : Aerodynamic Nasalance = -");

  // One cursor missing and no selection: nothing to measure.
  engine->DeleteBoundary(KalimoEngineMeasure::kEnd);
  engine->ComputeResults(Engine::kCursorInterval, 0);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Cell(r, c), "") << r << " " << c;
  EXPECT_EQ(ResultsLabel(), "Results");
}

TEST_F(NasiloEngineTest, TheIntervalComesFromTheCursorsTheSelectionOrTheManualZone) {
  const Stored s = WriteTake("mixed", NasalVowelFlows());
  ASSERT_TRUE(Start({Path("mixed.kaz")}));
  Engine* engine = Nasilo();
  // Without cursors in the document: a fifth and four fifths of the speech.
  ASSERT_NE(Begin(), nullptr);
  ASSERT_NE(End(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 0.2f * static_cast<float>(s.speechMs));
  EXPECT_FLOAT_EQ(End()->GetX(), 0.8f * static_cast<float>(s.speechMs));
  ExpectInterval(s, Begin()->GetX(), End()->GetX());
  EXPECT_NE(ResultsLabel(), "Results") << "the label shows the nasalance after opening";
  const std::vector<std::string> cursors = Values();

  // A selection made by the user measures [x0, x1); clearing it brings the cursors' back.
  Select(300, 1800);
  app_->RunIdlePasses(3);
  ExpectInterval(s, 300, 1800);
  Graph2D::ClearSelection();
  app_->RunIdlePasses(3);
  EXPECT_EQ(Values(), cursors);

  // An empty selection is ignored; without a selection the manual zone says so.
  Select(1000, 1000);
  app_->RunIdlePasses(3);
  EXPECT_EQ(Values(), cursors);
  EXPECT_EQ(engine->OnManualZone(), 0);
  Graph2D::ClearSelection();
  app_->RunIdlePasses(3);
  EXPECT_EQ(engine->OnManualZone(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "No selection available");
  EXPECT_EQ(Values(), cursors);

  // The manual zone moves the cursors onto the selection.
  Select(400, 2500);
  EXPECT_EQ(engine->OnManualZone(), 1);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 400);
  EXPECT_FLOAT_EQ(End()->GetX(), 2500);
  ExpectInterval(s, 400, 2500);
  Graph2D::ClearSelection();
  app_->RunIdlePasses(3);

  // A dragged cursor measures the new interval and marks the document modified.
  Document()->SetModifiedFlag(FALSE);
  End()->SetX(2000);
  engine->OnCursorMoved(End());
  ExpectInterval(s, 400, 2000);
  EXPECT_TRUE(engine->IsModified());
}

TEST_F(NasiloEngineTest, TheReversalChangesOnlyTheDrawingAndIsKeptInTheSettingAndTheDocument) {
  WriteTake("mixed", NasalVowelFlows());
  ASSERT_TRUE(Start({Path("mixed.kaz")}));
  Engine* engine = Nasilo();
  // The same state in each run: reversed.
  if (!engine->IsNasalReversed()) engine->OnProgramCommand(2);
  ASSERT_EQ(engine->IsNasalReversed(), 1);
  GraphCurve* graph = engine->GetAirflowGraph();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(Manager()->GetGraph(0, 1, 0), graph);
  EXPECT_STREQ(Manager()->GetRowLabel(0, 1), "Airflows");
  const DataSignal* nasal = engine->GetNasalAirflow();
  const unsigned at = nasal->MsToIndex(1550);  // the nasal consonant
  ASSERT_GT(nasal->GetValue(at), 0.05f);
  ASSERT_EQ(graph->GetCurveCount(), 2);
  EXPECT_FLOAT_EQ(graph->GetCurve(1)->GetY(at), -nasal->GetValue(at));
  EXPECT_FLOAT_EQ(graph->GetCurve(0)->GetY(at), engine->GetOralAirflow()->GetValue(at));
  const std::vector<std::string> values = Values();

  graph->SetHorizontalScale("ms", 500, 1500);
  engine->OnProgramCommand(2);
  EXPECT_EQ(engine->IsNasalReversed(), 0);
  graph = engine->GetAirflowGraph();
  ASSERT_NE(graph, nullptr);
  EXPECT_FLOAT_EQ(graph->GetCurve(1)->GetY(at), nasal->GetValue(at)) << "drawn the right way up";
  int unit = 0;
  float x0 = 0, x1 = 0;
  graph->GetHorizontalScale(unit, x0, x1);
  EXPECT_FLOAT_EQ(x0, 500);
  EXPECT_FLOAT_EQ(x1, 1500);
  EXPECT_EQ(Values(), values) << "the volumes keep the signal's sign";
  EXPECT_EQ(engine->GetRegistry()->GetProfileInt("Display NasalReversed", 9), 0);
  CCmdUI state(5202);
  engine->OnUpdateCommandUI(&state);
  EXPECT_EQ(state.GetCheck(), 0);

  // The airflow graph follows the signal rows' window.
  engine->OnViewRangeChanged(200, 900);
  engine->GetAirflowGraph()->GetHorizontalScale(unit, x0, x1);
  EXPECT_FLOAT_EQ(x0, 200);
  EXPECT_FLOAT_EQ(x1, 900);

  // The document keeps its own flag: it wins over the setting.
  ASSERT_TRUE(Document()->OnSaveDocument(Path("upright.kaz").c_str()));
  engine->OnProgramCommand(2);
  EXPECT_EQ(engine->GetRegistry()->GetProfileInt("Display NasalReversed", 9), 1);
  engine->OnUpdateCommandUI(&state);
  EXPECT_EQ(state.GetCheck(), 1);
  ASSERT_TRUE(Open("upright.kaz"));
  EXPECT_EQ(engine->IsNasalReversed(), 0);
  EXPECT_FLOAT_EQ(engine->GetAirflowGraph()->GetCurve(1)->GetY(at), engine->GetNasalAirflow()->GetValue(at));
}

TEST_F(NasiloEngineTest, TheDocumentKeepsTheCursorsOnlyAsAPair) {
  const Stored s = WriteTake("mixed", NasalVowelFlows());
  ASSERT_TRUE(Start({Path("mixed.kaz")}));
  Engine* engine = Nasilo();
  Select(400, 2500);
  ASSERT_EQ(engine->OnManualZone(), 1);
  Graph2D::ClearSelection();
  const std::vector<std::string> values = Values();
  ASSERT_TRUE(Document()->OnSaveDocument(Path("kept.kaz").c_str()));
  ASSERT_TRUE(Open("mixed.kaz"));
  EXPECT_NE(Values(), values);
  ASSERT_TRUE(Open("kept.kaz"));
  ASSERT_NE(Begin(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 400);
  EXPECT_FLOAT_EQ(End()->GetX(), 2500);
  EXPECT_EQ(Values(), values);

  // "CURSOR1" alone is no zone: the default cursors.
  WriteTake("half", NasalVowelFlows());
  DataExperiment keys;
  keys.SetString("SUBJECT", "[SAMPLE][Measure][1][40][generated][][]");
  keys.SetFloat("CURSOR1", 400);
  ASSERT_TRUE(keys.Save(Path("half.kaz").c_str()));
  ASSERT_TRUE(Open("half.kaz"));
  ASSERT_NE(Begin(), nullptr);
  ASSERT_NE(End(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 0.2f * static_cast<float>(s.speechMs));
  EXPECT_FLOAT_EQ(End()->GetX(), 0.8f * static_cast<float>(s.speechMs));
}

TEST_F(NasiloEngineTest, MenusStatesAndTheAirflowReadout) {
  ASSERT_TRUE(Start({}));
  Engine* engine = Nasilo();
  const UINT ruled[] = {5002, 5020, 5026, 5030, 5032, 5045, 5050, 5310, 57600, 57603, 57604, 57607, 57609};
  for (UINT id : ruled) {
    CCmdUI state(id);
    engine->OnUpdateCommandUI(&state);
    EXPECT_FALSE(state.IsEnabled()) << id;
  }
  WriteTake("mixed", NasalVowelFlows());
  ASSERT_TRUE(Open("mixed.kaz"));
  for (UINT id : ruled) {
    CCmdUI state(id);
    engine->OnUpdateCommandUI(&state);
    EXPECT_TRUE(state.IsEnabled()) << id;
  }
  CMenu* bar = engine->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  std::string text;
  bar->GetSubMenu(2)->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Nasal airflow reversed\tN");
  EXPECT_EQ(bar->GetSubMenu(2)->GetMenuItemID(0), 5202u);
  bar->GetSubMenu(3)->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Manual &Selection\tS");

  // The right-button menu: the reversal on top in the airflow row only.
  const struct {
    int row;
    std::vector<UINT> first;
  } menus[] = {{0, {5310, 0}}, {1, {5202, 5310, 0}}};
  for (const auto& m : menus) {
    CMenu popup;
    popup.CreatePopupMenu();
    engine->AddContextMenuItems(&popup, 0, m.row, 0, 10, 10, Manager());
    ASSERT_GE(popup.GetMenuItemCount(), static_cast<int>(m.first.size()));
    for (std::size_t i = 0; i < m.first.size(); ++i) EXPECT_EQ(popup.GetMenuItemID(static_cast<int>(i)), m.first[i]) << m.row;
  }

  // The measure cursor reads both airflows in row 1.
  SharedTimeWindow::Set(0, engine->GetSpeech()->GetDuration());
  engine->OnMeasures();
  GraphCursor* cursor = engine->GetMeasureCursor();
  ASSERT_NE(cursor, nullptr);
  const float t = cursor->GetX();
  const std::string expected =
      KalimoEngine::FormatReadout(kOaf, "Oral airflow", engine->GetOralAirflow()->GetValueAtTime(t), nullptr) +
      "         " + KalimoEngine::FormatReadout(kNaf, "Nasal airflow", engine->GetNasalAirflow()->GetValueAtTime(t), nullptr);
  EXPECT_EQ(Manager()->GetRowLabel(0, 1), expected);
  EXPECT_EQ(Manager()->GetRowLabel(0, 0),
            KalimoEngine::FormatReadout(kWave, "Wave", engine->GetSpeech()->GetValueAtTime(t), nullptr));

  // Options: the speech page and the airflows page, whose scale is the airflow graph's.
  CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    EXPECT_EQ(sheet.GetPageCount(), 2);
    sheet.SetActivePage(1);
    sheet.GetPage(1)->SetDlgItemText(1053, "1.5");
    sheet.PressButton(torvi::IDOK);
  });
  engine->OnOptions();
  int unit = 0;
  float low = 0, high = 0;
  engine->GetAirflowGraph()->GetVerticalScale(unit, low, high);
  EXPECT_FLOAT_EQ(high, 1.5f);
}
