#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "DebugAssert.h"
#include "DspPitch.h"
#include "DspPitchJit.h"
#include "DspSigNoise.h"
#include "SyntheticVoice.h"
#include "VoiceCycleRecords.h"

namespace {

struct Cycle {
  float f0;         // Hz, 0 unvoiced
  float amplitude;  // fraction of full scale
};

// Consecutive records tiling the time axis from 0 ms: a voiced record lasts one period, an
// unvoiced one 10 ms.
std::vector<PitchPeriod> Track(const std::vector<Cycle>& cycles) {
  std::vector<PitchPeriod> records;
  float t = 0;
  for (const Cycle& c : cycles) {
    const float length = c.f0 > 0 ? 1000.0f / c.f0 : 10.0f;
    records.push_back(PitchPeriod{t, t + length, c.f0, c.amplitude, t + length / 2});
    t += length;
  }
  return records;
}

cPitchJitter Measure(const std::vector<PitchPeriod>& records) {
  return cPitchJitter(static_cast<int>(records.size()), records.data(), 0, 0, nullptr);
}

double Last(const std::vector<PitchPeriod>& records) { return records.back().end; }

TEST(PitchJitter, TimeToIndexFindsTheRecordOrTheOneBeforeAGap) {
  // Records [0,10] [10,20], a gap, then [30,40].
  const std::vector<PitchPeriod> records = {{0, 10, 100, 0.5f, 5}, {10, 20, 100, 0.5f, 15}, {30, 40, 100, 0.5f, 35}};
  const cPitchJitter jitter = Measure(records);
  const struct {
    float t;
    int index;
  } cases[] = {{0, 0}, {5, 0}, {10, 0}, {10.5f, 1}, {20, 1}, {25, 1}, {30, 2}, {40, 2}, {41, 2}, {1e9f, 2}};
  for (const auto& c : cases) EXPECT_EQ(jitter.TimeToIndex(c.t), c.index) << "t = " << c.t;

  const int before = torvi::AssertionFailureCount();
  EXPECT_EQ(jitter.TimeToIndex(-1), 0);
  EXPECT_EQ(torvi::AssertionFailureCount(), before + 1);
}

TEST(PitchJitter, MeasuresOfAlternatingPeriodsMatchHandValues) {
  // Periods of 10 and 8 ms (100 and 125 Hz), amplitudes 0.1 (-20 dB) and 1.0 (0 dB).
  const auto records = Track({{100, 0.1f}, {125, 1.0f}, {100, 0.1f}, {125, 1.0f}, {100, 0.1f}, {125, 1.0f}});
  const cPitchJitter jitter = Measure(records);
  const float t2 = Last(records);
  EXPECT_NEAR(jitter.GetMeanF0(0, t2), 112.5, 1e-9);
  EXPECT_NEAR(jitter.GetStdDevF0(0, t2), 12.5, 1e-9);
  EXPECT_NEAR(jitter.GetMeanPeriod(0, t2), 0.009, 1e-12);
  EXPECT_NEAR(jitter.GetJitterAbsolute(0, t2), 25.0, 1e-9);
  EXPECT_NEAR(jitter.GetJitterFactor(0, t2), 25.0 / 112.5 * 100, 1e-9);
  EXPECT_NEAR(jitter.GetJitterRatio(0, t2), 0.002 / 0.009 * 1000, 1e-6);
  // Every three-point mean is 28/3 or 26/3 ms against 8 or 10 ms: 4/3 ms off.
  EXPECT_NEAR(jitter.GetRAP(0, t2), (4.0 / 3.0) / 9.0, 1e-6);
  EXPECT_NEAR(jitter.GetShimmerAbsolute(0, t2), 20.0, 1e-5);
  // Mean |20 log10 A| is 10 dB.
  EXPECT_NEAR(jitter.GetShimmerFactor(0, t2), 200.0, 1e-4);
}

TEST(PitchJitter, PairsSpanUnvoicedGapsAndTheSpanIncludesItsLastRecord) {
  const auto records = Track({{100, 0.5f}, {0, 0}, {0, 0}, {110, 0.25f}});
  const cPitchJitter jitter = Measure(records);
  EXPECT_NEAR(jitter.GetJitterAbsolute(0, Last(records)), 10.0, 1e-5);
  EXPECT_NEAR(jitter.GetShimmerAbsolute(0, Last(records)), 20 * std::log10(2.0), 1e-5);
  EXPECT_NEAR(jitter.GetMeanF0(0, Last(records)), 105.0, 1e-5);
  // A span ending inside the gap holds a single voiced record: no pair.
  EXPECT_EQ(jitter.GetJitterAbsolute(0, records[2].start + 1), DBL_MAX);
}

TEST(PitchJitter, EveryMeasureIsUndefinedOverASpanInsideOneRecord) {
  const auto records = Track(std::vector<Cycle>(30, {100, 0.5f}));
  const cPitchJitter jitter = Measure(records);
  const float t1 = records[3].start + 1;
  const float t2 = records[3].start + 2;
  for (double value : {jitter.GetJitterAbsolute(t1, t2), jitter.GetJitterFactor(t1, t2), jitter.GetJitterRatio(t1, t2),
                       jitter.GetRAP(t1, t2), jitter.GetShimmerAbsolute(t1, t2), jitter.GetShimmerFactor(t1, t2),
                       jitter.GetAPQ(t1, t2), jitter.GetMeanF0(t1, t2), jitter.GetStdDevF0(t1, t2),
                       jitter.GetMeanPeriod(t1, t2)}) {
    EXPECT_EQ(value, DBL_MAX);
  }
  // Reversed bounds likewise.
  EXPECT_EQ(jitter.GetMeanF0(records[10].start, records[2].start), DBL_MAX);
}

TEST(PitchJitter, RapNeedsSixRecordsAndCountsAnUnvoicedNeighbourAsZero) {
  const auto steady = Track(std::vector<Cycle>(6, {100, 0.5f}));
  const cPitchJitter jitter = Measure(steady);
  EXPECT_NEAR(jitter.GetRAPOfRecords(0, 5), 0.0, 1e-12);
  EXPECT_EQ(jitter.GetRAPOfRecords(0, 4), DBL_MAX);
  EXPECT_EQ(jitter.GetRAPOfRecords(1, 5), DBL_MAX);

  // 10 ms periods with record 3 unvoiced: records 2 and 4 see (10 + 10 + 0) / 3 against 10.
  const auto gapped = Track({{100, 0.5f}, {100, 0.5f}, {100, 0.5f}, {0, 0}, {100, 0.5f}, {100, 0.5f}, {100, 0.5f}});
  const cPitchJitter withGap = Measure(gapped);
  EXPECT_NEAR(withGap.GetRAPOfRecords(0, 6), (0 + 10.0 / 3 + 10.0 / 3 + 0) / 4 / 10.0, 1e-6);
}

TEST(PitchJitter, ApqUsesTenRecordWindowsAndDividesByTermsLessTen) {
  auto alternating = [](int count) {
    std::vector<Cycle> cycles;
    for (int i = 0; i < count; ++i) cycles.push_back({100, i % 2 ? 0.6f : 0.4f});
    return Track(cycles);
  };
  // Every window of 10 records holds five of each amplitude: mean 0.5, each term 0.1.
  const auto r22 = alternating(22);  // p = 5 ... 16: 12 terms, divisor 2
  EXPECT_NEAR(Measure(r22).GetAPQOfRecords(0, 21), 12 * 0.1 / 2 / 0.5, 1e-5);
  const auto r25 = alternating(25);  // p = 5 ... 19: 15 terms, divisor 5; mean amplitude 12.4 / 25
  EXPECT_NEAR(Measure(r25).GetAPQOfRecords(0, 24), 15 * 0.1 / 5 / (12.4 / 25), 1e-5);
  const auto r20 = alternating(20);  // 10 terms
  EXPECT_EQ(Measure(r20).GetAPQOfRecords(0, 19), DBL_MAX);
  EXPECT_EQ(Measure(r22).GetAPQOfRecords(0, 12), DBL_MAX);  // b - a must exceed 12

  const auto level = Track(std::vector<Cycle>(25, {100, 0.5f}));
  EXPECT_NEAR(Measure(level).GetAPQ(0, Last(level)), 0.0, 1e-12);
}

TEST(PitchJitter, RecordsWithoutAmplitudeTakeNoPartInTheShimmerMeasures) {
  // The pair (0.5, 0.25) counts; the pairs touching the zero amplitude are skipped.
  const auto records = Track({{100, 0.5f}, {100, 0.25f}, {100, 0}, {100, 0.5f}});
  const cPitchJitter jitter = Measure(records);
  EXPECT_NEAR(jitter.GetShimmerAbsolute(0, Last(records)), 20 * std::log10(2.0), 1e-5);
  const double level = (std::fabs(20 * std::log10(0.5)) * 2 + std::fabs(20 * std::log10(0.25))) / 3;
  EXPECT_NEAR(jitter.GetShimmerFactor(0, Last(records)), 20 * std::log10(2.0) / level * 100, 1e-4);

  // Frame records carry no amplitude at all: undefined, never infinite or NaN.
  const auto frames = Track(std::vector<Cycle>(30, {100, 0}));
  const cPitchJitter noAmplitude = Measure(frames);
  EXPECT_EQ(noAmplitude.GetShimmerAbsolute(0, Last(frames)), DBL_MAX);
  EXPECT_EQ(noAmplitude.GetShimmerFactor(0, Last(frames)), DBL_MAX);
  EXPECT_EQ(noAmplitude.GetAPQ(0, Last(frames)), DBL_MAX);
  EXPECT_NEAR(noAmplitude.GetJitterAbsolute(0, Last(frames)), 0.0, 1e-12);

  // Full-scale peaks everywhere: no level to relate the shimmer to.
  const auto fullScale = Track(std::vector<Cycle>(8, {100, 1.0f}));
  EXPECT_EQ(Measure(fullScale).GetShimmerFactor(0, Last(fullScale)), DBL_MAX);
}

TEST(PitchJitter, EndAndFailureRecordsAreNotPeriods) {
  // An unvoiced run closed by the detector's end record {d, d, 1.0}.
  std::vector<PitchPeriod> unvoiced = Track({{0, 0}, {0, 0}, {0, 0}});
  const float d = unvoiced.back().end;
  unvoiced.push_back({d, d, 1.0f, 0, 0});
  const cPitchJitter jitter = Measure(unvoiced);
  EXPECT_EQ(jitter.GetMeanF0(0, d), DBL_MAX);
  EXPECT_EQ(jitter.GetMeanPeriod(0, d), DBL_MAX);
  EXPECT_EQ(jitter.GetStdDevF0(0, d), DBL_MAX);

  // Voiced records followed by a failure pair (zeros, then {d, d, -1}).
  std::vector<PitchPeriod> failed = Track({{100, 0.5f}, {125, 0.5f}});
  const float e = failed.back().end;
  failed.push_back({0, 0, 0, 0, 0});
  failed.push_back({e, e, -1.0f, 0, 0});
  const cPitchJitter afterFailure = Measure(failed);
  EXPECT_NEAR(afterFailure.GetJitterAbsoluteOfRecords(0, 3), 25.0, 1e-9);
  EXPECT_NEAR(afterFailure.GetMeanF0OfRecords(0, 3), 112.5, 1e-9);
}

TEST(PitchJitter, EmptyTableGivesUndefinedMeasures) {
  const int before = torvi::AssertionFailureCount();
  const cPitchJitter jitter(0, nullptr, 0, 0, nullptr);
  EXPECT_GT(torvi::AssertionFailureCount(), before);
  EXPECT_EQ(jitter.TimeToIndex(10), -1);
  EXPECT_EQ(jitter.GetJitterFactor(0, 100), DBL_MAX);
  EXPECT_EQ(jitter.GetAPQ(0, 100), DBL_MAX);
  EXPECT_EQ(jitter.IsAllVoiced(0, 0), 0);
}

TEST(PitchJitter, IsAllVoicedLooksAtEveryRecordOfTheRange) {
  const auto records = Track({{100, 0.5f}, {100, 0.5f}, {0, 0}, {100, 0.5f}});
  const cPitchJitter jitter = Measure(records);
  EXPECT_EQ(jitter.IsAllVoiced(0, 1), 1);
  EXPECT_EQ(jitter.IsAllVoiced(1, 3), 0);
  EXPECT_EQ(jitter.IsAllVoiced(3, 3), 1);
}

// Records of cycles whose periods (ms) are true, marked with boundaries that each err by
// boundaryMs (Gaussian): what a marking in noise reads. With opposition a, each error takes a of
// the one before it (a < 0: neighbours' errors partly oppose each other).
std::vector<PitchPeriod> MarkedWithErrors(const std::vector<double>& periods, double boundaryMs, double opposition,
                                          unsigned seed) {
  torvi::test::SeededNoise noise(seed);
  std::vector<double> boundaries{100};
  for (const double p : periods) boundaries.push_back(boundaries.back() + p);
  double previous = noise.Gaussian();
  for (double& b : boundaries) {
    const double e = noise.Gaussian();
    b += boundaryMs * (e + opposition * previous) / std::sqrt(1 + opposition * opposition);
    previous = e;
  }
  std::vector<PitchPeriod> records;
  for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
    const auto start = static_cast<float>(boundaries[i]), end = static_cast<float>(boundaries[i + 1]);
    records.push_back(PitchPeriod{start, end, 1000 / (end - start), 0.5f, start});
  }
  return records;
}

