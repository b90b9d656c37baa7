// The rhinomanometry engine in its application, driven offscreen: the resistances of both methods
// on curves of known nostrils, the points of the real-time feed (written by the stand-in recorder
// posing as the board recorder, and by the test as a recorder would), the commands and their
// states, and the ".kem" document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMenu.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "CommonStrings.h"
#include "DataExperiment.h"
#include "DlgPropRefRhino.h"
#include "DisplayManager.h"
#include "FileMapping.h"
#include "SuiteFolders.h"
#include "RecorderClient.h"
#include "FileIo.h"
#include "GraphArray.h"
#include "GraphPressureFlow.h"
#include "IpcTestSupport.h"
#include "KalimoEngineRhinomanometry.h"
#include "LibRegistry.h"
#include "MeasureTakes.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PeerProtocol.h"
#include "ProgramEngineTest.h"
#include "RecordMap.h"
#include "RecorderCommandLine.h"
#include "RegisteredMessages.h"
#include "SyntheticAero.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WorkstationInputs.h"

namespace fs = std::filesystem;
using namespace torvi::test;
namespace peer = torvi::test::peer;

namespace {

using Engine = KalimoEngineRhinomanometry;
const FOURCC kNaf = FourCC("naf "), kIop = FourCC("iop "), kSgp = FourCC("sgp ");

// A nostril of that resistance (Pa per cc/s) sampled every `step` Pa over [-300, 300], stored as
// the engine stores it: the left one with its pressure negated.
void FillNostril(DataCurve& curve, double resistance, bool left, double from = -300, double to = 300,
                 double step = 0.5) {
  curve.Reset();
  for (double p = from; p <= to + 1e-9; p += step)
    curve.AddPoint(static_cast<float>(left ? -p : p), static_cast<float>(p / resistance), 0);
}

class RhinoEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  RhinoEngineTest() : ProgramEngineTest("Rhinomanometry") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    // A session started here launches no recorder of the suite.
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", "NoSuchRecorder"));
    NoteMessagesAnsweringNoToSave(messages_);
  }
  void TearDown() override {
    ProgramEngineTest::TearDown();
    for (const std::string& name : variables_) ::unsetenv(name.c_str());
  }
  bool Open(const std::string& name) { return app_->OpenDocumentFile(Path(name).c_str()) != nullptr; }
  Engine* Rhino() const { return dynamic_cast<Engine*>(KalimoEngine::Get()); }
  std::string Cell(int row, int column) const { return Rhino()->GetResultsTable()->GetCell(row, column); }
  std::vector<std::string> Row(int row) const {
    std::vector<std::string> cells;
    GraphArray* table = Rhino()->GetResultsTable();
    for (int c = 0; c < table->GetColumns(); ++c) cells.push_back(table->GetCell(row, c));
    return cells;
  }
  // The references as the page would leave them, applied.
  void SetReferences(float isc, float radius) {
    Engine* engine = Rhino();
    engine->GetReferences().isc = isc;
    engine->GetReferences().radius = radius;
    engine->GetReferences().changed = 1;
    engine->OnOptionsApply();
  }
  // Starts the program and its live session (5200) with the live point made stale, so that only a
  // block can move it; the pressure-flow graph, or null when either failed.
  GraphPressureFlow* StartLiveSession() {
    if (!Start()) return nullptr;
    GraphPressureFlow* graph = Rhino()->GetGraph();
    if (graph == nullptr) return nullptr;
    graph->SetLivePoint(-9999, -9999);
    Rhino()->OnProgramCommand(0);
    return Rhino()->IsSessionRunning() ? graph : nullptr;
  }
  void SetVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    variables_.push_back(name);
  }
  int State(UINT id, bool* checked = nullptr) const {
    CCmdUI state(id);
    Rhino()->OnUpdateCommandUI(&state);
    if (checked != nullptr) *checked = state.GetCheck() != 0;
    return state.IsEnabled() ? 1 : 0;
  }

  std::vector<std::string> messages_;
  std::vector<std::string> variables_;
};

}  // namespace

