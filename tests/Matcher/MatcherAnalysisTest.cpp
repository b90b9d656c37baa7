// The vowel feedback's numerics without windows: the formant picking on envelopes of known
// peaks, the plotted span of a frame and its loudness, the first difference of clipped input,
// and the silence calibration on a clock of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "DebugAssert.h"
#include "MatcherAnalysis.h"

namespace {

constexpr int kBins = 257;

// An envelope of Gaussian bumps on a falling floor: a peak at each given bin.
std::vector<float> Bumps(const std::vector<int>& peaks, int bins = kBins) {
  std::vector<float> e(static_cast<std::size_t>(bins));
  for (int i = 0; i < bins; ++i) {
    double v = 1.0 - 0.001 * i;
    for (int p : peaks) v += 10 * std::exp(-0.5 * std::pow((i - p) / 3.0, 2));
    e[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
  return e;
}

TEST(MatcherPickFormants, FirstTwoPeaksAtTheRecordersRate) {
  const struct {
    const char* name;
    std::vector<float> envelope;
    float rate;
    BOOL found;
    float f1, f2;
  } cases[] = {
      {"peaks at bins 20 and 50, board", Bumps({20, 50}), 25000, 1, 972.76f, 2431.91f},
      {"peaks at bins 20 and 50, sound card", Bumps({20, 50}), 22050, 1, 857.98f, 2144.94f},
      {"three peaks: the first two", Bumps({20, 50, 90}), 25000, 1, 972.76f, 2431.91f},
      {"a single peak", Bumps({20}), 25000, 0, -1, -1},
      {"no peak", Bumps({}), 25000, 0, -1, -1},
      // Twelve peaks: more than are kept; the first two still lead.
      {"twelve peaks", Bumps({10, 30, 50, 70, 90, 110, 130, 150, 170, 190, 210, 230}), 25000, 1,
       12500.f * 10 / kBins, 12500.f * 30 / kBins},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float f1 = -1, f2 = -1;
    EXPECT_EQ(MatcherAnalysis::PickFormants(c.rate, kBins, c.envelope.data(), &f1, &f2), c.found);
    EXPECT_NEAR(f1, c.f1, 0.01);
    EXPECT_NEAR(f2, c.f2, 0.01);
  }
}

TEST(MatcherPickFormants, AFlatTopPeaksAtItsLastBinAndTheBinAfterAChangeIsSkipped) {
  // Rising to bin 10, flat to bin 12, falling: a slope of 0 counts as rising, so the peak is at 12.
  std::vector<float> plateau(kBins, 0);
  for (int i = 0; i < kBins; ++i) {
    const float v = i <= 10 ? static_cast<float>(i) : i <= 12 ? 10.f : 10.f - 0.5f * static_cast<float>(i - 12);
    plateau[static_cast<std::size_t>(i)] = v;
  }
  for (int i = 30; i < 40; ++i) plateau[static_cast<std::size_t>(i)] = plateau[29] + static_cast<float>(i - 29);
  for (int i = 40; i < kBins; ++i) plateau[static_cast<std::size_t>(i)] = plateau[39] - static_cast<float>(i - 39);
  float f1 = 0, f2 = 0;
  ASSERT_EQ(MatcherAnalysis::PickFormants(25000, kBins, plateau.data(), &f1, &f2), 1);
  EXPECT_NEAR(f1, 12500.f * 12 / kBins, 0.01);
  EXPECT_NEAR(f2, 12500.f * 39 / kBins, 0.01);

  // Falling, a one-bin rise at bin 21 (a valley at 20, a peak at 21 right after it), falling
  // again: the peak follows a change at once and is skipped; the peaks at 60 and 100 are found.
  std::vector<float> e = Bumps({60, 100});
  for (int i = 0; i < 40; ++i) e[static_cast<std::size_t>(i)] = 50.f - static_cast<float>(i);
  e[21] = e[20] + 0.5f;
  ASSERT_EQ(MatcherAnalysis::PickFormants(25000, kBins, e.data(), &f1, &f2), 1);
  EXPECT_NEAR(f1, 12500.f * 60 / kBins, 0.01);
  EXPECT_NEAR(f2, 12500.f * 100 / kBins, 0.01);
}

TEST(MatcherPickFormants, BinCountsOutsideItsRangeFindNothingWithoutAssertion) {
  const int failures = torvi::AssertionFailureCount();
  const std::vector<float> big = Bumps({20, 50}, 2048);
  for (int bins : {2048, 4096, 2, 0, -5}) {
    float f1 = -1, f2 = -1;
    EXPECT_EQ(MatcherAnalysis::PickFormants(25000, bins, big.data(), &f1, &f2), 0) << bins;
    EXPECT_EQ(f1, -1);
    EXPECT_EQ(f2, -1);
  }
  float f1 = -1, f2 = -1;
  EXPECT_EQ(MatcherAnalysis::PickFormants(25000, 2047, Bumps({20, 50}, 2047).data(), &f1, &f2), 1);
  EXPECT_EQ(MatcherAnalysis::PickFormants(25000, kBins, nullptr, &f1, &f2), 0);
  EXPECT_EQ(torvi::AssertionFailureCount(), failures);
}

// A sine of `hz` at `rate`, with a little deterministic dither.
std::vector<short> Sine(double hz, unsigned rate, double amplitude, int count = 1024) {
  std::vector<short> s(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    s[static_cast<std::size_t>(i)] =
        static_cast<short>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate) + ((i * 7919) % 7) - 3));
  return s;
}

TEST(MatcherAnalyseFrame, PlotsUpToTheVisibleMaximumAndCountsTheNextBinForLoudness) {
  // A tone at the frequency of bin 103 (5010 Hz at 25000 Hz): the loudest envelope bin is not drawn.
  const std::vector<short> tone = Sine(12500.0 * 103 / kBins, 25000, 8000);
  MatcherAnalysis::Frame frame;
  ASSERT_TRUE(MatcherAnalysis::AnalyseFrame(tone.data(), static_cast<int>(tone.size()), 25000, 5000, &frame));
  ASSERT_EQ(frame.envelope.size(), static_cast<std::size_t>(kBins));
  ASSERT_EQ(frame.frequencies.size(), 103u) << "bins 0 to 102";
  EXPECT_NEAR(frame.frequencies.back(), 4961.09, 0.01);
  ASSERT_EQ(frame.envelopeDb.size(), 103u);
  ASSERT_EQ(frame.spectrumDb.size(), 103u);
  float plottedMax = -1000;
  for (float level : frame.envelopeDb) {
    EXPECT_GE(level, MatcherAnalysis::kFloorDb);
    plottedMax = std::max(plottedMax, level);
  }
  for (float level : frame.spectrumDb) EXPECT_GE(level, MatcherAnalysis::kFloorDb);
  EXPECT_GT(frame.maximumDb, plottedMax + 1) << "bin 103 holds the tone";
  EXPECT_FLOAT_EQ(frame.maximumDb, MatcherAnalysis::EnvelopeLevelDb(frame.envelope[103]));

  // The same samples read at the sound card's rate: the scale holds bins up to 116 (4976 Hz) and
  // the tone lies at 22050 / 25000 of its frequency, where the envelope peaks.
  ASSERT_TRUE(MatcherAnalysis::AnalyseFrame(tone.data(), static_cast<int>(tone.size()), 22050, 5000, &frame));
  EXPECT_EQ(frame.frequencies.size(), 117u);
  std::size_t loudest = 0;
  for (std::size_t i = 1; i < frame.envelope.size(); ++i)
    if (frame.envelope[i] > frame.envelope[loudest]) loudest = i;
  EXPECT_NEAR(11025.0 * static_cast<double>(loudest) / kBins, 12500.0 * 103 / kBins * 22050 / 25000, 11025.0 / kBins);
}

TEST(MatcherAnalyseFrame, RefusesShortSpansAndDrawsDigitalSilenceAtZero) {
  const std::vector<short> tone = Sine(1000, 25000, 8000);
  MatcherAnalysis::Frame frame;
  EXPECT_FALSE(MatcherAnalysis::AnalyseFrame(tone.data(), 512, 25000, 5000, &frame));
  EXPECT_FALSE(MatcherAnalysis::AnalyseFrame(nullptr, 1024, 25000, 5000, &frame));
  EXPECT_FALSE(MatcherAnalysis::AnalyseFrame(tone.data(), 1024, 0, 5000, &frame));
  EXPECT_TRUE(MatcherAnalysis::AnalyseFrame(tone.data(), 513, 25000, 5000, &frame));
  // Digital silence: every bin is exactly 0 and drawn at 0 dB, which is then the frame's loudness.
  const std::vector<short> zeros(600, 0);
  ASSERT_TRUE(MatcherAnalysis::AnalyseFrame(zeros.data(), 600, 25000, 5000, &frame));
  for (float level : frame.envelopeDb) EXPECT_EQ(level, 0);
  EXPECT_EQ(frame.maximumDb, 0);
  EXPECT_EQ(MatcherAnalysis::EnvelopeLevelDb(0), 0);
  EXPECT_EQ(MatcherAnalysis::SpectrumLevelDb(0), 0);
  EXPECT_EQ(MatcherAnalysis::EnvelopeLevelDb(1), MatcherAnalysis::kFloorDb);
  EXPECT_NEAR(MatcherAnalysis::EnvelopeLevelDb(1000), 40, 1e-4);
  EXPECT_NEAR(MatcherAnalysis::SpectrumLevelDb(1000), 60, 1e-4);
}

TEST(MatcherAnalyseFrame, AFullScaleSquareWaveKeepsTheSignOfEveryEdge) {
  std::vector<short> square(600);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 25) % 2 == 0 ? 32767 : -32768;
  std::vector<short> d;
  ASSERT_TRUE(MatcherAnalysis::FirstDifference(square.data(), static_cast<int>(square.size()), &d));
  ASSERT_EQ(d.size(), 512u);
  int edges = 0;
  for (std::size_t i = 1; i < 513; ++i) {
    const int step = square[i] - square[i - 1];
    if (step == 0) {
      EXPECT_EQ(d[i - 1], 0);
      continue;
    }
    ++edges;
    EXPECT_EQ(d[i - 1], step > 0 ? 32767 : -32768) << i;
  }
  EXPECT_EQ(edges, 20);
  // Within 16 bits the difference is the plain one.
  EXPECT_EQ(MatcherAnalysis::Difference(20000, -12767), 32767);
  EXPECT_EQ(MatcherAnalysis::Difference(-20000, 12767), -32767);
  EXPECT_EQ(MatcherAnalysis::Difference(100, 250), -150);
}

