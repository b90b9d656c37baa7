// The glottal efficiency engine in its application, driven offscreen on a generated take: the
// lengths equalised at the open, "New peak cursor" finding the peak, the zones and the table
// against the truth of the realised samples, the zones moved by hand, a selection by row, the
// messages of the commands without their input, and the document round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "GraphZone.h"
#include "KalimoEngineEffigra.h"
#include "ProgramEngineTest.h"
#include "SharedTimeWindow.h"
#include "SyntheticAero.h"
#include "SyntheticVoice.h"
#include "TakeWriter.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

using S = SegmentShape;

// 3 s: the pressure of a /p/ peaking at 6.0 hPa at 1.2 s and back below 1 hPa before 1.4 s; the
// vowel after it, intensity 80 dB from 1.45 s to 2.5 s (20 dB elsewhere), F0 180 Hz on it, oral
// airflow 0.20 dm3/s around it. Speech and F0 a little longer and shorter than the pressure.
struct EfficiencyTake {
  TakeWriter take;
  AeroTrack pressure, intensity, airflow, f0;
};

AeroTrack Make(int rate, std::vector<AeroSegment> segments, double noise, std::uint32_t seed) {
  AeroTrackSettings settings;
  settings.rate = rate;
  settings.segments = std::move(segments);
  settings.noise = noise;
  settings.seed = seed;
  return MakeAeroTrack(settings);
}

EfficiencyTake MakeEfficiencyTake(bool withF0 = true) {
  EfficiencyTake out;
  VoiceSettings voice = FemaleVoice(Vowel::A);
  voice.sampleRate = 25000;
  voice.f0Hz = voice.f0EndHz = 180;
  voice.silenceBeforeMs = 1450;
  voice.voicedMs = 1050;
  voice.silenceAfterMs = 600;  // 3.1 s: cut to the pressure's 3 s
  out.take.Add(CodeSignal(FourCC("wave"), 25000, MakeSyntheticVoice(voice).speech, 1.0));
  const auto add = [&](FOURCC code, const AeroTrack& track, AeroTrack* stored) {
    out.take.Add(AeroChannelSignal(track, code, RecorderFullScale(track, code)));
    *stored = StoredTrack(*out.take.Find(code));
  };
  add(FourCC("iop "),
      Make(6250, {{S::Hold, 1000, 0, 0}, {S::HalfSine, 400, 0, 6.0}, {S::Hold, 1600, 0, 0}}, 0.01, 3),
      &out.pressure);
  add(FourCC("int "),
      Make(12500, {{S::Hold, 1450, 20, 20}, {S::Hold, 1050, 80, 80}, {S::Hold, 500, 20, 20}}, 0.2, 4),
      &out.intensity);
  add(FourCC("oaf "),
      Make(6250, {{S::Hold, 1400, 0, 0}, {S::Hold, 1200, 0.2, 0.2}, {S::Hold, 400, 0, 0}}, 0.002, 5), &out.airflow);
  if (withF0)
    add(FourCC("f0  "), Make(25000, {{S::Hold, 1450, 0, 0}, {S::Hold, 1050, 180, 180}, {S::Hold, 400, 0, 0}}, 0.3, 6),
        &out.f0);
  return out;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

class EffigraEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  EffigraEngineTest() : ProgramEngineTest("Effigra", CreateEngine) {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    AnswerMessages([this](const torvi::UserMessage& message) {
      messages_.push_back(message);
      return torvi::IDOK;
    });
  }
  KalimoEngineEffigra* Engine() const { return dynamic_cast<KalimoEngineEffigra*>(KalimoEngine::Get()); }
  std::string Cell(int row, int column) const { return Engine()->GetResultsTable()->GetCell(row, column); }
  // Opens the take and finds the peak with the whole recording shown.
  KalimoEngineEffigra* OpenAndFindPeak(const EfficiencyTake& take) {
    EXPECT_TRUE(take.take.Write(Path("vowel")));
    EXPECT_TRUE(Start({Path("vowel.kob")}));
    KalimoEngineEffigra* engine = Engine();
    SharedTimeWindow::Set(0, engine->GetRowSignal(FourCC("iop "))->GetDuration());
    engine->OnProgramCommand(1);
    return engine;
  }

  std::vector<torvi::UserMessage> messages_;
};

}  // namespace

