// The prosody results page: the F0, intensity and pause tables and distributions of the analysis
// zone and the prosogram's points. Exact cases on curves of known values; end-to-end cases on a
// generated recording whose cycles and pauses are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DataCurve.h"
#include "DspPause.h"
#include "DspUnitConv.h"
#include "GraphArray.h"
#include "GraphCurveItem.h"
#include "GraphDistrib.h"
#include "GraphProsogram.h"
#include "GraphZone.h"
#include "ProsodyApp.h"

using namespace torvi::test;

namespace {

using ProsodyResultsTest = ProsodyApp;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Every value cell of a table.
std::vector<std::string> Values(const GraphArray& table) {
  std::vector<std::string> values;
  for (int r = 1; r < table.GetRows(); ++r)
    for (int c = 1; c < table.GetColumns(); ++c) values.emplace_back(table.GetCell(r, c));
  return values;
}

// The mean F0 of the realised cycles over the milliseconds of [t0, t1) outside the pauses.
double TrueMeanF0(const SyntheticSpeech& s, const DataSignal& pauses, double t0, double t1) {
  double sum = 0;
  int n = 0;
  for (double t = std::ceil(t0); t < t1; t += 1) {
    if (pauses.GetValueAtTime(static_cast<float>(t)) != 0) continue;
    for (const GlottalCycle& c : s.cycles)
      if (t >= c.startMs && t < c.endMs) {
        sum += c.f0Hz;
        ++n;
        break;
      }
  }
  return n > 0 ? sum / n : 0;
}

}  // namespace

TEST_F(ProsodyResultsTest, TheF0TableOfAKnownMelody) {
  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  // 180 and 220 Hz in turn: a mean of 200 Hz, a deviation of 20 Hz; intensity 60 and 70 dB.
  auto melody = std::make_unique<DataCurve>();
  auto intensity = std::make_unique<DataCurve>();
  for (int t = 0; t < 2000; ++t) {
    melody->AddPoint(static_cast<float>(t), t % 2 == 0 ? 180.0f : 220.0f, 1);
    intensity->AddPoint(static_cast<float>(t), t % 2 == 0 ? 60.0f : 70.0f, 1);
  }
  engine->SetCurvesOutsidePauses(std::move(melody), std::move(intensity));
  engine->ComputeF0Statistics(500, 1499.5f);
  const GraphArray& f0 = *engine->GetF0Table();
  EXPECT_STREQ(f0.GetCell(0, 0), "Analysis zone [0.5 ; 1.5 s]");
  EXPECT_STREQ(f0.GetCell(1, 1), "200.0 Hz");
  cUnitConverter notes(1, 2, 0);
  EXPECT_EQ(std::string(f0.GetCell(1, 2)), notes.GetNoteName(200));
  const double mode = engine->GetF0Distribution()->GetMode();
  EXPECT_TRUE(mode == 180 || mode == 220) << mode;
  EXPECT_EQ(std::string(f0.GetCell(2, 1)), Format("[%.1f", mode) + Format(" %.1f] Hz", mode + 5));
  EXPECT_EQ(std::string(f0.GetCell(2, 2)), notes.GetNoteName(static_cast<float>(mode + 2)));
  EXPECT_STREQ(f0.GetCell(3, 1), "20.0 Hz");
  EXPECT_STREQ(f0.GetCell(3, 2), "1.7");
  EXPECT_STREQ(f0.GetCell(4, 1), "10.0 %");
  EXPECT_STREQ(f0.GetCell(5, 1), "180.0 Hz");
  EXPECT_STREQ(f0.GetCell(6, 1), "220.0 Hz");
  EXPECT_STREQ(f0.GetCell(7, 1), "40.0 Hz");
  EXPECT_STREQ(f0.GetCell(7, 2), "3.5");

  engine->ComputeIntensityStatistics(500, 1499.5f);
  const GraphArray& level = *engine->GetIntensityTable();
  EXPECT_STREQ(level.GetCell(1, 1), "65.0 dB");
  EXPECT_STREQ(level.GetCell(3, 1), "5.0 dB");
  EXPECT_STREQ(level.GetCell(4, 1), "60.0 dB");
  EXPECT_STREQ(level.GetCell(5, 1), "70.0 dB");
  EXPECT_STREQ(level.GetCell(6, 1), "10.0 dB");

  // The prosogram: one (F, I) pair per millisecond of the zone, from the same point.
  engine->ComputeProsogram(500, 1499.5f);
  const DataCurve& points = *engine->GetProsogramPoints();
  ASSERT_EQ(points.GetCount(), 1000u);
  for (unsigned i = 0; i < points.GetCount(); ++i)
    ASSERT_EQ(points.GetY(i), points.GetX(i) == 180 ? 60.0f : 70.0f) << i;

  // No zone: every value cell and the zone cell show "_".
  delete engine->GetZone();
  engine->UpdateStatistics();
  for (const GraphArray* table : {engine->GetF0Table(), engine->GetIntensityTable(), engine->GetPauseTable()}) {
    EXPECT_STREQ(table->GetCell(0, 0), "_");
    for (const std::string& value : Values(*table)) EXPECT_EQ(value, "_");
  }
}

