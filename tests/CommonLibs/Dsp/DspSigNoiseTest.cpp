#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "DspSigNoise.h"
#include "SyntheticVoice.h"
#include "VoiceCycleRecords.h"
#include "Trace.h"

namespace {

// A strictly periodic voice-like wave of `cycles` periods of `period` samples (harmonics falling
// off at 6 dB per octave), plus white Gaussian noise giving the designed harmonic-to-noise ratio.
std::vector<short> PeriodicPlusNoise(int period, int cycles, double hnrDb, unsigned seed, double peak = 8000) {
  std::vector<double> wave(static_cast<size_t>(period) * cycles);
  const int harmonics = period / 2 - 1;
  double power = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * std::numbers::pi * h * double(i % period) / period) / h;
    wave[i] = v;
    power += v * v;
  }
  power /= wave.size();
  double largest = 0;
  for (double v : wave) largest = std::max(largest, std::fabs(v));
  const double gain = peak / largest;
  const double sigma = std::sqrt(power * gain * gain / std::pow(10.0, hnrDb / 10));
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  std::vector<short> samples(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) {
    const double v = wave[i] * gain + (std::isfinite(hnrDb) ? noise(random) : 0.0);
    samples[i] = static_cast<short>(std::lround(std::clamp(v, -32768.0, 32767.0)));
  }
  return samples;
}

// One record per period of `periodMs`, all voiced unless listed as unvoiced.
std::vector<PitchPeriod> Cycles(int count, float periodMs, std::vector<int> unvoiced = {}) {
  std::vector<PitchPeriod> records;
  for (int i = 0; i < count; ++i) {
    const float start = i * periodMs;
    const bool voiced = std::find(unvoiced.begin(), unvoiced.end(), i) == unvoiced.end();
    records.push_back({start, start + periodMs, voiced ? 1000.0f / periodMs : 0.0f, 0.5f, start});
  }
  return records;
}

TEST(SigNoise, ConstructionNeedsSamplesACountAndARate) {
  const short samples[4] = {};
  EXPECT_EQ(cSigNoise(4, 8000, samples).IsValid(), 1);
  EXPECT_EQ(cSigNoise(0, 8000, samples).IsValid(), 0);
  EXPECT_EQ(cSigNoise(4, 0, samples).IsValid(), 0);
  EXPECT_EQ(cSigNoise(4, 8000, nullptr).IsValid(), 0);
  cSigNoise invalid(0, 8000, samples);
  const auto records = Cycles(3, 10);
  EXPECT_EQ(invalid.ExtractPeriodicAndNoiseWithTemporalMethod(3, records.data()), -1);
  EXPECT_EQ(invalid.ExtractSignalRatio(0, 100, 50, 60, 500), -1);
}

TEST(SigNoise, TemporalRatioFollowsTheDesignedHarmonicToNoiseRatio) {
  // 100 Hz at 10 kHz: 100-sample cycles of 10 ms.
  for (double hnr : {10.0, 20.0, 30.0}) {
    const auto x = PeriodicPlusNoise(100, 80, hnr, 7);
    const auto records = Cycles(80, 10);
    cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
    ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(80, records.data()), 0);
    ASSERT_EQ(noise.GetCycleRatioCount(), 80);  // 80 cycles; the closing record lands in the spare
    double sumDb = 0;
    int measured = 0;
    for (int i = 0; i < 80; ++i) {
      const CycleNoiseRatio& r = noise.GetCycleRatios()[i];
      EXPECT_EQ(r.start, records[i].start);
      EXPECT_EQ(r.end, records[i].end);
      // Each cycle has at least 25 cycles on one side and itself: 26 always take part.
      ASSERT_NE(r.ratio, CycleNoiseRatio::kTooFewCycles) << i;
      sumDb += 10 * std::log10(r.ratio);
      ++measured;
    }
    EXPECT_NEAR(sumDb / measured, hnr, 0.5) << "designed HNR " << hnr;
  }
}

// A voice's cycles differ in level (its shimmer): each is split against the average brought to its
// own level, so that the difference is not counted as noise. Cycles alternately 10 % softer and
// louder would otherwise read 20 dB with no noise at all, and 17 dB for 20 dB of noise.
TEST(SigNoise, CyclesOfDifferentLevelsAreNotReadAsNoise) {
  for (const double hnr : {double(INFINITY), 20.0}) {
    auto x = PeriodicPlusNoise(100, 80, hnr, 11);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<short>(std::lround(x[k] * (k / 100 % 2 ? 1.1 : 0.9)));
    const auto records = Cycles(80, 10);
    cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
    ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(80, records.data()), 0);
    double sumDb = 0;
    for (int i = 0; i < 80; ++i) sumDb += 10 * std::log10(noise.GetCycleRatios()[i].ratio);
    if (std::isfinite(hnr)) {
      EXPECT_NEAR(sumDb / 80, hnr, 0.5);
    } else {
      EXPECT_GT(sumDb / 80, 40.0);
    }
  }
}

