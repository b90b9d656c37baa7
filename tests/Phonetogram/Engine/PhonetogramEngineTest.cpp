// The voice range profile engine in its application, driven offscreen on a virtual clock without
// any other process: the running median of the recorder's values, the semitone rounding, the
// values dropped while a note sounds, cutting frequencies, the ".kan" document (what it writes,
// what it shows at once when opened, hostile keys), the Options sheet reaching the graph, and the
// program's menus, key table and toolbar.
#include <gtest/gtest.h>

#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "NamedMutex.h"
#include "CommonStrings.h"
#include "DisplayManager.h"
#include "DlgPropPhonetogram.h"
#include "EngineCommands.h"
#include "GraphLabelledCursor.h"
#include "GraphVUMeter.h"
#include "KalimoEnginePhonetogram.h"
#include "LibRegistry.h"
#include "PlaybackRequest.h"
#include "ProgramEngineTest.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using PhonetogramEngine = KalimoEnginePhonetogram;

namespace {

class PhonetogramEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  PhonetogramEngineTest() : ProgramEngineTest("Phonetogram") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    AnswerMessages([this](const torvi::UserMessage& message) {
      messages_.push_back(message.caption + ": " + message.text);
      return torvi::IDOK;
    });
    torvi::SetClockSource([this] { return now_; });
    // No recorder or playback server in this folder: nothing starts.
    LibRegistry registry("Kalimo");
    registry.SetMachineString("PathApplications", folder_.c_str());
    registry.SetMachineString("AppListener", "none");
    registry.SetMachineString("AppRecorder", "none");
    WriteProfileFields(registry, PhonetogramSettings(), phonetogram::kDisplayFields);
  }
  void TearDown() override {
    ProgramEngineTest::TearDown();
    torvi::SetClockSource(nullptr);
  }
  // Started with its engine and its graph.
  bool Start(std::vector<std::string> arguments = {}) {
    return ProgramEngineTest::Start(std::move(arguments)) && Engine() != nullptr && Graph() != nullptr;
  }
  // A playback server that runs (its mutex is held) but serves nobody: a note's request is
  // written and stays in the temporary folder.
  void InstallSilentListener() {
    const std::string listener = Path("listener");
    std::ofstream(listener) << "#!/bin/sh\nexit 0\n";
    fs::permissions(listener, fs::perms::owner_all);
    LibRegistry("Kalimo").SetMachineString("AppListener", "listener");
    silentServer_ = torvi::sys::NamedMutex::Create("TORVIHEARMUTEX", true);
  }
  std::unique_ptr<torvi::sys::NamedMutex> silentServer_;
  PhonetogramEngine* Engine() const { return dynamic_cast<KalimoEnginePhonetogram*>(KalimoEngine::Get()); }
  GraphPhonetogram* Graph() const { return Engine() != nullptr ? Engine()->GetGraph() : nullptr; }
  void Value(FOURCC code, float value) { Engine()->OnRealtimeValue(code, value); }
  // One batch as the board recorder posts it: intensity, then F0.
  void Sung(float f0, float db) {
    Value(FourCC("int "), db);
    Value(FourCC("f0  "), f0);
  }
  std::vector<std::pair<float, float>> Trail() const { return Graph()->GetTrail(); }
  std::pair<float, float> Cell(int f) const {
    float low = 0, high = 0;
    Graph()->GetCell(f, &low, &high);
    return {low, high};
  }
  bool Command(UINT id) { return Document()->GetViews().front()->OnCommand(id, 0) != FALSE; }
  void WriteDocument(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    out << "TORVI Experiment File\n";
    for (const std::string& line : lines) out << line << "\n";
  }

  std::vector<std::string> messages_;
  std::uint32_t now_ = 100000;
};

}  // namespace

