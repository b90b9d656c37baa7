// The pages of the voice quality profile on a generated speech-only recording: three signal
// rows, no airflow table, and the tables holding the measures in their formats.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CWnd.h"
#include "GraphArray.h"
#include "GraphSignalTicked.h"
#include "GraphTemporal.h"
#include "KalimoEngine.h"
#include "TimbrixPages.h"
#include "VoiceSignals.h"

// Measures a generated speech-only voice, builds the profile's pages from it and reads rows and
// table cells back. The derived F0 and intensity curves feed the measures, whose periods are
// analysed and cycle noise computed before results are taken. Build receives the signals and
// periods, then Show writes one set of results into the tables. The page objects live in an inner
// block, so they are destroyed before the shared time window is freed.
TEST(TimbrixPages, SpeechOnlyRecordingFillsThreeRowsAndTheTables) {
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  auto speech = torvi::test::SpeechSignal(voice);
  std::unique_ptr<DataSignal> f0(TimbrixMeasures::DeriveF0Signal(*speech, 2000, nullptr));
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
  ASSERT_TRUE(f0 && intensity);
  TimbrixMeasures measures;
  measures.SetSignals(speech.get(), f0.get(), intensity.get(), nullptr, nullptr);
  ASSERT_EQ(measures.AnalysePeriods(), 0);
  measures.ComputeCycleNoise();

  CWnd view;
  view.Create(nullptr, 800, 600, "Timbrix");
  GraphTemporal::CreateSharedTimeWindow();
  GraphTemporal::SetSharedTimeWindow(0, speech->GetDuration());
  {
    DisplayManager manager(&view, 3);
    // The engine places the signal rows, as in the program.
    KalimoEngine engine("Kalimo", 0);
    TimbrixPages pages(manager, engine);
    int count = 0;
    const PitchPeriod* periods = measures.GetPeriods(&count);
    pages.Build(speech.get(), f0.get(), intensity.get(), nullptr, periods, count);
    EXPECT_EQ(manager.GetRowCount(0), 3);
    EXPECT_STREQ(manager.GetRowLabel(0, 1), "Fundamental frequency");
    ASSERT_NE(pages.GetSpeechGraph(), nullptr);
    EXPECT_EQ(pages.GetSpeechGraph()->GetPeriodCount(), count);
    EXPECT_EQ(pages.GetAirflowTable(), nullptr);
    ASSERT_NE(pages.GetF0Table(), nullptr);
    // Row 0 holds the heading, so measure i stands in row i + 1: r.f0[0] is checked in row 1 and
    // r.intensity[3] in row 4.
    EXPECT_EQ(pages.GetF0Table()->GetRows(), kF0Rows + 1);
    EXPECT_STREQ(pages.GetF0Table()->GetCell(5, 0), "R.A.P.");

    TimbrixResults r;
    // The zone is given as start and length: 750 and 1000 make the heading [750;1750 ms].
    measures.ComputeResults(750, 1000, 1024, r);
    pages.Show(r);
    EXPECT_STREQ(pages.GetF0Table()->GetCell(0, 1), "Analysis zone [750;1750 ms]");
    EXPECT_EQ(pages.GetF0Table()->GetCell(1, 1), FormatMeasure("%.2f Hz", r.f0[0]));
    EXPECT_EQ(pages.GetIntensityTable()->GetCell(4, 1), FormatMeasure("%.3f dB", r.intensity[3]));
    EXPECT_EQ(pages.GetNoiseTable()->GetCell(1, 1), FormatMeasure("%.02f dB", r.noise[0]));
    // The comparisons above could also hold with "-" on both sides; this makes sure a real F0 was
    // compared.
    EXPECT_NE(std::string(pages.GetF0Table()->GetCell(1, 1)), "-");

    // The leading silence: every period measure reads "-".
    measures.ComputeResults(0, 100, 1024, r);
    pages.Show(r);
    for (int row = 1; row <= kF0Rows; ++row) EXPECT_STREQ(pages.GetF0Table()->GetCell(row, 1), "-");
  }
  GraphTemporal::FreeSharedTimeWindow();
}
