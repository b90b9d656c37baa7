// The peak of a cycle read on the voice's band: noise above the band does not ride on it, the
// voice's own peaks stay as they are, and rates without room above the band read the samples.
// Where a run's spans are moved to hold each cycle's own response.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "DspCyclePeaks.h"

namespace {

// 100 ms of a 200 Hz voice-like wave (harmonics up to 4 kHz falling 6 dB per octave), peak about
// 20000, plus a tone of the given level at the given frequency whose crest falls on sample crest.
std::vector<short> Wave(int fs, double toneHz, double toneLevel, int crest = 0) {
  std::vector<double> v(static_cast<std::size_t>(fs / 10), 0.0);
  double largest = 0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const double t = static_cast<double>(k) / fs;
    for (int h = 1; 200 * h <= 4000; ++h) v[k] += std::cos(2 * std::numbers::pi * 200 * h * t + 0.3 * h) / h;
    largest = std::max(largest, std::fabs(v[k]));
  }
  std::vector<short> x(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    const double t = static_cast<double>(k) / fs;
    x[k] = static_cast<short>(std::lround(20000 * v[k] / largest + toneLevel * std::cos(2 * std::numbers::pi * toneHz * (t - static_cast<double>(crest) / fs))));
  }
  return x;
}

float LargestMagnitude(const std::vector<short>& x, int from, int to, int* at) {
  int best = -1;
  for (int k = from; k < to; ++k) {
    if (std::abs(x[k]) > best) {
      best = std::abs(x[k]);
      *at = k;
    }
  }
  return static_cast<float>(best);
}

TEST(CyclePeak, NoiseAboveTheVoiceBandDoesNotRideOnThePeak) {
  for (const int fs : {16000, 22050, 44100}) {
    const std::vector<short> clean = Wave(fs, 0, 0);
    const cCyclePeak reader(fs);
    // Whole cycles away from the ends.
    const int period = fs / 200;
    for (int c = 3; c < 15; c += 4) {
      const int from = c * period, to = (c + 1) * period;
      int cleanAt = 0, at = 0;
      const float truth = LargestMagnitude(clean, from, to, &cleanAt);
      // The voice alone: the same peak, within 0.01 dB.
      EXPECT_NEAR(reader.Peak(clean.data(), static_cast<int>(clean.size()), from, to, &at), truth, truth * 1.2e-3)
          << fs << " Hz, cycle " << c;
      EXPECT_NEAR(at, cleanAt, 1) << fs << " Hz, cycle " << c;
      // A tone at 6 kHz, and one just under the rate's Nyquist frequency, at a fifth of the peak
      // and with its crest on it.
      for (const double toneHz : {6000.0, 0.45 * fs}) {
        const std::vector<short> noisy = Wave(fs, toneHz, 4000, cleanAt);
        int noisyAt = 0;
        EXPECT_GT(LargestMagnitude(noisy, from, to, &noisyAt), 1.15 * truth) << toneHz;
        EXPECT_NEAR(reader.Peak(noisy.data(), static_cast<int>(noisy.size()), from, to, &at), truth, truth * 3e-3)
            << fs << " Hz, tone " << toneHz << " Hz, cycle " << c;
      }
    }
  }
}

TEST(CyclePeak, RatesWithoutRoomAboveTheBandAndEmptyStretchesReadTheSamples) {
  for (const int fs : {8000, 10000}) {
    const std::vector<short> x = Wave(fs, 0.45 * fs, 4000);
    const cCyclePeak reader(fs);
    int expectedAt = 0, at = -1;
    const float largest = LargestMagnitude(x, 100, 300, &expectedAt);
    EXPECT_EQ(reader.Peak(x.data(), static_cast<int>(x.size()), 100, 300, &at), largest) << fs;
    EXPECT_EQ(at, expectedAt) << fs;
  }
  const std::vector<short> x = Wave(44100, 0, 0);
  const cCyclePeak reader(44100);
  int at = -1;
  EXPECT_EQ(reader.Peak(x.data(), static_cast<int>(x.size()), 500, 500, &at), 0.0f);
  EXPECT_EQ(at, 500);
  EXPECT_EQ(reader.Peak(nullptr, 0, 0, 10, &at), 0.0f);
  // Stretches reaching past the samples are cut to them.
  const int n = static_cast<int>(x.size());
  EXPECT_GT(reader.Peak(x.data(), n, n - 50, n + 50, &at), 0.0f);
  EXPECT_LT(at, n);
}

// A train of responses, one every 294 samples (150 Hz at 44.1 kHz), each a damped ring whose
// largest sample lies 10 samples after its onset, and records one period long whose starts lie
// the given fraction of a period before each largest sample.
struct ResponseTrain {
  static constexpr int kPeriod = 294;
  static constexpr int kPeakAfterOnset = 10;
  static constexpr double kSamplesPerMs = 44.1;
  std::vector<short> x;
  std::vector<PitchPeriod> records;
  explicit ResponseTrain(double peakPhase) {
    const int cycles = 40;
    x.assign(static_cast<std::size_t>((cycles + 2) * kPeriod), 0);
    for (std::size_t k = 0; k < x.size(); ++k) {
      const int t = static_cast<int>(k) % kPeriod;
      x[k] = static_cast<short>(std::lround(20000 * std::exp(-t / 60.0) * std::sin(2 * std::numbers::pi * t / 40.0)));
    }
    for (int c = 1; c <= cycles; ++c) {
      const double start = c * kPeriod + kPeakAfterOnset - peakPhase * kPeriod;
      records.push_back({static_cast<float>(start / kSamplesPerMs), static_cast<float>((start + kPeriod) / kSamplesPerMs),
                         150.0f, 0.0f, 0.0f});
    }
  }
  double Offset() const {
    return ResponseSpanOffset(x.data(), static_cast<int>(x.size()), kSamplesPerMs, records.data(), 0,
                              static_cast<int>(records.size()));
  }
};

// Spans whose boundaries lie on the responses' extremes, or hold them at their very ends, are moved
// so that each response's peak lies 0.3 period after the span's start; spans that already hold it
// early and inside are read as they are, and so is a run whose peaks hold no common place.
TEST(CyclePeak, SpansAreMovedOnlyWhereTheirBoundariesSitOnTheResponses) {
  for (const double phase : {0.0, 0.05, 0.1, 0.7, 0.8, 0.95}) {
    const ResponseTrain train(phase);
    const double offset = train.Offset();
    EXPECT_NE(offset, 0.0) << phase;
    double after = (phase * ResponseTrain::kPeriod - offset) / ResponseTrain::kPeriod;
    after -= std::floor(after);
    EXPECT_NEAR(after, 0.3, 0.01) << phase;
  }
  for (const double phase : {0.2, 0.3, 0.45, 0.6}) EXPECT_EQ(ResponseTrain(phase).Offset(), 0.0) << phase;

  ResponseTrain noise(0.0);
  unsigned state = 1;
  for (short& v : noise.x) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<short>(static_cast<int>(state >> 17) - 16384);
  }
  EXPECT_EQ(noise.Offset(), 0.0);
  // Unvoiced records and records past the samples take no part.
  ResponseTrain unvoiced(0.0);
  for (PitchPeriod& r : unvoiced.records) r.f0 = 0;
  EXPECT_EQ(unvoiced.Offset(), 0.0);
  EXPECT_EQ(ResponseSpanOffset(nullptr, 0, 44.1, unvoiced.records.data(), 0, 1), 0.0);
}

}  // namespace