TEST(MatcherCalibration, CountsDownThenSetsTheFloorFromTheLastSecondPlusTenDecibels) {
  MatcherCalibration c;
  c.Request();
  EXPECT_TRUE(c.IsRequested());
  EXPECT_EQ(c.Update(5000, 0), MatcherCalibration::Outcome::kIdle) << "nothing before the first block";
  const std::uint32_t t0 = 0xFFFFFF00u;  // the count goes across the clock's wrap
  c.BeginIfRequested(t0);
  EXPECT_TRUE(c.IsRunning());
  const struct {
    std::uint32_t at;
    float level;
    int seconds;
  } steps[] = {{0, 70, 3}, {999, 65, 3}, {1000, 60, 2}, {2000, 55, 1}, {2001, 12, 1}, {2500, 17.5f, 1}, {2999, 9, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    EXPECT_EQ(c.Update(t0 + s.at, s.level), MatcherCalibration::Outcome::kCalibrating);
    EXPECT_EQ(c.SecondsLeft(), s.seconds);
  }
  EXPECT_EQ(c.GetFloorDb(), 17.5f) << "only the levels after 2 s count";
  EXPECT_EQ(c.Update(t0 + 3000, 3), MatcherCalibration::Outcome::kCalibrating);
  EXPECT_EQ(c.Update(t0 + 3001, 4), MatcherCalibration::Outcome::kFinished);
  EXPECT_FLOAT_EQ(c.GetFloorDb(), 27.5f);
  EXPECT_FALSE(c.IsActive());
  EXPECT_EQ(c.Update(t0 + 4000, 80), MatcherCalibration::Outcome::kIdle);
  EXPECT_FLOAT_EQ(c.GetFloorDb(), 27.5f);

  // A quiet room: the floor is the initial -20 dB plus 10.
  c.Request();
  c.BeginIfRequested(100);
  EXPECT_EQ(c.Update(2200, -30), MatcherCalibration::Outcome::kCalibrating);
  EXPECT_EQ(c.Update(3200, -30), MatcherCalibration::Outcome::kFinished);
  EXPECT_FLOAT_EQ(c.GetFloorDb(), -10);
}

}  // namespace