TEST_F(EffigraEngineTest, NewPeakCursorFindsThePeakTheVowelAndFillsTheTable) {
  const EfficiencyTake take = MakeEfficiencyTake();
  KalimoEngineEffigra* engine = OpenAndFindPeak(take);
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(messages_.empty());

  // Lengths equalised to the pressure's at the open, rates kept.
  const DataSignal* pressure = engine->GetRowSignal(FourCC("iop "));
  for (FOURCC code : {FourCC("wave"), FourCC("int "), FourCC("oaf "), FourCC("f0  ")}) {
    const DataSignal* signal = engine->GetRowSignal(code);
    ASSERT_NE(signal, nullptr) << code;
    EXPECT_NEAR(signal->GetDuration(), pressure->GetDuration(), 1000.0f / signal->GetSamplingRate()) << code;
  }
  EXPECT_EQ(engine->GetRowSignal(FourCC("wave"))->GetSamplingRate(), 25000u);

  DisplayManager* dm = Manager();
  ASSERT_EQ(dm->GetRowCount(0), 6);
  const char* labels[] = {"Wave", "Intra-oral pressure", "Intensity", "Oral airflow", "Results", "Fundamental frequency"};
  for (int row = 0; row < 6; ++row) EXPECT_STREQ(dm->GetRowLabel(0, row), labels[row]) << row;
  EXPECT_EQ(dm->GetGraph(0, 4, 0), engine->GetResultsTable());

  // The peak at the top of the pressure, the zone on the vowel's plateau, shared by the airflow.
  const TrackPeak truth = TrackMaximum(take.pressure, 0, take.pressure.DurationMs());
  ASSERT_NE(engine->GetPeakCursor(), nullptr);
  EXPECT_STREQ(engine->GetPeakCursor()->GetText(), "Pressure");
  // The top of the hump: with the noise on it, within a few ms of the largest sample.
  EXPECT_NEAR(engine->GetPeakCursor()->GetX(), truth.timeMs, 5.0);
  GraphZone* zone = engine->GetIntensityZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_NEAR(zone->GetX(), 1450, 1.0);
  EXPECT_NEAR(zone->GetX() + zone->GetWidth(), 2500, 1.0);
  ASSERT_NE(engine->GetAirflowZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetAirflowZone()->GetX(), zone->GetX());
  EXPECT_FLOAT_EQ(engine->GetAirflowZone()->GetWidth(), zone->GetWidth());
  ASSERT_NE(engine->GetF0Zone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetF0Zone()->GetX(), zone->GetX());
  EXPECT_STREQ(zone->GetText(), "Mean Intensity");
  EXPECT_STREQ(engine->GetF0Zone()->GetText(), "Mean F0 ");

  // The table against the truth of the samples.
  const double z0 = zone->GetX(), z1 = z0 + zone->GetWidth();
  const double p = engine->GetResults().pressure;
  const double i = TrackMeanInRange(take.intensity, z0, z1, 30, 120);
  const double u = TrackMeanInRange(take.airflow, z0, z1, 0, 10);
  EXPECT_NEAR(p, truth.value, 0.03);
  EXPECT_NEAR(engine->GetResults().intensity, i, 0.02);
  EXPECT_NEAR(engine->GetResults().airflow, u, 0.001);
  EXPECT_EQ(Cell(2, 1), "6.0");
  EXPECT_EQ(Cell(2, 2), "80.0");
  EXPECT_EQ(Cell(2, 3), "0.20");
  // The ratios of 80 dB, 6 hPa and 0.2 dm3/s, within half a percent (the noise on the peak).
  EXPECT_NEAR(std::stod(Cell(2, 4)), 13.33, 0.07);
  EXPECT_NEAR(std::stod(Cell(2, 5)), 66.67, 0.35);
  EXPECT_NEAR(std::stod(Cell(2, 6)), 30.00, 0.15);
  const double iMeasured = engine->GetResults().intensity, uMeasured = engine->GetResults().airflow;
  EXPECT_EQ(Cell(2, 4), Format("%.2f", iMeasured / p));
  EXPECT_EQ(Cell(2, 5), Format("%.2f", iMeasured / (p * uMeasured)));
  EXPECT_EQ(Cell(2, 6), Format("%.2f", p / uMeasured));
  EXPECT_EQ(Cell(2, 7), "180.0");
  EXPECT_NEAR(std::stod(Cell(2, 8)), TrackMeanInRange(take.airflow, truth.timeMs - 1, truth.timeMs + 1, -1, 1), 0.01);
  EXPECT_EQ(Cell(3, 1), Format("%.0f ms", engine->GetPeakCursor()->GetX()));
  EXPECT_EQ(Cell(3, 2), Format("%.0f", z0) + " +[" + Format("%.0f", zone->GetWidth()) + "] ms");
  // The fixed texts.
  EXPECT_EQ(Cell(0, 4), "Glottal Efficiency");
  EXPECT_EQ(Cell(1, 0), "Unit");
  EXPECT_EQ(Cell(1, 5), "dB/(hPa.dm3/s)");
  EXPECT_EQ(Cell(2, 0), "val.");
  EXPECT_EQ(Cell(3, 0), "t");
  EXPECT_TRUE(engine->IsModified());
}