TEST(PhonetogramRounding, RoundsToTheNearestSemitoneAboveC) {
  struct Case {
    float hz, expected;
  };
  for (const Case& c : {Case{220, 220}, Case{226, 220}, Case{227, 233.08f}, Case{32.703f, 32.703f},
                        Case{440, 440}, Case{452, 440}, Case{1568, 1567.98f}, Case{0, 0}, Case{-12, 0},
                        Case{NAN, 0}, Case{INFINITY, 0}})
    EXPECT_NEAR(PhonetogramEngine::RoundToSemitone(c.hz), c.expected, 0.01f) << c.hz;
}

TEST_F(PhonetogramEngineTest, ThePageHoldsTheProfileTheMeterAndTheTargetMarker) {
  ASSERT_TRUE(Start());
  DisplayManager* dm = Manager();
  ASSERT_EQ(dm->GetPageCount(), 1);
  EXPECT_EQ(dm->GetGraph(0, 0, 0), Graph());
  EXPECT_EQ(dm->GetGraph(0, 0, 1), Engine()->GetLevelMeter());
  EXPECT_STREQ(dm->GetLabel(0, 0, 0), "Phonetogram");
  EXPECT_STREQ(dm->GetLabel(0, 0, 1), "VU");
  EXPECT_STREQ(Engine()->GetDocTypeName(), "Phonetogram");
  ASSERT_NE(Engine()->GetMarker(), nullptr);
  EXPECT_FLOAT_EQ(Engine()->GetMarker()->GetX(), 220);
  EXPECT_STREQ(Engine()->GetMarker()->GetText(), "220");
  EXPECT_EQ(Graph()->GetTarget(), 220);
  EXPECT_EQ(Graph()->GetTrailLength(), 7) << "the first trail is 7 whatever the profile says";
  EXPECT_EQ(Graph()->IsFree(), 1);
  // The peak of each batch lights the meter.
  Value(FourCC("wave"), 32000);
  EXPECT_NE(Engine()->GetLevelMeter()->GetCurrentSegment(), GraphVUMeter::kNoSegment);
}

TEST_F(PhonetogramEngineTest, TheMedianOfSevenMakesThePoints) {
  ASSERT_TRUE(Start());
  // Seven values fill the median; the eighth gives the first point, at the median's semitone with
  // the intensity of the pair that holds the median F0.
  const float f0s[] = {219, 221, 223, 218, 222, 230, 216, 226};
  for (int i = 0; i < 7; ++i) Sung(f0s[i], 70.0f + static_cast<float>(i));
  EXPECT_EQ(Engine()->GetMedianCount(), 7);
  EXPECT_TRUE(Trail().empty());
  EXPECT_EQ(Engine()->IsModified(), 0);
  Sung(f0s[7], 80.7f);
  // Window 221 223 218 222 230 216 226: the median 222 Hz (sung at 74 dB) rounds to 220 Hz.
  ASSERT_EQ(Trail().size(), 1u);
  EXPECT_NEAR(Trail()[0].first, 220, 0.01);
  EXPECT_FLOAT_EQ(Trail()[0].second, 74);
  EXPECT_EQ(Engine()->IsModified(), 1);
  Sung(233, 90);  // window 223 218 222 230 216 226 233: 223 at 72 dB, its semitone 220 Hz
  ASSERT_EQ(Trail().size(), 2u);
  EXPECT_FLOAT_EQ(Trail()[1].second, 72);
  EXPECT_EQ(Cell(220), (std::pair<float, float>{72, 74}));

  // Unvoiced once the median is full: the median empties, the trail loses its oldest point, and
  // the next point comes only with the eighth value after it.
  Sung(0, 50);
  EXPECT_EQ(Engine()->GetMedianCount(), 0);
  ASSERT_EQ(Trail().size(), 1u);
  for (int i = 0; i < 7; ++i) Sung(440, 85);
  EXPECT_EQ(Trail().size(), 1u);
  Sung(440, 85);
  ASSERT_EQ(Trail().size(), 2u);
  EXPECT_NEAR(Trail()[1].first, 440, 0.01);
}