TEST(RhinoMeans, TheIscWindowIsStrictAndTheBromsBandInclusiveWithAxesInBothQuadrants) {
  DataCurve curve;
  // 100 +- 2 % is the open interval (98, 102).
  for (float x : {97.9f, 98.0f, 99.0f, 101.0f, 102.0f, 102.1f}) curve.AddPoint(x, x == 99.0f ? 10.0f : 30.0f, 0);
  EXPECT_FLOAT_EQ(Engine::MeanFlowAtPressure(100, 2, curve), 20.0f);
  EXPECT_FLOAT_EQ(Engine::MeanFlowAtPressure(-100, 2, curve), 0.0f);
  // Negative pressures take the window of |p|.
  DataCurve negative;
  negative.AddPoint(-101, -4, 0);
  negative.AddPoint(-150, -9, 0);
  EXPECT_FLOAT_EQ(Engine::MeanFlowAtPressure(-100, 2, negative), -4.0f);

  // On the axes, exactly on the circle (no band at all): both adjacent quadrants take them.
  DataCurve axes;
  axes.AddPoint(100, 0, 0);
  axes.AddPoint(0, 100, 0);
  axes.AddPoint(-100, 0, 0);
  axes.AddPoint(0, -100, 0);
  axes.AddPoint(100.5f, 0, 0);  // outside a band of 0
  const struct {
    int quadrant;
    float x, y;
  } expected[] = {{0, 50, 50}, {1, -50, 50}, {2, -50, -50}, {3, 50, -50}};
  for (const auto& e : expected) {
    float x = 0, y = 0;
    ASSERT_TRUE(Engine::MeanBromsPoint(100, e.quadrant, 0, axes, &x, &y)) << e.quadrant;
    EXPECT_FLOAT_EQ(x, e.x) << e.quadrant;
    EXPECT_FLOAT_EQ(y, e.y) << e.quadrant;
  }
  // The band is 3 % x sqrt 2 of the radius: 4.24 at 100.
  DataCurve band;
  band.AddPoint(0, 104.2f, 0);
  band.AddPoint(0, 95.8f, 0);
  band.AddPoint(0, 104.3f, 0);
  float x = 0, y = 0;
  ASSERT_TRUE(Engine::MeanBromsPoint(100, 1, 3, band, &x, &y));
  EXPECT_FLOAT_EQ(y, 100.0f);
  EXPECT_FALSE(Engine::MeanBromsPoint(100, 2, 3, band, &x, &y));
  EXPECT_FALSE(Engine::MeanBromsPoint(100, 0, 3, DataCurve(), &x, &y));
}

TEST_F(RhinoEngineTest, TheResultsTableFollowsTheReferencesAndTheNostrilsItHas) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  ASSERT_NE(engine, nullptr);
  // Right 0.25 Pa per cc/s (4 cc/s per Pa), left 0.5: in parallel 1/6.
  const auto both = [&] {
    FillNostril(engine->GetRightCurve(), 0.25, false);
    FillNostril(engine->GetLeftCurve(), 0.5, true);
  };
  const std::vector<std::string> rowTitles = {"Pa/cc/s", "Egressive", "Ingressive"};
  struct Case {
    const char* what;
    float isc, radius;
    std::function<void()> curves;
    std::vector<std::string> header, egressive, ingressive;
  };
  const Case cases[] = {
      {"no reference", 0, 0, both, {"Pa/cc/s"}, {"Egressive"}, {"Ingressive"}},
      {"ISC only", 150, 0, both,
       {"Pa/cc/s", "Standard Left", "Standard Total", "Standard Right"},
       {"Egressive", "0.50", "0.17", "0.25"},
       {"Ingressive", "0.50", "0.17", "0.25"}},
      {"Broms only", 0, 200, both,
       {"Pa/cc/s", "Broms Left", "Broms Total", "Broms Right"},
       {"Egressive", "0.50", "0.17", "0.25"},
       {"Ingressive", "0.50", "0.17", "0.25"}},
      {"both", 150, 200, both,
       {"Pa/cc/s", "Standard Left", "Standard Total", "Standard Right", "Broms Left", "Broms Total", "Broms Right"},
       {"Egressive", "0.50", "0.17", "0.25", "0.50", "0.17", "0.25"},
       {"Ingressive", "0.50", "0.17", "0.25", "0.50", "0.17", "0.25"}},
      {"no point near the ISC pressure", 150, 0,
       [&] {
         FillNostril(engine->GetRightCurve(), 0.25, false, -100, 100);
         FillNostril(engine->GetLeftCurve(), 0.5, true);
       },
       {"Pa/cc/s", "Standard Left", "Standard Total", "Standard Right"},
       {"Egressive", "0.50", "", "###"},
       {"Ingressive", "0.50", "", "###"}},
      {"an empty nostril", 150, 200,
       [&] {
         FillNostril(engine->GetRightCurve(), 0.25, false);
         engine->GetLeftCurve().Reset();
       },
       {"Pa/cc/s", "Standard Left", "Standard Total", "Standard Right", "Broms Left", "Broms Total", "Broms Right"},
       {"Egressive", "", "", "0.25", "", "", "0.25"},
       {"Ingressive", "", "", "0.25", "", "", "0.25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.curves();
    SetReferences(c.isc, c.radius);
    engine->ComputeResults();
    ASSERT_NE(engine->GetResultsTable(), nullptr);
    EXPECT_EQ(engine->GetResultsTable()->GetRows(), 3);
    EXPECT_EQ(Row(0), c.header);
    EXPECT_EQ(Row(1), c.egressive);
    EXPECT_EQ(Row(2), c.ingressive);
    EXPECT_EQ(engine->GetGraph()->GetIscReference(), c.isc);
    EXPECT_EQ(engine->GetGraph()->GetBromsRadius(), c.radius);
  }
  // The graph has the four mean flows at the ISC pressure and the four Broms points.
  both();
  SetReferences(150, 200);
  GraphPressureFlow* graph = engine->GetGraph();
  EXPECT_NEAR(graph->GetQuadrantFlow(0), 600, 0.01);   // right at +P
  EXPECT_NEAR(graph->GetQuadrantFlow(1), 300, 0.01);   // left at -P: its pressure +P
  EXPECT_NEAR(graph->GetQuadrantFlow(2), -600, 0.01);  // right at -P
  EXPECT_NEAR(graph->GetQuadrantFlow(3), -300, 0.01);  // left at +P
  const float signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    float p = 0, f = 0;
    graph->GetBromsPoint(i, &p, &f);
    EXPECT_NEAR(std::hypot(p, f), 200, 200 * 0.03 * std::sqrt(2.0)) << i;
    EXPECT_GT(p * signs[i][0], 0) << i;
    EXPECT_GT(f * signs[i][1], 0) << i;
  }
}