// Periods of 5 ms changing by `jitter` % from cycle to cycle (independently), with `alternation` %
// more on every other cycle (a voice with a subharmonic) and a vibrato of `vibrato` % at 5.5 Hz,
// `count` of them.
std::vector<double> Periods(double jitter, double alternation, int count, unsigned seed, double vibrato = 0) {
  torvi::test::SeededNoise noise(seed);
  const double sigma = jitter / 100 * std::sqrt(std::numbers::pi) / 2;
  std::vector<double> periods;
  double t = 0;
  for (int i = 0; i < count; ++i) {
    const double course = vibrato / 100 * std::sin(2 * std::numbers::pi * 5.5 * t / 1000);
    periods.push_back(5 * (1 + course + sigma * noise.Gaussian() + (i % 2 ? 1 : -1) * alternation / 200));
    t += periods.back();
  }
  return periods;
}

double JitterFactorOf(const std::vector<PitchPeriod>& records) {
  return Measure(records).GetJitterFactor(records.front().start, records.back().end);
}

}  // namespace

// The periods a marking reads in noise carry its boundaries' errors: each error lengthens one
// period and shortens the next. Taken out as the periods' differences show them, the jitter comes
// back to the cycles' own; a voice whose periods alternate keeps its records (or, alternating a
// little in errors, its alternation), and the caller's bound on the share always holds.
TEST(BoundaryNoise, ErrorsOfTheBoundariesAreTakenOutOfTheJitterAndNothingElse) {
  struct Case {
    const char* what;
    double jitter, alternation, boundaryMs, opposition, mostShare;
    int count;
    bool corrected;
    // jitter factor (%) after; -1: the marked one less the bound's share; -2: at least half the
    // periods' own
    double expected, tolerance;
  };
  const Case cases[] = {
      // boundaries erring by 20 us on 5 ms periods read about 1 % of jitter over the voice's 0.3
      {"errors dominate", 0.3, 0, 0.02, 0, 1, 800, true, 0.3, 0.12},
      {"errors and a large jitter", 1.5, 0, 0.02, 0, 1, 800, true, 1.5, 0.2},
      // the errors' share some 0.3 there, within the spread of 800 periods above the bound
      {"the caller's bound", 1.0, 0, 0.02, 0, 0.2, 400, true, -1, 0.03},
      // however far beyond it the periods show errors: a voice whose closures are displaced at
      // random shows the same signature without any
      {"errors far beyond the caller's bound", 0.3, 0, 0.02, 0, 0.2, 800, true, -1, 0.03},
      // adjacent periods 0.6 % apart besides the own 0.3 %: 0.6 % of jitter without the errors,
      // which the errors' signature alone would take for theirs (0.09 left)
      {"a slight alternation in errors", 0.3, 0.6, 0.02, 0, 1, 2000, true, -2, 0},
      // a subharmonic's alternation, beyond what errors can make, alone and in errors
      {"alternating periods", 0.3, 1.5, 0.01, 0, 1, 800, false, 0, 0},
      {"alternating periods with errors", 0.3, 1.5, 0.02, -0.4, 1, 800, false, 0, 0},
      {"too few cycles", 0.3, 0, 0.02, 0, 1, 25, false, 0, 0},
  };
  unsigned seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> periods = Periods(c.jitter, c.alternation, c.count, seed);
    const std::vector<PitchPeriod> marked = MarkedWithErrors(periods, c.boundaryMs, c.opposition, seed + 1);
    seed += 2;
    double share = -1;
    const std::vector<PitchPeriod> voice =
        WithoutBoundaryNoise(static_cast<int>(marked.size()), marked.data(), c.mostShare, &share);
    if (!c.corrected) {
      EXPECT_TRUE(voice.empty());
      EXPECT_EQ(share, 0);
      continue;
    }
    ASSERT_EQ(voice.size(), marked.size());
    if (c.expected == -2) {
      EXPECT_GE(JitterFactorOf(voice), 0.5 * JitterFactorOf(MarkedWithErrors(periods, 0, 0, seed)))
          << "marked " << JitterFactorOf(marked);
    } else {
      if (c.expected == -1) {
        EXPECT_LE(share, c.mostShare);
      }
      const double expected = c.expected >= 0 ? c.expected : JitterFactorOf(marked) * std::sqrt(1 - c.mostShare);
      EXPECT_NEAR(JitterFactorOf(voice), expected, c.tolerance) << "marked " << JitterFactorOf(marked);
    }
    // Only F0 changes: the records keep their times and amplitudes, and the slow course of F0.
    for (std::size_t i = 0; i < voice.size(); ++i) {
      EXPECT_EQ(voice[i].start, marked[i].start);
      EXPECT_EQ(voice[i].end, marked[i].end);
      EXPECT_EQ(voice[i].amplitude, marked[i].amplitude);
    }
    EXPECT_NEAR(Measure(voice).GetMeanF0(voice.front().start, voice.back().end),
                Measure(marked).GetMeanF0(marked.front().start, marked.back().end), 0.05);
  }
}