TEST_F(PhonetogramEngineTest, ZerosStillInTheWindowGiveNoPointAtZeroHz) {
  ASSERT_TRUE(Start());
  // Unvoiced values while the median fills are kept: five zeros, then voice.
  for (float f0 : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 220.0f, 220.0f}) Sung(f0, 70);
  Sung(220, 70);  // window 0 0 0 0 220 220 220: a median of 0 Hz
  EXPECT_TRUE(Trail().empty());
  EXPECT_EQ(Engine()->IsModified(), 0);
  Sung(220, 70);  // 0 0 0 220 220 220 220
  ASSERT_EQ(Trail().size(), 1u);
  EXPECT_NEAR(Trail()[0].first, 220, 0.01);
  for (int f = 1; f < 49; ++f) EXPECT_EQ(Cell(f).first, 0) << f;
}

TEST_F(PhonetogramEngineTest, TiedF0sGiveTheSamePointOnEveryRun) {
  ASSERT_TRUE(Start());
  // Seven equal F0s: the middle pair in arrival order holds the median, so its level is known.
  for (int run = 0; run < 3; ++run) {
    for (int i = 0; i < 8; ++i) Sung(330, 60.0f + static_cast<float>(i));
    // Window: the values 2 to 8 (61 to 67 dB); the fourth of them is 64 dB.
    ASSERT_FALSE(Trail().empty());
    EXPECT_FLOAT_EQ(Trail().back().second, 64) << run;
    Sung(0, 0);
    Graph()->ResetTrail();
    Graph()->ClearCells(-1, GraphPhonetogram::kCellCount);
  }
}

TEST_F(PhonetogramEngineTest, ValuesAreDroppedWhileTheNoteSoundsAndThePianoWaits) {
  InstallSilentListener();
  ASSERT_TRUE(Start());
  Engine()->OnCommand5202();
  EXPECT_EQ(Engine()->GetIgnoreUntil(), now_ + 3000);
  for (int i = 0; i < 10; ++i) Sung(220, 70);
  EXPECT_EQ(Engine()->GetMedianCount(), 0);
  EXPECT_FLOAT_EQ(Engine()->GetLastIntensity(), 0);
  // A piano key while the note sounds changes nothing.
  Engine()->PlayNoteAtSemitone(45);
  EXPECT_FLOAT_EQ(Engine()->GetMarker()->GetX(), 220);
  EXPECT_EQ(Graph()->GetTarget(), 220);
  // 3000 ms later the first value clears the wait and counts.
  now_ += 3000;
  Sung(220, 70);
  EXPECT_EQ(Engine()->GetIgnoreUntil(), 0u);
  EXPECT_EQ(Engine()->GetMedianCount(), 1);

  // The playback server's end clears it at once; then a piano key moves the marker to its note
  // (A4 in the converter's octaves, 440 Hz) and plays it.
  Engine()->OnHearStop(0);
  Engine()->PlayNoteAtSemitone(45);
  EXPECT_FLOAT_EQ(Engine()->GetMarker()->GetX(), 440);
  EXPECT_EQ(Graph()->GetTarget(), 440);
  EXPECT_EQ(Engine()->GetIgnoreUntil(), now_ + 3000);
  Engine()->OnHearStop(0);
  EXPECT_EQ(Engine()->GetIgnoreUntil(), 0u);
}