TEST_F(RhinoEngineTest, DivisionsThatCannotBeMadeShowHashesAndPassZeroToTheGraph) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  // Right: flows cancel at +P and the Broms points lie on the flow axis; left: a nostril whose
  // resistance is the right one's negative, so that the totals' denominators are 0.
  DataCurve& right = engine->GetRightCurve();
  right.Reset();
  right.AddPoint(150, 10, 0);
  right.AddPoint(150, -10, 0);
  right.AddPoint(-150, -100, 0);
  right.AddPoint(0, 200, 0);
  right.AddPoint(0, -200, 0);
  SetReferences(150, 200);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"Egressive", "", "", "###", "", "", "###"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"Ingressive", "", "", "1.50", "", "", "###"}));
  float p = 1, f = 1;
  engine->GetGraph()->GetBromsPoint(0, &p, &f);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(engine->GetGraph()->GetQuadrantFlow(0), 0);

  FillNostril(right, 0.25, false);
  FillNostril(engine->GetLeftCurve(), -0.25, true);
  engine->ComputeResults();
  EXPECT_EQ(Cell(1, 2), "###");
  EXPECT_EQ(Cell(2, 2), "###");
  EXPECT_EQ(Cell(1, 4), "###");
  EXPECT_EQ(engine->GetStandardResult(Engine::kTotalEgressive), 0);
}

TEST_F(RhinoEngineTest, CommandsStatesAndMenus) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  // Stopped: only the session commands.
  bool checked = false;
  EXPECT_EQ(State(Engine::kCmdStartSession, &checked), 1);
  EXPECT_FALSE(checked);
  EXPECT_EQ(State(Engine::kCmdStopSession, &checked), 1);
  EXPECT_TRUE(checked);
  for (UINT id : {Engine::kCmdRightNostril, Engine::kCmdLeftNostril, Engine::kCmdPlot, Engine::kCmdDoNotPlot,
                  Engine::kCmdCalibrate})
    EXPECT_EQ(State(id), 0) << id;
  // Choosing a nostril without a session changes nothing.
  engine->OnProgramCommand(3);
  EXPECT_EQ(engine->GetNostril(), Engine::kRight);

  CMenu* bar = engine->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  CMenu* file = bar->GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  int start = -1;
  for (int i = 0; i < file->GetMenuItemCount(); ++i)
    if (file->GetMenuItemID(i) == Engine::kCmdStartSession) start = i;
  ASSERT_GE(start, 0);
  EXPECT_EQ(file->GetMenuItemID(start + 1), Engine::kCmdStopSession);
  EXPECT_EQ(file->GetMenuItemID(start + 2), torvi::engine::kCmdInformation);
  CMenu context;
  context.CreatePopupMenu();
  engine->AddContextMenuItems(&context, 0, 0, 0, 0, 0, nullptr);
  ASSERT_GE(context.GetMenuItemCount(), 4);
  EXPECT_EQ(context.GetMenuItemID(0), Engine::kCmdStartSession);
  EXPECT_EQ(context.GetMenuItemID(1), Engine::kCmdPlot);
  EXPECT_EQ(context.GetMenuItemID(2), Engine::kCmdLeftNostril);
  CMenu table;
  table.CreatePopupMenu();
  engine->AddContextMenuItems(&table, 0, 1, 0, 0, 0, nullptr);
  for (int i = 0; i < table.GetMenuItemCount(); ++i)
    EXPECT_NE(table.GetMenuItemID(i), Engine::kCmdStartSession) << "the program's items are on the graph's row only";
}