TEST(SigNoise, PerfectlyPeriodicSignalHasNoNoise) {
  const auto records = Cycles(60, 10);
  // The periodic part is rounded by truncating (mean + 0.5) toward zero, which leaves negative
  // samples one step high: a floor far below any voice's noise.
  const auto x = PeriodicPlusNoise(100, 60, INFINITY, 1);
  cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
  ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(60, records.data()), 0);
  EXPECT_GT(10 * std::log10(noise.GetCycleRatios()[30].ratio), 70.0);
  // With non-negative samples the split is exact.
  auto positive = x;
  for (short& v : positive) v = static_cast<short>(v + 9000);
  cSigNoise exact(static_cast<DWORD>(positive.size()), 10000, positive.data());
  ASSERT_EQ(exact.ExtractPeriodicAndNoiseWithTemporalMethod(60, records.data()), 0);
  EXPECT_EQ(exact.GetCycleRatios()[30].ratio, FLT_MAX);
  EXPECT_EQ(exact.GetPeriodicPart()[3005], positive[3005]);
  EXPECT_EQ(exact.GetNoisePart()[3005], 0);
}

TEST(SigNoise, ShortRunsGetTheTooFewCyclesRatioAndEveryRunIsClosed) {
  // Records 0 ... 19 voiced (a run that starts at the first record), 20 unvoiced, 21 ... 49 voiced.
  const auto x = PeriodicPlusNoise(100, 50, 20, 3);
  const auto records = Cycles(50, 10, {20});
  cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
  ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(50, records.data()), 0);
  ASSERT_EQ(noise.GetCycleRatioCount(), 50);  // 20 + 1 closing + 29; the last closing is not counted
  const CycleNoiseRatio* r = noise.GetCycleRatios();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r[i].ratio, 1.1754944e-38f) << i;
  EXPECT_EQ(r[20].ratio, 1.0f);
  EXPECT_EQ(r[20].start, records[20].start);
  EXPECT_EQ(r[20].end, records[20].end);
  // The second run has 29 cycles: even its first sees itself and 25 followers.
  for (int i = 21; i < 50; ++i) EXPECT_GT(r[i].ratio, 10.0f) << i;
  // Where a short run leaves the signal unsplit, the noise part is the signal.
  EXPECT_EQ(noise.GetNoisePart()[150], x[150]);
  EXPECT_EQ(noise.GetPeriodicPart()[150], 0);
}

TEST(SigNoise, RunEndingTheTableIsClosedAtTheLastRecordsEnd) {
  const auto x = PeriodicPlusNoise(100, 31, 20, 5);
  const auto records = Cycles(31, 10, {0});
  cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
  ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(31, records.data()), 0);
  ASSERT_EQ(noise.GetCycleRatioCount(), 31);
  const CycleNoiseRatio& closing = noise.GetCycleRatios()[30];
  EXPECT_EQ(closing.ratio, 1.0f);
  EXPECT_EQ(closing.start, records[30].end);
  EXPECT_EQ(closing.end, records[30].end);
}

TEST(SigNoise, CyclesLongerThanTheAccumulatorOrPastTheSignalAreSafe) {
  // A 20 Hz cycle (500 samples, the accumulator holds 334) in a run of 100 Hz cycles, and cycles
  // reaching past the end of the signal.
  const auto x = PeriodicPlusNoise(100, 70, 20, 9);
  std::vector<PitchPeriod> records = Cycles(80, 10);
  for (int i = 31; i < 80; ++i) {
    records[i].start += 40;
    records[i].end += 40;
  }
  records[30].end = records[30].start + 50;
  records[30].f0 = 20;
  cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
  ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(80, records.data()), 0);
  EXPECT_EQ(noise.GetCycleRatios()[30].ratio, CycleNoiseRatio::kTooFewCycles);
  EXPECT_NE(noise.GetCycleRatios()[29].ratio, CycleNoiseRatio::kTooFewCycles);

  // A table read from a file may hold a cycle that ends before it starts, in a run whose cycles
  // are compared at their ends as well as their starts (the wave's peaks lie on its boundaries).
  const auto y = PeriodicPlusNoise(100, 80, 20, 10);
  std::vector<PitchPeriod> reversed = Cycles(80, 10);
  reversed[40].end = reversed[40].start - 3;
  cSigNoise split(static_cast<DWORD>(y.size()), 10000, y.data());
  ASSERT_EQ(split.ExtractPeriodicAndNoiseWithTemporalMethod(80, reversed.data()), 0);
  for (int i = 0; i < split.GetCycleRatioCount(); ++i) EXPECT_GT(split.GetCycleRatios()[i].ratio, 0) << i;
  EXPECT_NE(split.GetCycleRatios()[39].ratio, CycleNoiseRatio::kTooFewCycles);
}

