// The refinement's contract: boundaries in, the same boundaries refined and how far each may
// still be off out; the estimate is the one the detector keeps beside its records and the one
// read again for records kept without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DspCycleRefine.h"
#include "DspPitch.h"
#include "PulseTrainVoice.h"
#include "SyntheticVoice.h"

namespace {

namespace voices = torvi::test;
using voices::Vowel;

double RootMeanSquare(const std::vector<double>& values) {
  double sum = 0;
  for (const double v : values) sum += v * v;
  return values.empty() ? 0 : std::sqrt(sum / static_cast<double>(values.size()));
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace

// Boundaries placed at the voice's closure instants, each displaced by a known amount (up to a
// fifth of a millisecond), come back to the closures less one offset common to the run (where in
// the cycle the marking times it), and each comes with its uncertainty: never far below the error
// it is left with, and larger as the noise grows. A voice without noise is marked to a small part
// of a sample; at 10 dB its boundaries err by more than a tenth of a sample.
TEST(CycleUncertainty, RefinedBoundariesComeWithTheirOwnError) {
  struct Case {
    voices::VoiceSettings voice;
    double f0, hnr;
    voices::NoiseColour colour;
  };
  const Case cases[] = {{voices::MaleVoice(Vowel::A), 110, 200, voices::NoiseColour::White},
                        {voices::MaleVoice(Vowel::A), 110, 20, voices::NoiseColour::White},
                        {voices::MaleVoice(Vowel::A), 110, 10, voices::NoiseColour::Breath},
                        {voices::FemaleVoice(Vowel::E), 220, 200, voices::NoiseColour::White},
                        {voices::FemaleVoice(Vowel::E), 220, 20, voices::NoiseColour::Breath},
                        {voices::FemaleVoice(Vowel::E), 220, 10, voices::NoiseColour::White}};
  const double displacementMs[] = {0.2, -0.12, 0.05, -0.2, 0.15, -0.05, 0.1};
  double cleanUncertainty = 0;
  for (const Case& c : cases) {
    voices::VoiceSettings s = c.voice;
    s.f0Hz = s.f0EndHz = c.f0;
    s.jitterPercent = 0.5;
    s.hnrDb = c.hnr;
    s.noiseColour = c.colour;
    s.seed = 4100 + static_cast<std::uint32_t>(c.f0 + c.hnr);
    const voices::SyntheticVoice v = voices::MakeSyntheticVoice(s);
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, " << c.hnr << " dB");
    const double perMs = v.sampleRate / 1000.0;
    std::vector<double> b, truth;
    for (std::size_t k = 0; k < v.cycles.size(); ++k) {
      truth.push_back(v.cycles[k].startMs * perMs);
      b.push_back(truth.back() + displacementMs[k % std::size(displacementMs)] * perMs);
    }
    std::vector<double> uncertainty;
    RefineCycleBoundaries(v.speech.data(), static_cast<int>(v.speech.size()), v.sampleRate, b, uncertainty);
    ASSERT_EQ(uncertainty.size(), b.size());
    std::vector<double> offsets;
    for (std::size_t k = 0; k < b.size(); ++k) offsets.push_back(b[k] - truth[k]);
    const double common = Median(offsets);
    // The run's ends are matched against neighbours on one side only.
    std::vector<double> errors, reported;
    for (std::size_t k = 12; k + 12 < b.size(); ++k) {
      errors.push_back(offsets[k] - common);
      reported.push_back(uncertainty[k]);
    }
    const double error = RootMeanSquare(errors), told = RootMeanSquare(reported);
    EXPECT_LE(error, 2.5 * told) << "samples: error " << error << ", uncertainty " << told;
    EXPECT_LT(told, 0.25 * v.sampleRate / c.f0) << "samples, a quarter period";
    if (c.hnr > 100) {
      EXPECT_LT(error, 0.1);
      cleanUncertainty = told;
    } else {
      EXPECT_GT(told, cleanUncertainty) << "the noise adds to the uncertainty";
    }
    if (c.hnr <= 10) {
      EXPECT_GT(error, 0.1);
    }
  }
}

// A voice whose periods alternate long and short has two kinds of cycle, each unlike the other
// where the one before rings into it (most at a high F0): how the kinds differ is the voice's,
// not an error of its boundaries, which are told as certain as those of the same voice steady.
TEST(CycleUncertainty, AnAlternationIsNotCountedAsError) {
  struct Case {
    double f0, alternationPercent, snrDb;
    Vowel vowel;
    voices::Talker talker;
  };
  const Case cases[] = {{480, 2, 200, Vowel::A, voices::Talker::Woman},
                        {480, 3, 30, Vowel::A, voices::Talker::Woman},
                        {300, 3, 200, Vowel::E, voices::Talker::Woman},
                        {200, 2, 30, Vowel::O, voices::Talker::Man},
                        {440, 1, 20, Vowel::A, voices::Talker::Woman}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, " << c.alternationPercent << " %, " << c.snrDb << " dB");
    double told[2] = {};
    for (const bool alternating : {false, true}) {
      voices::PulseTrainSettings s;
      s.f0Hz = c.f0;
      s.alternationPercent = alternating ? c.alternationPercent : 0;
      s.jitterPercent = 0.3;
      s.snrDb = c.snrDb;
      s.vowel = c.vowel;
      s.talker = c.talker;
      s.seed = 5300 + static_cast<std::uint32_t>(c.f0);
      const voices::SyntheticVoice v = voices::MakePulseTrainVoice(s);
      const double perMs = v.sampleRate / 1000.0;
      std::vector<double> b, uncertainty;
      for (const auto& cycle : v.cycles) b.push_back(cycle.startMs * perMs);
      RefineCycleBoundaries(v.speech.data(), static_cast<int>(v.speech.size()), v.sampleRate, b, uncertainty);
      ASSERT_EQ(uncertainty.size(), b.size());
      // The run's ends are matched against neighbours on one side only.
      const std::vector<double> reported(uncertainty.begin() + 12, uncertainty.end() - 12);
      told[alternating] = RootMeanSquare(reported);
    }
    EXPECT_LT(told[1], 1.5 * told[0]) << "samples: alternating " << told[1] << ", steady " << told[0];
    EXPECT_GT(told[1], 0.7 * told[0]) << "samples: alternating " << told[1] << ", steady " << told[0];
  }
}

// The detector keeps the uncertainty its marking read beside its records, one entry per record,
// the same that is read again for the records alone; unvoiced records carry none.
TEST(CycleUncertainty, TheDetectorKeepsItBesideItsRecords) {
  voices::VoiceSettings s = voices::MaleVoice(Vowel::A);
  s.f0Hz = s.f0EndHz = 130;
  s.jitterPercent = 0.8;
  s.hnrDb = 20;
  s.seed = 4217;
  const voices::SyntheticVoice v = voices::MakeSyntheticVoice(s);
  cPitchDetector detector(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(), 0, 1, 30.0f, 650.0f, 1);
  detector.SetDetectionMode(4);
  detector.SetMedianSize(3);
  detector.SetGrainSize(1);
  detector.SetPitchLimits(50, 650);
  ASSERT_EQ(detector.Run(), 0);
  const int count = detector.GetResultCount();
  const PitchPeriod* records = detector.GetResults();
  const std::vector<BoundaryUncertainty>& kept = detector.GetBoundaryUncertainty();
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(count));
  const std::vector<BoundaryUncertainty> again =
      CycleBoundaryUncertainty(v.speech.data(), static_cast<int>(v.speech.size()), v.sampleRate, records, count);
  ASSERT_EQ(again.size(), kept.size());
  int voiced = 0;
  for (int i = 0; i < count; ++i) {
    if (!(records[i].f0 > 0)) {
      EXPECT_EQ(kept[i].start, 0) << i;
      continue;
    }
    ++voiced;
    EXPECT_GT(kept[i].start, 0) << i;
    EXPECT_LT(kept[i].start, (records[i].end - records[i].start) / 4 + 1e-3) << i;
    // Read at the same places, to the ms the records keep them in.
    EXPECT_NEAR(again[i].start, kept[i].start, 0.2 * kept[i].start + 1e-4) << i;
    if (i + 1 < count && records[i + 1].f0 > 0 && records[i + 1].start == records[i].end) {
      EXPECT_EQ(kept[i].end, kept[i + 1].start) << i;
    }
  }
  EXPECT_GT(voiced, 100);
}