TEST_F(EffigraEngineTest, MovingTheIntensityZoneMovesTheF0ZoneAndMovingThePeakMovesNoZone) {
  KalimoEngineEffigra* engine = OpenAndFindPeak(MakeEfficiencyTake());
  GraphZone* zone = engine->GetIntensityZone();
  ASSERT_NE(zone, nullptr);
  zone->SetX(1600);
  zone->SetWidth(500);
  engine->OnCursorMoved(zone);
  EXPECT_FLOAT_EQ(engine->GetF0Zone()->GetX(), 1600);
  EXPECT_FLOAT_EQ(engine->GetF0Zone()->GetWidth(), 500);
  EXPECT_NEAR(engine->GetAirflowZone()->GetX(), 1450, 1.0) << "the airflow zone stays";
  EXPECT_EQ(Cell(3, 2), "1600 +[500] ms");
  EXPECT_EQ(Cell(3, 7), "1600 +[500] ms");

  const float airflowX = engine->GetAirflowZone()->GetX();
  GraphLabelledCursor* peak = engine->GetPeakCursor();
  peak->SetX(1100);
  engine->OnCursorMoved(peak);
  EXPECT_EQ(Cell(3, 1), "1100 ms");
  EXPECT_FLOAT_EQ(engine->GetIntensityZone()->GetX(), 1600);
  EXPECT_FLOAT_EQ(engine->GetAirflowZone()->GetX(), airflowX);
  EXPECT_LT(engine->GetResults().pressure, 6.0f);
}

TEST_F(EffigraEngineTest, ASelectionSetsTheZonesByRowAndTheCommandsSayWhatTheyLack) {
  const EfficiencyTake take = MakeEfficiencyTake();
  ASSERT_TRUE(take.take.Write(Path("vowel")));
  ASSERT_TRUE(Start({Path("vowel.kob")}));
  KalimoEngineEffigra* engine = Engine();
  // Adjust without a peak, zones without a selection: a message each, nothing changes.
  engine->OnProgramCommand(2);
  engine->OnProgramCommand(3);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, "No peak cursor available");
  EXPECT_EQ(messages_[0].caption, "Effigra");
  EXPECT_EQ(messages_[1].text, "No selection available");
  EXPECT_EQ(engine->GetIntensityZone(), nullptr);
  CCmdUI adjust(KalimoEngineEffigra::kCmdAdjust), newPeak(KalimoEngineEffigra::kCmdNewPeak);
  engine->OnUpdateCommandUI(&adjust);
  engine->OnUpdateCommandUI(&newPeak);
  EXPECT_FALSE(adjust.IsEnabled());
  EXPECT_TRUE(newPeak.IsEnabled());

  // Row 3 (airflow) sets the airflow zone only; row 2 the intensity zone (and F0 with it).
  struct Case {
    int row;
    bool intensity, airflow;
  };
  for (const Case& c : {Case{3, false, true}, Case{2, true, false}, Case{1, true, true}, Case{5, false, false}}) {
    engine->SetIntensityZone(0, 0);
    engine->SetAirflowZone(0, 0);
    GraphSignal* graph = dynamic_cast<GraphSignal*>(Manager()->GetGraph(0, c.row, 0));
    ASSERT_NE(graph, nullptr) << c.row;
    Manager()->SelectRowLabel(0, c.row, TRUE);
    SelectOn(graph, 1500, 2200);
    engine->OnProgramCommand(3);
    EXPECT_EQ(engine->GetIntensityZone() != nullptr, c.intensity) << c.row;
    EXPECT_EQ(engine->GetF0Zone() != nullptr, c.intensity) << c.row;
    EXPECT_EQ(engine->GetAirflowZone() != nullptr, c.airflow) << c.row;
    if (c.intensity) {
      EXPECT_EQ(Cell(3, 2), "1500 +[700] ms") << c.row;
    }
  }
}