TEST(SigNoise, NoisePartSaturatesInsteadOfWrapping) {
  // Every cycle is silent but for its first sample: -32768 in all cycles, +32767 in cycle 30.
  std::vector<short> x(6000, 0);
  for (int c = 0; c < 60; ++c) x[c * 100] = c == 30 ? 32767 : -32768;
  const auto records = Cycles(60, 10);
  cSigNoise noise(static_cast<DWORD>(x.size()), 10000, x.data());
  ASSERT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(60, records.data()), 0);
  EXPECT_LT(noise.GetPeriodicPart()[3000], -31000);
  EXPECT_EQ(noise.GetNoisePart()[3000], 32767);
}

TEST(SigNoise, TemporalMethodWithoutRecordsFails) {
  const short samples[100] = {};
  cSigNoise noise(100, 10000, samples);
  torvi::TraceCapture capture;
  EXPECT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(0, nullptr), -1);
  EXPECT_TRUE(capture.Contains("ExtractPeriodicAndNoiseWithTemporalMethod:: no F0 results available\n"));
}

// A harmonic tone at f0 Hz sampled at fs, with white noise at the designed HNR (none when infinite).
std::vector<short> HarmonicTone(double f0, int fs, double seconds, double hnrDb, unsigned seed) {
  const size_t n = static_cast<size_t>(fs * seconds);
  std::vector<double> wave(n);
  double power = 0;
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    for (int h = 1; h * f0 < fs / 2.0 && h <= 10; ++h) v += std::sin(2 * std::numbers::pi * h * f0 * i / fs) / h;
    wave[i] = v * 6000;
    power += wave[i] * wave[i];
  }
  power /= n;
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, std::isfinite(hnrDb) ? std::sqrt(power / std::pow(10.0, hnrDb / 10)) : 1.0);
  std::vector<short> samples(n);
  for (size_t i = 0; i < n; ++i) {
    const double v = wave[i] + (std::isfinite(hnrDb) ? noise(random) : 0.0);
    samples[i] = static_cast<short>(std::lround(std::clamp(v, -32768.0, 32767.0)));
  }
  return samples;
}

TEST(SigNoise, HarmonicToneGivesItsF0AndNearlyAllItsEnergyInHarmonics) {
  const auto x = HarmonicTone(200, 22050, 1.6, INFINITY, 1);
  cSigNoise noise(static_cast<DWORD>(x.size()), 22050, x.data());
  // 50 ms would be 1102 samples: raised to 4096, so 1.5 s holds 8 frames.
  ASSERT_EQ(noise.ExtractSignalRatio(0, 1500, 50, 60, 500), 0);
  ASSERT_EQ(noise.GetSignalRatioFrameCount(), 8u);
  for (unsigned k = 0; k < 8; ++k) {
    const SignalRatioFrame& f = noise.GetSignalRatioFrames()[k];
    EXPECT_NEAR(f.f0, 200, 22050.0 / 4096) << k;  // within one bin
    EXPECT_GT(f.signalRatio, 99.0f) << k;
    EXPECT_GT(f.signalRatioAbove1k, 95.0f) << k;
    EXPECT_LT(f.nne, -20.0f) << k;
  }
}