// Each F0 takes the intensity of its own batch: the board posts peak, intensity, F0; the sound
// card F0, intensity, peak. A played note that cuts a batch leaves nothing to pair across it.
TEST_F(PhonetogramEngineTest, EachF0TakesTheIntensityOfItsOwnBatch) {
  struct Order {
    const char* name;
    std::vector<FOURCC> codes;
    std::size_t trail;                   // points at the end
    std::pair<float, float> lastPoint;  // Hz, dB
  };
  // The board's batch cut after its peak keeps its own intensity and F0 (311.13 Hz at 120 dB);
  // the sound card's cut after its F0 leaves that F0 without a level, and no point.
  const FOURCC f0Code = FourCC("f0  "), intensity = FourCC("int "), peak = FourCC("wave");
  const Order orders[] = {{"board", {peak, intensity, f0Code}, 3, {277.18f, 100}},
                          {"sound card", {f0Code, intensity, peak}, 2, {261.63f, 90}}};
  InstallSilentListener();
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    ASSERT_TRUE(Start());
    auto post = [&](std::size_t from, float f0, float db) {
      for (std::size_t k = from; k < order.codes.size(); ++k) {
        const FOURCC c = order.codes[k];
        Value(c, c == f0Code ? f0 : c == intensity ? db : 1000.0f);
      }
    };
    // Semitones from G3 up, each batch 10 dB above the last: the point of the eighth is the
    // median of batches 2 to 8, batch 5 (246.94 Hz), at that batch's level.
    const float f0s[] = {196, 207.65f, 220, 233.08f, 246.94f, 261.63f, 277.18f, 293.66f};
    for (int i = 0; i < 8; ++i) post(0, f0s[i], 40.0f + 10.0f * static_cast<float>(i));
    ASSERT_EQ(Trail().size(), 1u);
    EXPECT_NEAR(Trail()[0].first, 246.94, 0.01);
    EXPECT_FLOAT_EQ(Trail()[0].second, 80);
    // A note after the first value of the ninth batch; the rest of that batch after it.
    Value(order.codes[0], order.codes[0] == f0Code ? 311.13f : 1000.0f);
    Engine()->OnCommand5202();
    Engine()->OnHearStop(0);
    post(1, 311.13f, 120);
    post(0, 329.63f, 130);
    ASSERT_EQ(Trail().size(), order.trail);
    EXPECT_NEAR(Trail().back().first, order.lastPoint.first, 0.01);
    EXPECT_FLOAT_EQ(Trail().back().second, order.lastPoint.second);
    app_.reset();
  }
}

TEST_F(PhonetogramEngineTest, TheNoteIsASecondOfTriangleRisingFastAndDecayingToATenth) {
  InstallSilentListener();
  ASSERT_TRUE(Start());
  GraphLabelledCursor* marker = Engine()->GetMarker();
  marker->SetX(330);
  Engine()->OnCursorMoved(marker);
  Engine()->OnCommand5202();
  // No server here: the request stays in the temporary folder.
  PlaybackRequest request;
  ASSERT_TRUE(request.Read(torvi::sys::TemporaryFolder() + "/" + PlaybackRequest::kFileName));
  EXPECT_EQ(request.window, Engine()->GetMainWindowHandle());
  EXPECT_EQ(request.samplingRate, 22050u);
  ASSERT_EQ(request.samples.size(), 22050u);
  const std::vector<short>& s = request.samples;
  // The marker's frequency: 330 rising zero crossings a second (within one).
  int rising = 0;
  for (std::size_t i = 1; i < s.size(); ++i) rising += s[i - 1] < 0 && s[i] >= 0 ? 1 : 0;
  EXPECT_NEAR(rising, 330, 1);
  // A triangle: the samples of one period fall on two straight slopes, so the mean of |s| is half
  // the period's peak (a sine would give 0.64).
  auto peak = [&](std::size_t from, std::size_t to) {
    int p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  };
  const std::size_t period = 67;  // 22050 / 330
  const std::size_t at = 300;     // past the 10 ms attack
  double mean = 0;
  for (std::size_t i = at; i < at + period; ++i) mean += std::abs(static_cast<int>(s[i]));
  mean /= period;
  EXPECT_NEAR(mean / peak(at, at + period), 0.5, 0.03);
  EXPECT_EQ(s[0], 0);
  EXPECT_GT(peak(at, at + period), 18000);
  EXPECT_LE(peak(0, s.size()), 20000);
  // The decay ends near a tenth of the level after the attack.
  const double ratio = static_cast<double>(peak(s.size() - period, s.size())) / peak(220, 220 + period);
  EXPECT_NEAR(ratio, 0.1, 0.01);
}