namespace {

// The record map as a recorder writes it: under the real-time mutex, then the announcement to the
// program's main window.
class MapWriter {
 public:
  bool Open() {
    map_ = torvi::sys::FileMapping::Open("KALIMORECORDMAP", true);
    mutex_ = torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME");
    return map_ != nullptr && mutex_ != nullptr;
  }
  struct Channel {
    FOURCC code;
    std::vector<short> samples;
  };
  void Write(const std::vector<Channel>& channels, HWND client) {
    ASSERT_EQ(mutex_->Wait(5000), torvi::sys::WaitResult::Acquired);
    RecordMapWriter writer(map_->Data(), map_->Size());
    writer.Begin(++stamp_);
    for (const Channel& c : channels)
      writer.AddBlock(c.code, c.samples.data(), static_cast<std::uint32_t>(c.samples.size()));
    writer.Finish();
    mutex_->Release();
    torvi::sys::MessageBus::PostMessage(client, torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL"), 0, 0);
  }

 private:
  std::unique_ptr<torvi::sys::FileMapping> map_;
  std::unique_ptr<torvi::sys::NamedMutex> mutex_;
  std::uint32_t stamp_ = 1000;
};

class RhinoFeedTest : public RhinoEngineTest {
 protected:
  void SetUp() override {
    RhinoEngineTest::SetUp();
    InstallPeers();
    SetPeerMode("");
  }
  void TearDown() override {
    if (app_ && Rhino() != nullptr && Rhino()->IsSessionRunning()) Rhino()->OnProgramCommand(1);
    RhinoEngineTest::TearDown();
    torvi::sys::MessageBus::SetMessageFilter(nullptr);
  }
  void Source(FOURCC code, const std::vector<std::int16_t>& samples) {
    const std::string path = Home() + "/" + RecorderCommandLine::CodeText(code) + ".raw";
    ASSERT_TRUE(WriteRawSamples(path, samples));
    SetVariable(peer::kSourceVariablePrefix + RecorderCommandLine::CodeText(code), path);
  }
  void Next() {
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kNextMessage), 0, 0);
  }
  // Pumps until the graph's live point or the curves moved.
  bool WaitForBlock(const std::function<bool()>& condition) { return PumpUntil(condition); }
  unsigned Points() const { return Rhino()->GetRightCurve().GetCount() + Rhino()->GetLeftCurve().GetCount(); }
};

}  // namespace