TEST(SigNoise, NormalisedNoiseEnergyFollowsTheDesignedNoise) {
  for (double hnr : {10.0, 20.0}) {
    const auto x = HarmonicTone(150, 22050, 1.0, hnr, 11);
    cSigNoise noise(static_cast<DWORD>(x.size()), 22050, x.data());
    ASSERT_EQ(noise.ExtractSignalRatio(0, 1000, 100, 60, 500), 0);
    ASSERT_GT(noise.GetSignalRatioFrameCount(), 0u);
    const SignalRatioFrame& f = noise.GetSignalRatioFrames()[0];
    EXPECT_NEAR(f.f0, 150, 22050.0 / 4096);
    // The harmonic lobes hold a share of the noise as well, so the NNE lies a little below -HNR.
    EXPECT_NEAR(f.nne, -hnr - 0.5, 1.5) << "designed HNR " << hnr;
    EXPECT_NEAR(f.signalRatio, 100.0 * std::pow(10.0, hnr / 10) / (std::pow(10.0, hnr / 10) + 1), 2.5);
  }
}

TEST(SigNoise, FramesWithoutAnF0PeakGiveMinusOne) {
  std::vector<short> silence(22050, 0);
  cSigNoise quiet(static_cast<DWORD>(silence.size()), 22050, silence.data());
  ASSERT_EQ(quiet.ExtractSignalRatio(0, 1000, 50, 60, 500), 0);
  ASSERT_EQ(quiet.GetSignalRatioFrameCount(), 5u);
  const SignalRatioFrame& f = quiet.GetSignalRatioFrames()[0];
  EXPECT_EQ(f.f0, -1.0f);
  EXPECT_EQ(f.signalRatio, 0.0f);
  EXPECT_EQ(f.signalRatioAbove1k, 0.0f);
  EXPECT_EQ(f.nne, 0.0f);
}

TEST(SigNoise, WhiteNoiseNeverLooksLikeAVoice) {
  // Harmonic summation has no voicing decision: a random peak near the band's low edge may pass
  // as F0, but its harmonics then hold only about half of the energy.
  std::mt19937 random(4);
  std::normal_distribution<double> gauss(0.0, 3000.0);
  std::vector<short> x(22050 * 2);
  for (short& v : x) v = static_cast<short>(std::lround(gauss(random)));
  cSigNoise noise(static_cast<DWORD>(x.size()), 22050, x.data());
  ASSERT_EQ(noise.ExtractSignalRatio(0, 2000, 50, 60, 500), 0);
  ASSERT_EQ(noise.GetSignalRatioFrameCount(), 10u);
  for (unsigned k = 0; k < 10; ++k) {
    const SignalRatioFrame& f = noise.GetSignalRatioFrames()[k];
    if (f.f0 == -1.0f) continue;
    EXPECT_LT(f.signalRatio, 65.0f) << k;
    EXPECT_GT(f.nne, -6.0f) << k;
  }
}

TEST(SigNoise, BandsReachingBinZeroOrPastTheSpectrumEndTerminate) {
  const auto x = HarmonicTone(200, 22050, 0.5, 30, 2);
  cSigNoise noise(static_cast<DWORD>(x.size()), 22050, x.data());
  ASSERT_EQ(noise.ExtractSignalRatio(0, 500, 50, 0, 500), 0);
  EXPECT_EQ(noise.GetSignalRatioFrameCount(), 2u);
  ASSERT_EQ(noise.ExtractSignalRatio(0, 500, 50, 0, 30000), 0);
  ASSERT_EQ(noise.ExtractSignalRatio(0, 500, 50, -100, -50), 0);
  EXPECT_EQ(noise.GetSignalRatioFrames()[0].f0, -1.0f);
}

TEST(SigNoise, SpectralMethodRefusesBadSpans) {
  const auto x = HarmonicTone(200, 22050, 0.5, 30, 2);
  cSigNoise noise(static_cast<DWORD>(x.size()), 22050, x.data());
  torvi::TraceCapture capture;
  EXPECT_EQ(noise.ExtractSignalRatio(-1, 500, 50, 60, 500), -1);
  EXPECT_EQ(noise.ExtractSignalRatio(0, 500, 0, 60, 500), -1);
  EXPECT_EQ(noise.ExtractSignalRatio(0, NAN, 50, 60, 500), -1);
  EXPECT_TRUE(capture.Contains("ExtractSignalRatio:: Bad parameters\n"));
  // A stretch shorter than one frame, and one that lies past the end of the signal.
  EXPECT_EQ(noise.ExtractSignalRatio(0, 100, 50, 60, 500), -1);
  EXPECT_EQ(noise.ExtractSignalRatio(2000, 3000, 50, 60, 500), -1);
  EXPECT_EQ(noise.GetSignalRatioFrameCount(), 0u);
}

}  // namespace