TEST_F(EffigraEngineTest, AZoneReachingTheEndOfTheIntensityIsDiscarded) {
  EfficiencyTake take = MakeEfficiencyTake();
  // The vowel runs to the end of the recording.
  take.take.Add(AeroChannelSignal(Make(12500, {{S::Hold, 1450, 20, 20}, {S::Hold, 1550, 80, 80}}, 0.2, 4),
                                  FourCC("int "), 100));
  KalimoEngineEffigra* engine = OpenAndFindPeak(take);
  ASSERT_NE(engine->GetPeakCursor(), nullptr);
  EXPECT_EQ(engine->GetIntensityZone(), nullptr);
  EXPECT_EQ(engine->GetAirflowZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetMarkerTimes().intensityStart, 0);
  EXPECT_EQ(Cell(2, 2), " ");
  EXPECT_EQ(Cell(2, 1), "6.0");
}

TEST_F(EffigraEngineTest, TheDocumentKeepsTheMarkersAndTheyComeBackWithThePages) {
  KalimoEngineEffigra* engine = OpenAndFindPeak(MakeEfficiencyTake());
  const float peak = engine->GetPeakCursor()->GetX();
  const float start = engine->GetIntensityZone()->GetX(), width = engine->GetIntensityZone()->GetWidth();
  engine->SetAirflowZone(0, 0);  // no airflow zone: no airflow keys
  const std::string table = Cell(2, 2);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("vowel.kob").c_str()));
  DataExperiment saved;
  ASSERT_EQ(saved.Load(Path("vowel.kob").c_str()), 1);
  char text[64] = {};
  EXPECT_TRUE(saved.GetString("CURSORPRESSURE", text, sizeof text));
  EXPECT_TRUE(saved.GetString("CURSORINTDURATION", text, sizeof text));
  EXPECT_FALSE(saved.GetString("CURSOROAF", text, sizeof text));
  app_.reset();

  ASSERT_TRUE(Start({Path("vowel.kob")}));
  engine = Engine();
  ASSERT_NE(engine->GetPeakCursor(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetPeakCursor()->GetX(), peak);
  ASSERT_NE(engine->GetIntensityZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetIntensityZone()->GetX(), start);
  EXPECT_FLOAT_EQ(engine->GetIntensityZone()->GetWidth(), width);
  EXPECT_NE(engine->GetF0Zone(), nullptr);
  EXPECT_EQ(engine->GetAirflowZone(), nullptr);
  EXPECT_EQ(Cell(2, 2), table) << "computed with the pages";
  EXPECT_EQ(Cell(2, 3), " ");
}

TEST_F(EffigraEngineTest, ADurationWithoutItsStartIsNotRead) {
  const EfficiencyTake take = MakeEfficiencyTake();
  ASSERT_TRUE(take.take.Write(Path("vowel")));
  DataExperiment keys;
  keys.SetString("CURSORPRESSURE", "1200");
  keys.SetString("CURSORINTDURATION", "500");
  keys.SetString("CURSOROAF", "1500");
  keys.SetString("CURSOROAFDURATION", "400");
  ASSERT_EQ(keys.Save(Path("vowel.kob").c_str()), 1);
  ASSERT_TRUE(Start({Path("vowel.kob")}));
  KalimoEngineEffigra* engine = Engine();
  ASSERT_NE(engine->GetPeakCursor(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetPeakCursor()->GetX(), 1200);
  EXPECT_EQ(engine->GetIntensityZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetMarkerTimes().intensityWidth, 0);
  ASSERT_NE(engine->GetAirflowZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetAirflowZone()->GetWidth(), 400);
}