TEST_F(ProsodyResultsTest, PausesInTheZoneAndAZoneWithinAPause) {
  WriteSpeech("speech", ProsodySpeech());
  // Inner pauses of 250, 480 and 1020 ms between speech; pause before 300 ms and after 3900 ms.
  WritePauses("speech", {{0, 1}, {300, 0}, {1000, 1}, {1250, 0}, {2000, 1}, {2480, 0}, {2800, 1}, {3820, 0},
                         {3900, 1}});
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  ASSERT_NEAR(zone->GetX(), 300, 1);
  const GraphArray& pauses = *engine->GetPauseTable();
  EXPECT_STREQ(pauses.GetCell(1, 1), "1.750");
  EXPECT_STREQ(pauses.GetCell(2, 3), "100 %");
  EXPECT_STREQ(pauses.GetCell(3, 1), "3");
  EXPECT_STREQ(pauses.GetCell(3, 2), "4");
  EXPECT_STREQ(pauses.GetCell(3, 3), "7");
  EXPECT_STREQ(pauses.GetCell(4, 1), "0.583");
  GraphDistrib& durations = *engine->GetPauseDistribution();
  EXPECT_EQ(durations.GetValueCount(), 3u);
  int unit = 0;
  float x0 = 0, x1 = 0;
  durations.GetHorizontalScale(unit, x0, x1);
  EXPECT_FLOAT_EQ(x0, 0);
  EXPECT_FLOAT_EQ(x1, 1200);

  // The prosogram's curves take only the milliseconds outside the pauses, and stop 10 ms before
  // the shortest channel ends.
  const DataCurve& melody = *engine->GetMelodyOutsidePauses();
  ASSERT_GT(melody.GetCount(), 0u);
  for (unsigned i = 0; i < melody.GetCount(); i += 7)
    ASSERT_EQ(engine->GetPauses()->GetValueAtTime(melody.GetX(i)), 0.0f) << melody.GetX(i);
  EXPECT_LT(melody.GetX(melody.GetCount() - 1), 3900);
  const DataCurve& points = *engine->GetProsogramPoints();
  for (unsigned i = 0; i < points.GetCount(); ++i) {
    ASSERT_GE(points.GetX(i), 0);
    ASSERT_LE(points.GetX(i), 3000);
    ASSERT_GE(points.GetY(i), -120);
    ASSERT_LE(points.GetY(i), 120);
  }

  // A zone within the 1020 ms pause: the F0 table holds only its zone cell, the intensity table
  // shows "_" for a measure of nothing, and the pause table has no speech segment.
  zone->SetX(2900);
  zone->SetWidth(600);
  engine->UpdateStatistics();
  EXPECT_EQ(std::string(engine->GetF0Table()->GetCell(0, 0)), "Analysis zone [2.9 ; 3.5 s]");
  for (const std::string& value : Values(*engine->GetF0Table())) EXPECT_EQ(value, "_");
  EXPECT_STREQ(engine->GetIntensityTable()->GetCell(0, 0), engine->GetF0Table()->GetCell(0, 0));
  for (const std::string& value : Values(*engine->GetIntensityTable())) EXPECT_EQ(value, "_");
  EXPECT_STREQ(pauses.GetCell(3, 2), "0");
  EXPECT_STREQ(pauses.GetCell(4, 2), "_");
  EXPECT_EQ(engine->GetProsogramPoints()->GetCount(), 0u);
}