TEST_F(RhinoFeedTest, TheBoardRecorderFeedsLivePointsAndSixtyFourSampleMeans) {
  NoseSweepSettings nose;
  nose.nostril = NostrilModel::Linear(0.25);
  nose.peakPa = 300;
  nose.breathMs = 6000;
  nose.breaths = 1;
  nose.flowNoiseCcs = 3;
  nose.pressureNoisePa = 1;
  const NoseSweep sweep = SweepNostril(nose);
  const std::vector<std::int16_t> naf = MapCodes(sweep.nasalFlow, kNaf);
  const std::vector<std::int16_t> iop = MapCodes(sweep.intraOral, kIop);
  const std::vector<std::int16_t> sgp = MapCodes(sweep.subGlottal, kSgp);
  Source(kNaf, naf);
  Source(kIop, iop);
  Source(kSgp, sgp);
  SetVariable(peer::kPoseVariable, "board");
  // 5200 starts the board recorder on the three channels; its first block moves the live point
  // only, as nothing is plotted yet.
  GraphPressureFlow* graph = StartLiveSession();
  ASSERT_NE(graph, nullptr);
  Engine* engine = Rhino();
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(LogLine("start"), "start naf iop sgp /rtb " + std::to_string(engine->GetMainWindowHandle()));
  EXPECT_EQ(engine->IsModified(), 1);
  ASSERT_TRUE(PumpUntil([&] { return graph->GetLiveFlow() != -9999; }));
  EXPECT_EQ(graph->GetLiveFlow(), naf[511]);
  EXPECT_EQ(graph->GetLivePressure(), sgp[511] - iop[511]);
  EXPECT_EQ(Points(), 0u);
  bool checked = false;
  EXPECT_EQ(State(Engine::kCmdCalibrate), 1);
  EXPECT_EQ(State(Engine::kCmdStartSession, &checked), 1);
  EXPECT_TRUE(checked);

  // "Calibrate" reaches the recorder as a setting of the airflow with -1.
  engine->OnProgramCommand(7);
  ASSERT_TRUE(WaitForLogLine("setting"));
  const std::string setting = LogLine("setting");
  EXPECT_EQ(static_cast<int>(std::strtoull(setting.c_str() + 8, nullptr, 10)), -1) << setting;
  EXPECT_EQ(setting.substr(setting.rfind(' ')), " oaf");

  // Plotting: each board buffer of 512 samples gives 8 points on the right curve.
  engine->OnProgramCommand(4);
  EXPECT_EQ(State(Engine::kCmdCalibrate), 0);
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Points() == 8; }));
  EXPECT_EQ(engine->GetRightCurve().GetCount(), 8u);
  // The first point: the mean of samples 512 to 575 of the sources.
  double flow = 0, pressure = 0;
  for (int i = 512; i < 576; ++i) {
    flow += naf[i];
    pressure += sgp[i] - iop[i];
  }
  EXPECT_FLOAT_EQ(engine->GetRightCurve().GetX(0), static_cast<float>(pressure / 64));
  EXPECT_FLOAT_EQ(engine->GetRightCurve().GetY(0), static_cast<float>(flow / 64));

  // Written by the test as a recorder would: whole groups of the shortest channel only.
  MapWriter writer;
  ASSERT_TRUE(writer.Open());
  const HWND client = engine->GetMainWindowHandle();
  const auto block = [](std::size_t n, short value) { return std::vector<short>(n, value); };
  struct Case {
    const char* what;
    std::vector<MapWriter::Channel> channels;
    unsigned newPoints;
  };
  const Case cases[] = {
      {"64 samples", {{kNaf, block(64, 40)}, {kIop, block(64, 5)}, {kSgp, block(64, 15)}}, 1},
      {"100 samples", {{kNaf, block(100, 40)}, {kIop, block(100, 5)}, {kSgp, block(100, 15)}}, 1},
      {"the shortest channel counts", {{kNaf, block(512, 40)}, {kIop, block(512, 5)}, {kSgp, block(130, 15)}}, 2},
      {"63 samples", {{kNaf, block(63, 40)}, {kIop, block(63, 5)}, {kSgp, block(63, 15)}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned before = Points();
    graph->SetLivePoint(-9999, -9999);
    writer.Write(c.channels, client);
    ASSERT_TRUE(PumpUntil([&] { return graph->GetLiveFlow() != -9999; }));
    EXPECT_EQ(Points(), before + c.newPoints);
    EXPECT_EQ(graph->GetLiveFlow(), 40);
    EXPECT_EQ(graph->GetLivePressure(), 10);
    if (c.newPoints > 0) {
      EXPECT_EQ(engine->GetRightCurve().GetX(Points() - 1), 10);
      EXPECT_EQ(engine->GetRightCurve().GetY(Points() - 1), 40);
    }
  }
  // Full-scale pressures of opposite signs: their difference does not wrap around 16 bits.
  writer.Write({{kNaf, block(64, -7)}, {kIop, block(64, -32768)}, {kSgp, block(64, 32767)}}, client);
  ASSERT_TRUE(PumpUntil([&] { return graph->GetLiveFlow() == -7; }));
  EXPECT_EQ(graph->GetLivePressure(), 65535);
  EXPECT_EQ(engine->GetRightCurve().GetX(Points() - 1), 65535);
  // A block without "sgp ": no live point, no point.
  const unsigned before = Points();
  graph->SetLivePoint(-9999, -9999);
  writer.Write({{kNaf, block(64, 77)}, {kIop, block(64, 5)}}, client);
  ASSERT_TRUE(PumpUntil([&] {
    int count = 0;
    const short* read = engine->GetRealtimeBuffer(kNaf, &count);
    return read != nullptr && count == 64 && read[0] == 77;
  }));
  EXPECT_EQ(graph->GetLiveFlow(), -9999);
  EXPECT_EQ(Points(), before);

  // Choosing a nostril stops plotting without computing; the live point still moves.
  const std::vector<std::string> shown = Row(1);
  engine->OnProgramCommand(3);
  EXPECT_EQ(engine->IsPlotting(), 0);
  EXPECT_EQ(engine->GetNostril(), Engine::kLeft);
  graph->SetLivePoint(-9999, -9999);
  writer.Write({{kNaf, block(64, 30)}, {kIop, block(64, 0)}, {kSgp, block(64, 20)}}, client);
  ASSERT_TRUE(PumpUntil([&] { return graph->GetLiveFlow() == 30; }));
  EXPECT_EQ(Points(), before);
  EXPECT_EQ(Row(1), shown);
  // Left points hold the pressure negated.
  engine->OnProgramCommand(4);
  writer.Write({{kNaf, block(64, 31)}, {kIop, block(64, 0)}, {kSgp, block(64, 20)}}, client);
  ASSERT_TRUE(PumpUntil([&] { return engine->GetLeftCurve().GetCount() == 1; }));
  EXPECT_EQ(engine->GetLeftCurve().GetX(0), -20);

  // A whole breath of the nose on the right nostril, then 5205 computes.
  engine->OnProgramCommand(2);
  EXPECT_EQ(engine->IsPlotting(), 0);
  engine->GetRightCurve().Reset();
  engine->GetLeftCurve().Reset();
  engine->OnProgramCommand(4);
  const std::size_t blocks = (naf.size() + peer::kBoardOtherSamples - 1) / peer::kBoardOtherSamples + 1;
  for (std::size_t k = 1; k <= blocks; ++k) {
    Next();
    ASSERT_TRUE(PumpUntil([&] { return engine->GetRightCurve().GetCount() == 8 * k; })) << k;
  }
  engine->OnProgramCommand(5);
  EXPECT_EQ(engine->IsPlotting(), 0);
  EXPECT_NEAR(engine->GetStandardResult(Engine::kRightEgressive), 0.25, 0.25 * 0.02);
  EXPECT_NEAR(engine->GetStandardResult(Engine::kRightIngressive), 0.25, 0.25 * 0.02);
  EXPECT_EQ(Cell(1, 3), "0.25");
  // Pressure over flow on the circle of 200 as well: a linear nose has one resistance.
  EXPECT_NEAR(engine->GetBromsResult(Engine::kRightEgressive), 0.25, 0.25 * 0.02);
  EXPECT_NEAR(engine->GetBromsResult(Engine::kRightIngressive), 0.25, 0.25 * 0.02);
  EXPECT_NEAR(std::strtod(Cell(1, 6).c_str(), nullptr), 0.25, 0.25 * 0.02);
  // No left points: its cells and the totals stay empty.
  EXPECT_EQ(Cell(1, 1), "");
  EXPECT_EQ(Cell(1, 2), "");

  // 5201 ends the session: the recorder is told.
  engine->OnProgramCommand(1);
  EXPECT_FALSE(engine->IsSessionRunning());
  EXPECT_TRUE(WaitForLogLine("endpoll"));
}

// The board recorder itself on the simulated board, with constant sources on the nasal airflow
// and the two pressures: the live point leaves the origin, and Plot adds that point, once per
// 64 samples.
TEST_F(RhinoEngineTest, WithTheBoardRecorderTheLivePointAndThePlotFollowItsInputs) {
  const std::string capturo = BinFolder() + "/Capturo";
  if (!torvi::io::Exists(capturo)) GTEST_SKIP() << "Capturo is not built here";
  LibRegistry registry("Kalimo");
  ASSERT_TRUE(registry.SetMachineString("PathApplications", (BinFolder() + "/").c_str()));
  ASSERT_TRUE(registry.SetMachineString("AppRecorder", "Capturo.exe"));
  // The 16-channel wiring: nasal airflow on input 7, intra-oral pressure 11, sub-glottal 15.
  ASSERT_TRUE(torvi::io::WriteAllAtomic(torvi::sys::ConfigFolder() + "/daq.ini",
                                        "[Inputs]\r\nChannel7=constant 8000\r\nChannel11=constant 3000\r\n"
                                        "Channel15=constant 9000\r\n"));
  GraphPressureFlow* graph = StartLiveSession();
  ASSERT_NE(graph, nullptr);
  Engine* engine = Rhino();
  ASSERT_TRUE(PumpUntil([&] { return graph->GetLiveFlow() != -9999; })) << engine->GetErrorText();
  const float flow = graph->GetLiveFlow();
  const float pressure = graph->GetLivePressure();
  EXPECT_GT(flow, 0.0f);
  EXPECT_GT(pressure, 0.0f) << "sub-glottal above intra-oral";
  engine->OnProgramCommand(4);
  ASSERT_TRUE(PumpUntil([&] { return engine->GetRightCurve().GetCount() >= 16; }));
  for (unsigned i = 0; i < engine->GetRightCurve().GetCount(); ++i) {
    EXPECT_FLOAT_EQ(engine->GetRightCurve().GetX(i), pressure) << i;
    EXPECT_FLOAT_EQ(engine->GetRightCurve().GetY(i), flow) << i;
  }
  engine->OnProgramCommand(1);
  EXPECT_TRUE(PumpUntil([] { return !RecorderClient::BoardRecorderRuns(); })) << "the session's end ends the recorder";
}

TEST_F(RhinoEngineTest, WithoutARecorderTheSessionMarkIsSetAndStopEndsIt) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  engine->OnProgramCommand(0);
  EXPECT_TRUE(engine->IsSessionRunning());
  EXPECT_EQ(engine->GetRecorderMode(), -1);
  EXPECT_EQ(State(Engine::kCmdPlot), 1);
  engine->OnProgramCommand(1);
  EXPECT_FALSE(engine->IsSessionRunning());
  EXPECT_EQ(State(Engine::kCmdPlot), 0);
}