// Measures on synthetic voices, against the truth read from the cycles the generator realised.
namespace {

using torvi::test::MakeSyntheticVoice;
using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;
using torvi::test::Vowel;

// A 2 s sustained vowel of the given speaker with its jitter, shimmer and noise.
SyntheticVoice SustainedVowel(VoiceSettings s, double jitter, double shimmer, double hnr, unsigned seed) {
  s.voicedMs = 2000;
  s.jitterPercent = jitter;
  s.shimmerPercent = shimmer;
  s.hnrDb = hnr;
  s.rampMs = 30;
  s.seed = seed;
  return MakeSyntheticVoice(s);
}

SyntheticVoice Voice(double f0, double jitter, double shimmer, double hnr, unsigned seed) {
  VoiceSettings s = torvi::test::MaleVoice(Vowel::A);
  s.f0Hz = f0;
  return SustainedVowel(s, jitter, shimmer, hnr, seed);
}

TEST(PitchJitterOnVoices, MeasuresFollowTheRealisedCycles) {
  for (double jitter : {0.5, 1.0, 2.0}) {
    const SyntheticVoice v = Voice(120, jitter, 2 * jitter + 2, 30, 21);
    const auto records = torvi::test::RealisedCycleRecords(v);
    const cPitchJitter measures = Measure(records);
    const float t1 = records.front().start;
    const float t2 = records.back().end;
    EXPECT_NEAR(measures.GetJitterRatio(t1, t2) / 10, v.LocalJitterPercent(), 0.01) << jitter;
    // The frequency form differs from the period form only in the second order.
    EXPECT_NEAR(measures.GetJitterFactor(t1, t2), v.LocalJitterPercent(), 0.05 * v.LocalJitterPercent()) << jitter;
    double shimmerDb = 0;
    for (size_t i = 1; i < v.cycles.size(); ++i) {
      shimmerDb += std::fabs(20 * std::log10(v.cycles[i].peakAmplitude / v.cycles[i - 1].peakAmplitude));
    }
    shimmerDb /= v.cycles.size() - 1;
    EXPECT_NEAR(measures.GetShimmerAbsolute(t1, t2), shimmerDb, 0.01) << jitter;
  }
}

// The realised cycles' local jitter (percent) over the cycles lying inside [t1, t2].
double TrueJitterPercent(const SyntheticVoice& v, float t1, float t2) {
  double differences = 0, periods = 0;
  int pairs = 0, cycles = 0;
  for (size_t i = 0; i < v.cycles.size(); ++i) {
    if (v.cycles[i].startMs < t1 || v.cycles[i].endMs > t2) continue;
    const double period = v.cycles[i].endMs - v.cycles[i].startMs;
    periods += period;
    ++cycles;
    if (i > 0 && v.cycles[i - 1].startMs >= t1) {
      differences += std::fabs(period - (v.cycles[i - 1].endMs - v.cycles[i - 1].startMs));
      ++pairs;
    }
  }
  return 100 * (differences / pairs) / (periods / cycles);
}

// The voice quality profile's chain: the detector in cycle mode 2 marks the cycles on the speech;
// the local jitter (percent) and mean F0 over [t1, t2], or nothing when the detector fails.
struct ChainReading {
  double jitterPercent = 0;
  double meanF0 = 0;
};
// The chain's detector run on the voice's speech (cycles marked on its minima); null if it fails.
std::unique_ptr<cPitchDetector> RunDetectorChain(const SyntheticVoice& v) {
  auto detector = std::make_unique<cPitchDetector>(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(),
                                                   short{0}, short{1}, 0.0f, 0.0f, short{1});
  detector->SetDetectionMode(2);
  detector->SetMedianSize(3);
  detector->SetGrainSize(1);
  if (detector->Run() != 0) return nullptr;
  return detector;
}

std::optional<ChainReading> ReadWithDetectorChain(const SyntheticVoice& v, float t1, float t2) {
  const std::unique_ptr<cPitchDetector> detector = RunDetectorChain(v);
  if (!detector) return std::nullopt;
  const cPitchJitter measures(detector.get(), static_cast<DWORD>(v.speech.size()), static_cast<DWORD>(v.sampleRate),
                              v.speech.data());
  return ChainReading{measures.GetJitterRatio(t1, t2) / 10, measures.GetMeanF0(t1, t2)};
}

TEST(PitchJitterOnVoices, DetectorChainMeasuresTheDesignedJitter) {
  for (double jitter : {1.0, 2.0}) {
    const SyntheticVoice v = Voice(110, jitter, 4, 30, 31);
    const float t1 = static_cast<float>(v.phonationStartMs + 100);
    const float t2 = static_cast<float>(v.phonationEndMs - 100);
    const auto read = ReadWithDetectorChain(v, t1, t2);
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(read->jitterPercent, TrueJitterPercent(v, t1, t2), 0.15) << jitter;
    EXPECT_NEAR(read->meanF0, v.MeanF0(t1, t2), 0.5) << jitter;
  }
}

// The minima the chain marks on whole samples move with the noise and with a low first formant's
// ringing: a woman's /i/ or a child's /u/ read several times their jitter until the boundaries
// are aligned on the voice's own cycles.
TEST(PitchJitterOnVoices, DetectorChainFollowsHighVoicesWithLowFormants) {
  using torvi::test::ChildVoice;
  using torvi::test::FemaleVoice;
  struct Case {
    const char* name;
    VoiceSettings settings;
    double jitter, shimmer, hnr;
    double tolerance;  // points: a tenth of a jitter that large and noisy is within a reading's spread
  };
  const Case cases[] = {
      {"female i", FemaleVoice(Vowel::I), 1.5, 6, 20, 0.2},
      {"child u", ChildVoice(Vowel::U), 0.3, 2, 35, 0.15},
      {"child a", ChildVoice(Vowel::A), 0.8, 4, 25, 0.15},
  };
  unsigned seed = 61;
  for (const Case& c : cases) {
    const SyntheticVoice v = SustainedVowel(c.settings, c.jitter, c.shimmer, c.hnr, seed++);
    const float t1 = static_cast<float>(v.phonationStartMs + 100);
    const float t2 = static_cast<float>(v.phonationEndMs - 100);
    const auto read = ReadWithDetectorChain(v, t1, t2);
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_NEAR(read->jitterPercent, TrueJitterPercent(v, t1, t2), c.tolerance) << c.name;
  }
}

// The realised cycles' absolute shimmer (dB) over the cycles lying inside [t1, t2].
double TrueShimmerDb(const SyntheticVoice& v, float t1, float t2) {
  double sum = 0;
  int pairs = 0;
  for (size_t i = 1; i < v.cycles.size(); ++i) {
    if (v.cycles[i - 1].startMs < t1 || v.cycles[i].endMs > t2) continue;
    sum += std::fabs(20 * std::log10(v.cycles[i].peakAmplitude / v.cycles[i - 1].peakAmplitude));
    ++pairs;
  }
  return sum / pairs;
}

// Boundaries marked on the speech's minima sit on each cycle's largest excursion: a cycle read
// between two of them would hold the end of its own response and the start of the next: two
// neighbours would take their peaks from the same stretch (shimmer read low), and cycles compared
// at their starts would differ by their period changes right on the next closure (noise read high).
TEST(PitchJitterOnVoices, DetectorChainReadsShimmerAndNoiseOfEachCyclesOwnResponse) {
  using torvi::test::ChildVoice;
  using torvi::test::FemaleVoice;
  using torvi::test::MaleVoice;
  struct Case {
    const char* name;
    VoiceSettings settings;
    double jitter, shimmer, hnr;
    double shimmerTolerance;  // dB
  };
  const Case cases[] = {
      {"male a", MaleVoice(Vowel::A), 0.5, 3, 30, 0.05},
      {"male o", MaleVoice(Vowel::O), 1.0, 5, 25, 0.05},
      {"female i", FemaleVoice(Vowel::I), 1.5, 6, 20, 0.1},
      {"child a", ChildVoice(Vowel::A), 0.8, 4, 25, 0.05},
  };
  unsigned seed = 71;
  for (const Case& c : cases) {
    const SyntheticVoice v = SustainedVowel(c.settings, c.jitter, c.shimmer, c.hnr, seed++);
    const float t1 = static_cast<float>(v.phonationStartMs + 100);
    const float t2 = static_cast<float>(v.phonationEndMs - 100);
    const std::unique_ptr<cPitchDetector> detector = RunDetectorChain(v);
    ASSERT_TRUE(detector) << c.name;
    const int count = detector->GetResultCount();
    const PitchPeriod* records = detector->GetResults();
    const cPitchJitter measures(count, records, static_cast<DWORD>(v.speech.size()),
                                static_cast<DWORD>(v.sampleRate), v.speech.data());
    EXPECT_NEAR(measures.GetShimmerAbsolute(t1, t2), TrueShimmerDb(v, t1, t2), c.shimmerTolerance) << c.name;

    cSigNoise noise(static_cast<DWORD>(v.speech.size()), static_cast<DWORD>(v.sampleRate), v.speech.data());
    ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(count, records), 0) << c.name;
    double sumDb = 0;
    int measured = 0;
    for (int i = 0; i < noise.GetCycleRatioCount(); ++i) {
      const CycleNoiseRatio& r = noise.GetCycleRatios()[i];
      const bool kept = r.ratio != CycleNoiseRatio::kTooFewCycles && r.ratio != CycleNoiseRatio::kRunEnd;
      if (!kept || r.start < t1 || r.end > t2) continue;
      sumDb += 10 * std::log10(r.ratio);
      ++measured;
    }
    ASSERT_GT(measured, 100) << c.name;
    EXPECT_NEAR(sumDb / measured, v.HnrDb(), 3) << c.name;
  }
}

}  // namespace