// The temporal ratio on synthetic voices, with the realised cycles as records. At 147 Hz a cycle
// is 300 samples at 44.1 kHz, so the cycles align exactly and only the aspiration noise remains.
namespace {

// The temporal method over the voice with these records: the mean of the cycles' ratios in dB,
// and in *measured how many cycles were split.
double MeanCycleRatioDb(const torvi::test::SyntheticVoice& v, const std::vector<PitchPeriod>& records,
                        int* measured) {
  cSigNoise noise(static_cast<DWORD>(v.speech.size()), static_cast<DWORD>(v.sampleRate), v.speech.data());
  EXPECT_EQ(noise.ExtractPeriodicAndNoiseWithTemporalMethod(static_cast<int>(records.size()), records.data()), 0);
  double sumDb = 0;
  *measured = 0;
  for (int i = 0; i < noise.GetCycleRatioCount(); ++i) {
    const float ratio = noise.GetCycleRatios()[i].ratio;
    if (ratio == CycleNoiseRatio::kTooFewCycles || ratio == CycleNoiseRatio::kRunEnd) continue;
    sumDb += 10 * std::log10(ratio);
    ++*measured;
  }
  return *measured > 0 ? sumDb / *measured : -100.0;
}

TEST(SigNoiseOnVoices, TemporalRatioMatchesTheRealisedHarmonicToNoiseRatio) {
  for (double hnr : {15.0, 25.0, 35.0}) {
    torvi::test::VoiceSettings s = torvi::test::MaleVoice(torvi::test::Vowel::A);
    s.f0Hz = 147;
    s.voicedMs = 800;
    s.hnrDb = hnr;
    s.seed = 41;
    const torvi::test::SyntheticVoice v = torvi::test::MakeSyntheticVoice(s);
    const std::vector<PitchPeriod> records = torvi::test::RealisedCycleRecords(v);
    int measured = 0;
    const double meanDb = MeanCycleRatioDb(v, records, &measured);
    ASSERT_EQ(measured, static_cast<int>(records.size()));
    EXPECT_NEAR(meanDb, v.HnrDb(), 0.5) << "designed HNR " << hnr;
  }
}

}  // namespace

// Where a marking puts its boundaries within the cycle is its own choice: on the closure, or a
// fixed part of the period after the opening. With a pulse whose open phase follows the period,
// the closure then lies a varying time after each boundary, and cycles aligned at those
// boundaries differ by it. The ratio read over cycles cut at the openings stays within 2 dB of
// the one read over the same voice's cycles cut at the closures (3 to 4 dB under it when each
// cycle is compared with its neighbours from the boundaries as marked).
TEST(SigNoiseOnVoices, CyclesCutAtTheOpeningsReadTheNoiseOfCyclesCutAtTheClosures) {
  struct Case {
    torvi::test::Vowel vowel;
    double f0Hz, hnrDb;
    int sampleRate;
  };
  for (const Case& c : {Case{torvi::test::Vowel::E, 125, 30, 44100}, Case{torvi::test::Vowel::A, 160, 30, 22050},
                        Case{torvi::test::Vowel::E, 140, 15, 44100}}) {
    torvi::test::VoiceSettings s = torvi::test::MaleVoice(c.vowel);
    s.sampleRate = c.sampleRate;
    s.f0Hz = s.f0EndHz = c.f0Hz;
    s.voicedMs = 1500;
    s.jitterPercent = 1;
    s.shimmerPercent = 3;
    s.hnrDb = c.hnrDb;
    s.seed = 57;
    const torvi::test::SyntheticVoice v = torvi::test::MakeSyntheticVoice(s);
    const std::vector<PitchPeriod> atClosures = torvi::test::RealisedCycleRecords(v);
    // Each pulse opens openQuotient x its period before the closure that ends it.
    std::vector<PitchPeriod> atOpenings;
    for (std::size_t k = 0; k + 1 < atClosures.size(); ++k) {
      const auto opening = [&](std::size_t q) {
        return atClosures[q].end - static_cast<float>(s.openQuotient) * (atClosures[q].end - atClosures[q].start);
      };
      const float start = opening(k), end = opening(k + 1);
      atOpenings.push_back({start, end, 1000.0f / (end - start), atClosures[k].amplitude, atClosures[k].peakTime});
    }
    int measured = 0;
    const double closures = MeanCycleRatioDb(v, atClosures, &measured);
    const double openings = MeanCycleRatioDb(v, atOpenings, &measured);
    EXPECT_NEAR(openings, closures, 2.0) << c.f0Hz << " Hz, " << c.hnrDb << " dB";
  }
}