TEST_F(RhinoEngineTest, TheDocumentKeepsBothCurvesAndTheReferences) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  FillNostril(engine->GetRightCurve(), 0.25, false, -300, 300, 7.25);
  FillNostril(engine->GetLeftCurve(), 0.5, true, -200, 250, 12.5);
  engine->GetRightCurve().AddPoint(0.123456f, -1e-3f, 0);
  SetReferences(175, 120);
  const unsigned rightCount = engine->GetRightCurve().GetCount(), leftCount = engine->GetLeftCurve().GetCount();
  const float lastX = engine->GetRightCurve().GetX(rightCount - 1);
  const float leftY = engine->GetLeftCurve().GetY(3);
  const std::vector<std::string> egressive = Row(1);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("nose.kem").c_str()));
  // Stored with six decimals in the C locale.
  DataExperiment keys(Path("nose.kem").c_str());
  int count = 0;
  ASSERT_TRUE(keys.GetInt("CNTRIGHT", &count));
  EXPECT_EQ(count, static_cast<int>(rightCount));
  char text[64];
  ASSERT_TRUE(keys.GetString(("R" + std::to_string(rightCount - 1)).c_str(), text, sizeof text));
  EXPECT_STREQ(text, "0.123456,-0.001000");

  ASSERT_TRUE(Open("nose.kem"));
  ASSERT_EQ(engine->GetRightCurve().GetCount(), rightCount);
  ASSERT_EQ(engine->GetLeftCurve().GetCount(), leftCount);
  EXPECT_FLOAT_EQ(engine->GetRightCurve().GetX(rightCount - 1), lastX);
  EXPECT_NEAR(engine->GetLeftCurve().GetY(3), leftY, 1e-6);
  EXPECT_EQ(engine->GetReferences().isc, 175);
  EXPECT_EQ(engine->GetReferences().radius, 120);
  EXPECT_EQ(Row(1), egressive);

  // A document says how many points it holds, not how many it has: the loading stops at the first
  // one missing; points that do not read as two numbers are skipped; negative references are off.
  DataExperiment odd;
  odd.SetString("SUBJECT", "[SAMPLE][Measure][1][40][generated][][]");
  odd.SetInt("CNTLEFT", 2000000000);
  odd.SetString("L0", "-10.5,20.25");
  odd.SetString("L1", "abc,1");
  odd.SetString("L2", "3.0;4.0");
  odd.SetString("L3", "nan,1");
  odd.SetString("L4", " -1,2 ");
  odd.SetInt("CNTRIGHT", -4);
  odd.SetString("R0", "1,1");
  odd.SetFloat("REFERENCE", -150);
  odd.SetFloat("RADIUS", -1);
  ASSERT_TRUE(odd.Save(Path("odd.kem").c_str()));
  ASSERT_TRUE(Open("odd.kem"));
  ASSERT_EQ(engine->GetLeftCurve().GetCount(), 2u);
  EXPECT_EQ(engine->GetLeftCurve().GetX(0), -10.5f);
  EXPECT_EQ(engine->GetLeftCurve().GetY(0), 20.25f);
  EXPECT_EQ(engine->GetLeftCurve().GetX(1), -1.0f);
  EXPECT_EQ(engine->GetRightCurve().GetCount(), 0u);
  EXPECT_EQ(engine->GetReferences().isc, 0);
  EXPECT_EQ(engine->GetReferences().radius, 0);
  EXPECT_EQ(engine->GetResultsTable()->GetColumns(), 1);

  // Closing empties the curves and stops a session.
  engine->OnProgramCommand(0);
  engine->OnProgramCommand(4);
  engine->CloseDocument();
  EXPECT_EQ(engine->GetLeftCurve().GetCount(), 0u);
  EXPECT_FALSE(engine->IsSessionRunning());
  EXPECT_EQ(engine->IsPlotting(), 0);
}