TEST_F(PhonetogramEngineTest, DirectedModeKeepsThePointsNearTheTarget) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(PhonetogramEngine::kCmdDirectedMode));
  EXPECT_EQ(Graph()->IsFree(), 0);
  EXPECT_EQ(Engine()->IsFree(), 0);
  for (int i = 0; i < 8; ++i) Sung(330, 70);
  EXPECT_EQ(Trail().size(), 1u) << "joins the trail";
  EXPECT_EQ(Cell(329).first, 0) << "far from the 220 Hz target: not recorded";
  for (int i = 0; i < 8; ++i) Sung(225, 75);  // 220 Hz after rounding
  EXPECT_EQ(Cell(220).second, 75);
  ASSERT_TRUE(Command(PhonetogramEngine::kCmdFreeMode));
  EXPECT_EQ(Graph()->IsFree(), 1);
}

TEST_F(PhonetogramEngineTest, CutClearsTheSelectedCellsOrSaysThereIsNoSelection) {
  ASSERT_TRUE(Start());
  for (int f : {200, 250, 300, 400}) {
    Graph()->AddPoint(static_cast<float>(f), 60);
    Graph()->AddPoint(static_cast<float>(f), 70);
  }
  Graph2D::ClearSelection();
  ASSERT_TRUE(Command(PhonetogramEngine::kCmdCutFrequencies));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Phonetogram: No selection available");
  EXPECT_EQ(Cell(250).second, 70);

  // A band dragged from about 240 Hz to about 350 Hz with Shift.
  const CRect plot = *Graph()->GetPlotRect();
  const int from = plot.left + Graph()->PixelFromX(240), to = plot.left + Graph()->PixelFromX(350);
  ASSERT_TRUE(Graph()->OnLButtonDown(MK_LBUTTON | MK_SHIFT, CPoint(from, plot.top + 5)));
  Graph()->OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(to, plot.top + 5));
  float start = 0, end = 0;
  ASSERT_EQ(Graph2D::GetSelection(start, end), Graph());
  Engine()->SetModified(0);
  ASSERT_TRUE(Command(PhonetogramEngine::kCmdCutFrequencies));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(Cell(200).second, 70);
  EXPECT_EQ(Cell(250).second, 0);
  EXPECT_EQ(Cell(300).second, 0);
  EXPECT_EQ(Cell(400).second, 70);
  EXPECT_EQ(Engine()->IsModified(), 1);
}