// What is taken out of the jitter as the marking's errors, and whether a figure is read at all,
// follow the uncertainty the marking tells of its boundaries: errors as large as told are taken
// out; a voice whose closures are displaced at random (the same signature in its periods) keeps
// its jitter where the boundaries are told certain, and a figure within a cell's precision (a
// point) where they are told nearly as uncertain as the displacement; errors that would read more
// than a few points of jitter, or that the periods show well beyond what was told, leave no figure,
// nor does an alternation whose two kinds of cycle the told errors could place more than a point
// of jitter apart.
TEST(BoundaryNoise, TheMarkingsUncertaintyBoundsWhatIsTakenAndWhatIsRead) {
  struct Case {
    const char* what;
    double jitter, alternation, boundaryMs, toldMs;
    bool readable;
    double expected, tolerance;  // jitter factor (%) after; -1: as marked
    double vibrato = 0;
  };
  const Case cases[] = {
      {"errors as told", 0.3, 0, 0.02, 0.02, true, 0.3, 0.12},
      {"errors as told, a large jitter", 1.5, 0, 0.02, 0.02, true, 1.5, 0.2},
      {"displaced closures, boundaries certain", 0, 0, 0.03, 0.002, true, -1, 0.05},
      {"errors too large for a figure", 0.3, 0, 0.09, 0.09, false, 0, 0},
      {"displaced closures, boundaries told nearly as uncertain", 0, 0, 0.025, 0.02, true, -1, 1.0},
      {"errors three times what is told, points of jitter", 0.3, 0, 0.06, 0.02, false, 0, 0},
      {"an alternation, boundaries certain", 0.3, 4, 0.005, 0.005, true, -1, 0.05},
      // told errors of 20 us on 5 ms periods read some 0.8 point of jitter: the kinds may lie
      // 1.1 points apart
      {"an alternation, its kinds uncertain by a point", 0.3, 4, 0.005, 0.02, false, 0, 0},
      // what the local mean leaves of a vibrato's curve correlates at two periods as an alternation
      // does, but at one as well: no kinds of cycle to place apart
      {"a vibrato, boundaries as uncertain", 0.3, 0, 0.005, 0.02, true, -1, 0.05, 5},
  };
  unsigned seed = 31;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> periods = Periods(c.jitter, c.alternation, 800, seed, c.vibrato);
    const std::vector<PitchPeriod> marked = MarkedWithErrors(periods, c.boundaryMs, 0, seed + 1);
    seed += 2;
    const std::vector<BoundaryUncertainty> told(marked.size(),
                                                {static_cast<float>(c.toldMs), static_cast<float>(c.toldMs)});
    const float t1 = marked.front().start, t2 = marked.back().end;
    const VoicePerturbation voice =
        PerturbationOfVoice(static_cast<int>(marked.size()), marked.data(), told.data(), t1, t2);
    EXPECT_EQ(voice.readable, c.readable) << "errors alone read " << voice.boundaryJitter;
    if (!c.readable) continue;
    const double read = voice.records.empty() ? JitterFactorOf(marked) : JitterFactorOf(voice.records);
    const double expected = c.expected >= 0 ? c.expected : JitterFactorOf(marked);
    EXPECT_NEAR(read, expected, c.tolerance) << "marked " << JitterFactorOf(marked);
  }
}