TEST_F(RhinoEngineTest, AppliedReferencesRebuildTheTableOnceAndMarkTheDocument) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  FillNostril(engine->GetRightCurve(), 0.25, false);
  Document()->SetModifiedFlag(FALSE);
  engine->SetModified(0);
  engine->GetReferences().radius = 0;
  engine->GetReferences().changed = 1;
  engine->OnOptionsApply();
  EXPECT_EQ(engine->GetReferences().changed, 0);
  EXPECT_EQ(engine->GetResultsTable()->GetColumns(), 4);
  EXPECT_EQ(engine->IsModified(), 1);
  // Applied once: a later apply without a change neither rebuilds nor marks.
  GraphArray* table = engine->GetResultsTable();
  engine->SetModified(0);
  engine->OnOptionsApply();
  engine->OnPropertiesClosed(2, 0, 0, 0);
  EXPECT_EQ(engine->GetResultsTable(), table);
  EXPECT_EQ(engine->IsModified(), 0);
}

TEST_F(RhinoEngineTest, TheSampleNoseGivesItsResistancesWithinTwoPercent) {
  const RhinoSample sample = MakeRhinoSample(3);
  ASSERT_TRUE(WriteRhinoDocument(sample, Path("sample.kem")));
  ASSERT_TRUE(Start({Path("sample.kem")}));
  Engine* engine = Rhino();
  EXPECT_EQ(engine->GetRightCurve().GetCount(), sample.right.size());
  EXPECT_EQ(engine->GetLeftCurve().GetCount(), sample.left.size());
  const struct {
    const char* what;
    float value;
  } measured[] = {
      {"Right ISC resistance", engine->GetStandardResult(Engine::kRightEgressive)},
      {"Right ISC resistance", engine->GetStandardResult(Engine::kRightIngressive)},
      {"Left ISC resistance", engine->GetStandardResult(Engine::kLeftEgressive)},
      {"Left ISC resistance", engine->GetStandardResult(Engine::kLeftIngressive)},
      {"Total ISC resistance", engine->GetStandardResult(Engine::kTotalEgressive)},
      {"Total ISC resistance", engine->GetStandardResult(Engine::kTotalIngressive)},
      {"Right Broms resistance", engine->GetBromsResult(Engine::kRightEgressive)},
      {"Right Broms resistance", engine->GetBromsResult(Engine::kRightIngressive)},
      {"Left Broms resistance", engine->GetBromsResult(Engine::kLeftEgressive)},
      {"Left Broms resistance", engine->GetBromsResult(Engine::kLeftIngressive)},
      {"Total Broms resistance", engine->GetBromsResult(Engine::kTotalEgressive)},
      {"Total Broms resistance", engine->GetBromsResult(Engine::kTotalIngressive)},
  };
  for (const auto& m : measured) {
    const double truth = sample.Truth(m.what);
    EXPECT_NEAR(m.value, truth, std::fabs(truth) * 0.02) << m.what;
  }
}