TEST_F(PhonetogramEngineTest, TheDocumentKeepsTheCellsWithBothLevelsAndShowsThemWhenOpened) {
  ASSERT_TRUE(Start());
  Graph()->AddPoint(220, 62.5f);
  Graph()->AddPoint(220, 81);
  Graph()->AddPoint(220, 62.75f);  // the same whole dB, above the minimum
  Graph()->AddPoint(330, 70);  // one point: its minimum and maximum are both 70
  Graph()->AddPoint(500, 66);
  Graph()->AddPoint(500, 90);
  const std::string path = Path("voice.kan");
  ASSERT_TRUE(Document()->OnSaveDocument(path.c_str()));
  EXPECT_EQ(Engine()->IsModified(), 0) << "saved";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("f220=62.500000,81.000000\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("f330=70.000000,70.000000\n"), std::string::npos);
  EXPECT_NE(text.str().find("f500=66.000000,90.000000\n"), std::string::npos);
  int keys = 0;
  for (std::size_t at = text.str().find("\nf"); at != std::string::npos; at = text.str().find("\nf", at + 1)) ++keys;
  EXPECT_EQ(keys, 3);

  // Opened again in a new program: the points are there before anything else happens.
  app_.reset();
  ASSERT_TRUE(Start({path}));
  EXPECT_EQ(Cell(220), (std::pair<float, float>{62.5f, 81}));
  EXPECT_EQ(Cell(330), (std::pair<float, float>{70, 70}));
  EXPECT_EQ(Cell(500), (std::pair<float, float>{66, 90}));
  EXPECT_EQ(Engine()->GetStoredPoints().size(), 6u);
  EXPECT_EQ(Engine()->IsModified(), 0);

  // A cell cut out of the loaded profile stays out of the next save.
  Graph()->ClearCells(300, 400);
  ASSERT_TRUE(Document()->OnSaveDocument(path.c_str()));
  DataExperiment saved(path.c_str());
  char value[64];
  EXPECT_EQ(saved.GetString("f330", value, sizeof value), 0);
  EXPECT_EQ(saved.GetString("f220", value, sizeof value), 1);
}

// Levels read from a document are shown and saved again as they were stored, whatever their
// decimals (64.5 dB read back as 64.0); a new point changes only the cell it reaches.
TEST_F(PhonetogramEngineTest, StoredLevelsComeBackAsStoredAndAreSavedAgainUnchanged) {
  struct Case {
    const char* key;
    const char* stored;
    std::pair<float, float> shown;
  };
  const Case cases[] = {{"f220", "64.5,80.25", {64.5f, 80.25f}},
                        {"f330", "64.500000,70.900002", {64.5f, 70.9f}},
                        {"f262", "71.123456,88.987654", {71.123456f, 88.987654f}},
                        {"f440", "75,95", {75, 95}},
                        {"f523", "80.75,80.75", {80.75f, 80.75f}}};
  const std::string path = Path("stored.kan");
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string(c.key) + "=" + c.stored);
  WriteDocument(path, lines);
  ASSERT_TRUE(Start({path}));
  for (const Case& c : cases) EXPECT_EQ(Cell(std::atoi(c.key + 1)), c.shown) << c.key;
  app_->RunIdlePasses(3);
  const std::string marker = Engine()->GetMarker()->GetText();
  EXPECT_NE(marker.find("[64.5,80.2] dB"), std::string::npos) << marker;
  // A softer point at 440 Hz, within the same whole dB as a louder one at 523 Hz.
  Graph()->AddPoint(440, 74.5f);
  Graph()->AddPoint(523, 80.9f);
  ASSERT_TRUE(Document()->OnSaveDocument(path.c_str()));
  DataExperiment saved(path.c_str());
  char value[64];
  for (const Case& c : cases) {
    ASSERT_EQ(saved.GetString(c.key, value, sizeof value), 1) << c.key;
    if (std::string(c.key) == "f440") {
      EXPECT_STREQ(value, "74.500000,95.000000");
    } else if (std::string(c.key) == "f523") {
      EXPECT_STREQ(value, "80.750000,80.900002");
    } else {
      EXPECT_STREQ(value, c.stored) << c.key;
    }
  }
}

TEST_F(PhonetogramEngineTest, HostileKeysLoadWithoutHarm) {
  const std::string path = Path("hostile.kan");
  WriteDocument(path, {"f0=100.000000,100.000000", "f2000=80.000000,90.000000", "f-5=80,90",
                       "f1999=110.000000,110.000000", "f100=nan,90", "f101=inf,90", "f102=80;90", "f103=80,90,",
                       "f104=1e40,90", "f105=,", "f106=80.5,90.25", "f48=60,70", "f2500=60,70"});
  ASSERT_TRUE(Start({path}));
  const auto& points = Engine()->GetStoredPoints();
  // Only f1999, f106 and f48 parse: two stored points each.
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(Engine()->GetStoredCapacity(), 100u);
  for (const auto& p : points) {
    EXPECT_TRUE(p.frequency == 1999 || p.frequency == 106 || p.frequency == 48) << p.frequency;
    EXPECT_TRUE(std::isfinite(p.level));
  }
  EXPECT_EQ(Cell(106), (std::pair<float, float>{80.5f, 90.25f}));
  EXPECT_EQ(Cell(48).first, 0) << "below G1: outside the graph";
  EXPECT_EQ(Cell(1999).first, 0) << "above G6: outside the graph";
  // Drawn and saved again without harm.
  app_->GetView()->Invalidate();
  app_->RunIdlePasses(3);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("again.kan").c_str()));
}

TEST_F(PhonetogramEngineTest, StoredPointsGrowAHundredAtATime) {
  ASSERT_TRUE(Start());
  for (int i = 0; i < 100; ++i) Engine()->StorePoint(100.0f + static_cast<float>(i), 60);
  EXPECT_EQ(Engine()->GetStoredCapacity(), 100u);
  Engine()->StorePoint(300, 60);
  EXPECT_EQ(Engine()->GetStoredCapacity(), 200u);
  EXPECT_EQ(Engine()->GetStoredPoints().size(), 101u);
  Engine()->FreeStoredPoints();
  EXPECT_EQ(Engine()->GetStoredCapacity(), 0u);
}