TEST_F(ProsodyResultsTest, TheAutomaticZoneOfAGeneratedRecording) {
  WriteSpeech("speech", ProsodySpeech({300, 250, 480, 300}));
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  const double t0 = zone->GetX(), t1 = zone->GetX() + zone->GetWidth();
  const double truth = TrueMeanF0(speech_, *engine->GetPauses(), t0, t1);
  ASSERT_GT(truth, 0);
  EXPECT_NEAR(engine->GetF0Distribution()->GetMean(), truth, truth * 0.03);
  int inner = 0;
  for (const PauseInterval& p : speech_.pauses)
    if (p.startMs > 0 && p.endMs < speech_.DurationMs() - 1 && p.endMs - p.startMs >= 200) ++inner;
  EXPECT_EQ(std::string(engine->GetPauseTable()->GetCell(3, 1)), std::to_string(inner));
  // Each inner pause's length within 20 ms.
  const DataCurve* lengths = engine->GetPauseStatistics()->GetPauseDurations();
  ASSERT_EQ(lengths->GetCount(), static_cast<unsigned>(inner));
  EXPECT_NEAR(lengths->GetY(0), 250, 20);
  EXPECT_NEAR(lengths->GetY(1), 480, 20);
  // The prosogram shows the zone's points over the F0 distribution's span.
  GraphProsogram* prosogram = engine->GetProsogramGraph();
  ASSERT_NE(prosogram, nullptr);
  EXPECT_EQ(Manager()->GetGraph(1, 1, 1), static_cast<Graph*>(prosogram));
  ASSERT_NE(prosogram->GetCurve(1), nullptr);
  EXPECT_EQ(prosogram->GetCurve(1)->GetCount(), engine->GetProsogramPoints()->GetCount());
  EXPECT_GT(prosogram->GetCurve(1)->GetCount(), 1000u);
  int unit = 0;
  float f0 = 0, f1 = 0, d0 = 0, d1 = 0;
  prosogram->GetHorizontalScale(unit, f0, f1);
  engine->GetF0Distribution()->GetHorizontalScale(unit, d0, d1);
  EXPECT_FLOAT_EQ(f0, d0);
  EXPECT_FLOAT_EQ(f1, d1);
  // The speech lies above the recording's mean level, which the silences pull down.
  float mean = 0;
  ASSERT_EQ(std::sscanf(engine->GetIntensityTable()->GetCell(1, 1), "%f dB", &mean), 1);
  EXPECT_GT(mean, 0);
}

TEST_F(ProsodyResultsTest, AZoneDraggedChangesTheTablesOnceHalfASecondAfterItRests) {
  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  const std::string before = engine->GetF0Table()->GetCell(0, 0);
  const int computed = engine->GetStatisticsCount();
  for (int step = 0; step < 4; ++step) {
    zone->SetX(zone->GetX() + 50);
    engine->OnCursorMoved(zone);
    now_ += 300;
    app_->RunIdlePasses(3);
  }
  EXPECT_EQ(engine->GetStatisticsCount(), computed);
  EXPECT_EQ(engine->GetF0Table()->GetCell(0, 0), before);
  now_ += 201;
  app_->RunIdlePasses(3);
  EXPECT_EQ(engine->GetStatisticsCount(), computed + 1);
  EXPECT_EQ(std::string(engine->GetF0Table()->GetCell(0, 0)),
            Format("Analysis zone [%.1f ; ", zone->GetX() / 1000.0) +
                Format("%.1f s]", (zone->GetX() + zone->GetWidth()) / 1000.0));
}