TEST_F(RhinoEngineTest, TheReferencePageOfTheOptionsAppliesOnce) {
  ASSERT_TRUE(Start());
  Engine* engine = Rhino();
  FillNostril(engine->GetRightCurve(), 0.25, false);
  FillNostril(engine->GetLeftCurve(), 0.5, true);
  SetReferences(150, 200);
  engine->SetModified(0);
  // Options: the ISC reference switched off, applied, then the sheet cancelled.
  GraphArray* applied = nullptr;
  CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    ASSERT_EQ(sheet.GetPageCount(), 1);
    CPropertyPage* page = sheet.GetPage(0);
    EXPECT_EQ(page->GetCaption(), "Settings");
    page->ClickDlgButton(CDlgPropRefRhino::IDC_ISC_CHECK);
    sheet.PressButton(ID_APPLY_NOW);
    applied = engine->GetResultsTable();
    sheet.PressButton(torvi::IDCANCEL);
  });
  engine->OnOptions();
  CPropertySheet::SetModalHook(nullptr);
  EXPECT_EQ(engine->GetReferences().isc, 0);
  EXPECT_EQ(engine->GetGraph()->GetIscReference(), 0);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"Pa/cc/s", "Broms Left", "Broms Total", "Broms Right"}));
  EXPECT_EQ(engine->GetResultsTable(), applied) << "the cancel after the apply rebuilt nothing";
  EXPECT_EQ(engine->IsModified(), 1);

  // Another sheet closing afterwards finds nothing new to apply.
  engine->SetModified(0);
  engine->OnPropertiesClosed(torvi::IDOK, 0, 0, 0);
  EXPECT_EQ(engine->GetResultsTable(), applied);
  EXPECT_EQ(engine->IsModified(), 0);
}