TEST_F(PhonetogramEngineTest, TheOptionsSheetGivesTheGraphUnitPianoAndTrail) {
  ASSERT_TRUE(Start());
  CPropertySheet::SetModalHook([](CPropertySheet& sheet) {
    ASSERT_EQ(sheet.GetPageCount(), 1);
    auto* page = dynamic_cast<CDlgPropPhonetogram*>(sheet.GetPage(0));
    ASSERT_NE(page, nullptr);
    page->ClickDlgButton(CDlgPropPhonetogram::IDC_HZ);
    page->ClickDlgButton(CDlgPropPhonetogram::IDC_PIANO);
    qobject_cast<QSlider*>(page->GetDlgItem(CDlgPropPhonetogram::IDC_TRAIL))->setValue(10);
    sheet.PressButton(IDOK);
  });
  ASSERT_TRUE(Command(torvi::engine::kCmdOptions));
  CPropertySheet::SetModalHook(nullptr);
  EXPECT_EQ(Engine()->GetSettings().unit, 0);
  EXPECT_EQ(Engine()->GetSettings().changed, 0);
  EXPECT_EQ(Graph()->HasNoteNames(), 0);
  EXPECT_EQ(Graph()->HasPiano(), 0);
  EXPECT_EQ(Graph()->GetTrailLength(), 12);

  // A trail the profile holds out of range is kept to the page's range.
  LibRegistry registry("Kalimo");
  registry.WriteProfileInt("Trail", 40);
  Engine()->ReadSettings();
  EXPECT_EQ(Engine()->GetSettings().trail, 10);
  registry.WriteProfileInt("Trail", 7);
}

TEST_F(PhonetogramEngineTest, TheMarkerFollowsTheTargetAndTheRowLabelTheProfile) {
  ASSERT_TRUE(Start());
  for (int i = 0; i < 8; ++i) Sung(220, 60);
  for (int i = 0; i < 3; ++i) Sung(220, 80);
  for (int i = 0; i < 8; ++i) Sung(440, 70);
  for (int i = 0; i < 4; ++i) Sung(440, 90);
  app_->GetView()->Invalidate();
  app_->RunIdlePasses(3);  // drawn: the profile's ranges are known
  Graph()->AddPoint(220, 61);  // a new class: the texts follow at the next idle pass
  app_->RunIdlePasses(3);
  EXPECT_STREQ(Manager()->GetRowLabel(0, 0), "Ranges : [220-440] Hz <=> 12.0 \xBD tones, [60.0-90.0] dB");
  EXPECT_STREQ(Engine()->GetMarker()->GetText(), "220 Hz (A2) [60.0,80.0] dB");

  // The marker dragged near D4 (the converter's octaves): its text and the target follow the
  // nearest semitone.
  GraphLabelledCursor* marker = Engine()->GetMarker();
  marker->SetX(590);
  Engine()->OnCursorMoved(marker);
  EXPECT_EQ(Graph()->GetTarget(), 587);
  EXPECT_STREQ(marker->GetText(), "587 Hz (D4) [0.0,0.0] dB");
  // Dragged far beyond the cells: no harm.
  marker->SetX(30000);
  Engine()->OnCursorMoved(marker);
  app_->RunIdlePasses(2);
}

TEST_F(PhonetogramEngineTest, MenusKeysAndToolbarAreTheProgramsOwn) {
  ASSERT_TRUE(Start());
  DWORD flags = 0;
  Engine()->GetMenuFlags(&flags);
  EXPECT_EQ(flags, 63u);
  EXPECT_EQ(Engine()->GetKeyTable(), 17000);
  using torvi::engine::TranslateKey;
  const torvi::engine::KeyContext context;
  struct Key {
    UINT key, command;
  };
  for (const Key& k : {Key{'C', 5328}, Key{'D', 5204}, Key{'F', 5205}, Key{'O', 5106}, Key{'P', 5202}, Key{'R', 5320},
                       Key{0x2E, 5203}, Key{0x1B, 5321}})
    EXPECT_EQ(TranslateKey(17000, k.key, false, context), k.command) << k.key;
  auto* frame = dynamic_cast<CMainFrame*>(app_->GetView()->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  const std::vector<std::string> texts = frame->GetToolBarTexts();
  const std::vector<std::string> expected = {"New",  "Start",         "Stop", "Open",        "Save", "Infos", "", "Cut", "",
                                             "Directed mode", "Free mode", "Calibrate", "Play note", "", "Print", "About"};
  EXPECT_EQ(texts, expected);

  // Command states: no session, free mode.
  auto state = [&](UINT id) {
    CCmdUI ui(id);
    Engine()->OnUpdateCommandUI(&ui);
    return std::make_pair(ui.IsEnabled() != FALSE, ui.GetCheck());
  };
  EXPECT_EQ(state(5320), std::make_pair(true, 0));
  EXPECT_EQ(state(5321), std::make_pair(false, 0)) << "Stop greyed and never ticked while idle";
  EXPECT_EQ(state(5328), std::make_pair(false, 0));
  EXPECT_EQ(state(5204), std::make_pair(true, 0));
  EXPECT_EQ(state(5205), std::make_pair(true, 1));
  // The menus: File holds Record and Stop, Edit the cut after a separator, Action the modes, the
  // calibration and the note, each run in that order among the framework's items.
  auto ids = [](const CMenu* menu, int first, int count) {
    std::vector<UINT> found;
    for (int i = first; i < first + count && i < menu->GetMenuItemCount(); ++i) found.push_back(menu->GetMenuItemID(i));
    return found;
  };
  auto holds = [&](const CMenu* menu, std::vector<UINT> run) {
    const std::vector<UINT> all = ids(menu, 0, menu->GetMenuItemCount());
    return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
  };
  CMenu* bar = Engine()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(holds(bar->GetSubMenu(0), {5320, 5321}));
  EXPECT_TRUE(holds(bar->GetSubMenu(1), {0, 5203}));
  EXPECT_TRUE(holds(bar->GetSubMenu(3), {5204, 5205, 0, 5328, 5202}));
  std::string text;
  bar->GetMenuString(5320, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "&Record\tR");
  bar->GetMenuString(5328, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "Calibrer\tC");
  // The graph's popup: the note, Record (no session), and the cut once a band is selected.
  Graph2D::ClearSelection();
  CMenu popup;
  popup.CreatePopupMenu();
  Engine()->AddContextMenuItems(&popup, 0, 0, 0, 10, 10, Manager());
  EXPECT_EQ(ids(&popup, 0, 9), (std::vector<UINT>{5202, 5320}));
  const CRect plot = *Graph()->GetPlotRect();
  ASSERT_TRUE(Graph()->OnLButtonDown(MK_LBUTTON | MK_SHIFT, CPoint(plot.left + 20, plot.top + 5)));
  Graph()->OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(plot.left + 80, plot.top + 5));
  CMenu withBand;
  withBand.CreatePopupMenu();
  Engine()->AddContextMenuItems(&withBand, 0, 0, 0, 10, 10, Manager());
  EXPECT_EQ(ids(&withBand, 0, 9), (std::vector<UINT>{5202, 5320, 5203}));
  CMenu otherPage;
  otherPage.CreatePopupMenu();
  Engine()->AddContextMenuItems(&otherPage, 1, 0, 0, 10, 10, Manager());
  EXPECT_EQ(otherPage.GetMenuItemCount(), 0);

  // Calibrating needs a recorder: its key does nothing without a session.
  Engine()->OnCalibrateIntensity();
  EXPECT_EQ(Engine()->IsCalibrating(), 0);
  // The joystick has nothing to do here: no recorder starts.
  Engine()->OnJoystickButton(1, 1);
  EXPECT_EQ(Engine()->IsRecorderActive(), 0);
}
