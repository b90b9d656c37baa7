#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "DspSigfft.h"
#include "DspSona.h"
#include "DspStats.h"
#include "ToneFixtures.h"
#include "Trace.h"

namespace {

// Computes every frame and the statistics.
void ComputeAll(cSonaCompute& s, int emphasis) {
  s.Prepare(emphasis);
  while (s.ComputeNextFrame() == 0) {
  }
}

double Dc(const cSonaCompute& s, int frame) {
  const float v = s.GetFrame(frame)[0];
  return double(v) * v;  // the normalised magnitude
}

TEST(Sona, FrameGeometry) {
  // At 1000 Hz an 8 ms frame is 8 samples and a 2 ms step 2 samples.
  const std::vector<short> x(1000, 1000);
  struct Case { int first, last; float stepMs; int step, frames; };
  for (const Case c : {Case{0, 999, 2, 2, 501}, Case{100, 200, 2, 2, 52}, Case{100, 100, 2, 2, 2},
                       Case{0, 999, 0.1f, 1, 1001}, Case{0, 999, 30, 30, 35}}) {
    cSonaCompute s(x.data(), 1000, 1000, c.first, c.last, 8, c.stepMs);
    ASSERT_EQ(s.IsNotValid(), 0);
    EXPECT_EQ(s.GetFrameSize(), 8);
    EXPECT_EQ(s.GetStep(), c.step) << c.stepMs;
    EXPECT_EQ(s.GetFrameCount(), c.frames) << c.first << " " << c.last << " " << c.stepMs;
    EXPECT_EQ(s.GetBinCount(), 5);
    EXPECT_EQ(s.GetSpanLength(), c.last - c.first);
    ComputeAll(s, 0);
    EXPECT_EQ(s.GetCurrentFrame(), c.frames);
    // A step of 30 samples leaves the last frame 30 + 8 samples past the span: it still fits.
    EXPECT_NE(s.GetFrame(c.frames - 1), nullptr);
  }
}

TEST(Sona, SpanEdgesArePaddedWithZeros) {
  const std::vector<short> x(100, 1000);
  cSonaCompute s(x.data(), 100, 1000, 0, 99, 8, 2);
  ComputeAll(s, 0);
  ASSERT_EQ(s.GetFrameCount(), 51);
  // Frame 0 is centred on sample 0: its left half is zeros, so a symmetric window keeps half of
  // the constant's DC. Frame 2 lies wholly in the signal; frame 50 is centred on sample 100.
  EXPECT_NEAR(Dc(s, 0) / Dc(s, 2), 0.5, 1e-4);
  EXPECT_NEAR(Dc(s, 50) / Dc(s, 2), 0.5, 1e-4);
  EXPECT_NEAR(Dc(s, 2), 1000 * (0.54 * 8 - 0.46) / 8, 1e-2);
}

TEST(Sona, EmphasisTakesTheDifferenceToTheNextSampleAndSaturates) {
  const std::vector<short> constant(100, 1000);
  cSonaCompute s(constant.data(), 100, 1000, 0, 99, 8, 2);
  ComputeAll(s, 1);
  // Every difference is 0 except the last sample, kept as it is.
  for (int k = 0; k < 47; ++k)
    for (int b = 0; b < 5; ++b) EXPECT_EQ(s.GetFrame(k)[b], 0.0f) << k << " " << b;
  EXPECT_GT(Dc(s, 50), 0.0);

  // +32767 - (-32768) does not fit: the saturated difference is the signal itself.
  std::vector<short> alternating(100);
  for (int i = 0; i < 100; ++i) alternating[i] = i % 2 ? -32768 : 32767;
  cSonaCompute plain(alternating.data(), 100, 1000, 0, 99, 8, 2);
  cSonaCompute emphasised(alternating.data(), 100, 1000, 0, 99, 8, 2);
  ComputeAll(plain, 0);
  ComputeAll(emphasised, 1);
  for (int k = 0; k < 45; ++k)
    for (int b = 0; b < 5; ++b) EXPECT_EQ(emphasised.GetFrame(k)[b], plain.GetFrame(k)[b]) << k << " " << b;
}

TEST(Sona, ToneSpectraPeakAtTheTone) {
  const int rate = 22050;
  const auto x = torvi::test::MakeTone(1000, rate, rate / 2, 10000);
  // A span whose frames all lie within the tone (a half-padded frame is a half window, whose
  // wider lobe may put the largest value one bin off).
  cSonaCompute s(x.data(), static_cast<int>(x.size()), rate, 200, static_cast<int>(x.size()) - 400, 8, 2);
  ASSERT_EQ(s.IsNotValid(), 0);
  EXPECT_EQ(s.GetFrameSize(), 176);
  EXPECT_EQ(s.GetStep(), 44);
  ASSERT_EQ(s.GetBinCount(), 129);
  ComputeAll(s, 0);
  const int nearest = static_cast<int>(std::lround(1000 / (rate / 2.0) * 129));
  for (int k = 0; k < s.GetFrameCount(); ++k) {
    const float* row = s.GetFrame(k);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::max_element(row, row + 129) - row, nearest) << k;
    EXPECT_GE(s.GetLevelDb(k, 1000) - s.GetLevelDb(k, 3000), 40) << k;
  }
  // Half the sampling rate, and beyond, read the last bin.
  const float last = s.GetFrame(3)[128];
  EXPECT_FLOAT_EQ(s.GetLevelDb(3, rate / 2.0f), static_cast<float>(20 * std::log10(double(last) * last)));
  EXPECT_EQ(s.GetLevelDb(3, rate / 2.0f), s.GetLevelDb(3, 1e9f));
  EXPECT_EQ(s.GetLevelDb(-1, 1000), -72.0f);
  EXPECT_EQ(s.GetLevelDb(s.GetFrameCount(), 1000), -72.0f);
  for (int k = 0; k < s.GetFrameCount(); ++k) EXPECT_EQ(s.MsToFrame(s.FrameToMs(k)), k) << k;
  // The statistics cover every value.
  EXPECT_GT(s.GetMax(), 0);
  EXPECT_GT(s.GetMean(), 0);
  EXPECT_LT(s.GetMean(), s.GetMax());
  EXPECT_GT(s.GetStdDev(), 0);
}

TEST(Sona, LongSpansKeepFramesAndTimesInStep) {
  // 60 s at 44.1 kHz with a 2 ms step: frame times as floats still map back to their frames.
  const std::vector<short> x(44100 * 60, 0);
  cSonaCompute s(x.data(), static_cast<int>(x.size()), 44100, 0, static_cast<int>(x.size()) - 1, 8, 2,
                 std::size_t(64) << 20);
  ASSERT_EQ(s.GetStep(), 88);
  for (int k = 0; k < s.GetFrameCount(); k += 7) ASSERT_EQ(s.MsToFrame(s.FrameToMs(k)), k) << k;
}

TEST(Sona, BadArgumentsMakeAnInvalidObjectThatComputesNothing) {
  const std::vector<short> x(100, 1);
  torvi::TraceCapture capture;
  struct Case { const short* samples; int count, rate, first, last; float windowMs; };
  for (const Case c : {Case{nullptr, 100, 1000, 0, 99, 8}, Case{x.data(), 0, 1000, 0, 99, 8},
                       Case{x.data(), 100, 0, 0, 99, 8}, Case{x.data(), 100, 1000, 50, 10, 8},
                       Case{x.data(), 100, 1000, 0, 99, 0.5f}, Case{x.data(), 100, 1000, 0, 99, NAN}}) {
    cSonaCompute s(c.samples, c.count, c.rate, c.first, c.last, c.windowMs, 2);
    EXPECT_EQ(s.IsNotValid(), 1);
    s.Prepare(1);
    EXPECT_EQ(s.ComputeNextFrame(), 1);
    EXPECT_EQ(s.GetFrame(0), nullptr);
    EXPECT_EQ(s.GetLevelDb(0, 100), -72.0f);
  }
  EXPECT_TRUE(capture.Contains("cSonaCompute::Constructor, bad parameters"));
  // A frame not computed yet has no values.
  cSonaCompute s(x.data(), 100, 1000, 0, 99, 8, 2);
  EXPECT_EQ(s.GetFrame(0), nullptr);
}

// A speech-like signal: a few harmonics of a moving F0 with noise, full-scale peaks included.
std::vector<short> Speechlike(int count, int rate, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 800.0);
  std::vector<short> x(static_cast<std::size_t>(count));
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    phase += 2 * 3.14159265358979 * (110 + 30 * std::sin(i * 3.0 / rate)) / rate;
    double v = noise(rng);
    for (int h = 1; h <= 12; ++h) v += 9000.0 / h * std::sin(h * phase);
    x[static_cast<std::size_t>(i)] = static_cast<short>(std::clamp(v, -32768.0, 32767.0));
  }
  return x;
}

// The frame k as the sonagram has always been defined: the (emphasised) samples of the span
// from half a frame before it, zeros outside the signal, through the suite's complex transform.
std::vector<float> ReferenceFrame(const std::vector<short>& x, int first, int last, int frame, int step, int k,
                                  int emphasis) {
  const long long base = first - frame / 2 + static_cast<long long>(k) * step;
  const long long end = std::min<long long>(static_cast<long long>(x.size()), last + 2LL * frame);
  std::vector<short> samples(static_cast<std::size_t>(frame), 0);
  for (int p = 0; p < frame; ++p) {
    const long long i = base + p;
    if (i < 0 || i >= end) continue;
    const int v = emphasis == 1 && i + 1 < end ? x[i] - x[i + 1] : x[i];
    samples[static_cast<std::size_t>(p)] = static_cast<short>(std::clamp(v, -32768, 32767));
  }
  cSigFFTcompute fft(frame);
  const float* magnitude = fft.ComputeSpectrum(samples.data(), 1);
  std::vector<float> row(magnitude, magnitude + fft.GetSpectrumSize());
  for (float& v : row) v = std::sqrt(v);
  return row;
}

TEST(Sona, FramesEqualTheComplexTransformsWithinFloatRounding) {
  // Rates, windows, steps, spans at both ends of the signal, with and without emphasis.
  struct Case { int rate; float windowMs, stepMs; int first, last, emphasis; };
  const std::vector<short> x = Speechlike(44100, 44100, 3);
  const int count = static_cast<int>(x.size());
  for (const Case c : {Case{44100, 8, 2, 0, count - 1, 0}, Case{44100, 8, 2, 1000, 30000, 1},
                       Case{22050, 32, 5, 0, 22050, 1}, Case{16000, 23.3f, 0.05f, 15000, 16000, 0},
                       Case{44100, 8, 2, count - 2000, count - 1, 1}, Case{8000, 50, 7, 0, 7999, 1}}) {
    cSonaCompute s(x.data(), count, c.rate, c.first, c.last, c.windowMs, c.stepMs);
    ASSERT_EQ(s.IsNotValid(), 0);
    s.Prepare(c.emphasis);
    ASSERT_EQ(s.ComputeAll(), 1);
    const int bins = s.GetBinCount();
    for (int k = 0; k < s.GetFrameCount(); k += std::max(1, s.GetFrameCount() / 40)) {
      const auto expected = ReferenceFrame(x, c.first, c.last, s.GetFrameSize(), s.GetStep(), k, c.emphasis);
      ASSERT_EQ(static_cast<int>(expected.size()), bins);
      const float* row = s.GetFrame(k);
      const double largest = double(*std::max_element(expected.begin(), expected.end()));
      for (int b = 0; b < bins; ++b) {
        // Compared as normalised magnitudes (the squares): the root of a value near zero
        // magnifies its rounding.
        const double e = double(expected[b]) * expected[b], v = double(row[b]) * row[b];
        ASSERT_NEAR(v, e, 1e-5 * largest * largest + 1e-5 * e) << c.rate << " frame " << k << " bin " << b;
      }
    }
    // The statistics are those of every stored value.
    StatComputer all(s.GetFrameCount() * bins, s.GetFrame(0));
    EXPECT_NEAR(s.GetMean(), all.Mean(), 1e-6 * all.Mean());
    EXPECT_NEAR(s.GetStdDev(), all.StdDev(), 1e-5 * all.StdDev());
    EXPECT_EQ(s.GetMax(), all.Max());
  }
}

TEST(Sona, FramesSharedOverThreadsAreTheFramesOneByOne) {
  const std::vector<short> x = Speechlike(3 * 22050, 22050, 4);
  const int count = static_cast<int>(x.size());
  cSonaCompute one(x.data(), count, 22050, 100, count - 100, 8, 1);
  one.Prepare(1);
  while (one.ComputeNextFrame() == 0) {
  }
  for (int threads : {1, 3, 0}) {
    cSonaCompute many(x.data(), count, 22050, 100, count - 100, 8, 1);
    many.Prepare(1);
    ASSERT_EQ(many.ComputeAll({}, threads), 1) << threads;
    ASSERT_EQ(many.GetCurrentFrame(), one.GetFrameCount());
    const std::size_t values = static_cast<std::size_t>(one.GetFrameCount()) * one.GetBinCount();
    EXPECT_TRUE(std::equal(one.GetFrame(0), one.GetFrame(0) + values, many.GetFrame(0))) << threads;
    EXPECT_EQ(many.GetMean(), one.GetMean()) << threads;
    EXPECT_EQ(many.GetStdDev(), one.GetStdDev()) << threads;
    EXPECT_EQ(many.GetMax(), one.GetMax()) << threads;
  }
  // A stop asked at once leaves the frames undone, and a later run finishes them.
  cSonaCompute stopped(x.data(), count, 22050, 100, count - 100, 8, 1);
  stopped.Prepare(1);
  EXPECT_EQ(stopped.ComputeAll([] { return true; }, 3), 0);
  EXPECT_LT(stopped.GetCurrentFrame(), stopped.GetFrameCount());
  EXPECT_EQ(stopped.ComputeAll(), 1);
  EXPECT_EQ(stopped.GetMean(), one.GetMean());
}

TEST(Sona, ALongSpanKeepsEveryFewFramesWithinTheStoresBound) {
  // A store bound that holds the frames of six times the step, not of five: every sixth frame.
  const std::vector<short> x = Speechlike(2 * 16000, 16000, 5);
  const int count = static_cast<int>(x.size());
  cSonaCompute full(x.data(), count, 16000, 0, count - 1, 8, 2);
  full.Prepare(0);
  ASSERT_EQ(full.ComputeAll(), 1);
  ASSERT_EQ(full.GetStep(), 32);
  const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(full.GetBinCount());
  const std::size_t bound = frameBytes * static_cast<std::size_t>((count - 1) / (6 * 32) + 2);
  cSonaCompute kept(x.data(), count, 16000, 0, count - 1, 8, 2, bound);
  kept.Prepare(0);
  ASSERT_EQ(kept.ComputeAll(), 1);
  EXPECT_EQ(kept.GetStep(), 6 * 32);
  EXPECT_LE(static_cast<std::size_t>(kept.GetFrameCount()) * frameBytes, bound);
  EXPECT_EQ(kept.GetFrameCount(), (count - 1) / (6 * 32) + 2);
  // The last kept frame may lie past the full sonagram's last, which ends nearer the span's end.
  for (int k = 0; 6 * k < full.GetFrameCount(); ++k) {
    const float* a = kept.GetFrame(k);
    const float* b = full.GetFrame(6 * k);
    ASSERT_TRUE(std::equal(a, a + kept.GetBinCount(), b)) << k;
    EXPECT_EQ(kept.MsToFrame(kept.FrameToMs(k)), k);
    EXPECT_FLOAT_EQ(kept.FrameToMs(k), full.FrameToMs(6 * k));
  }
  // Ten minutes at 44.1 kHz with the 8 ms window and 2 ms step stay within the default bound.
  cSonaCompute tenMinutes(x.data(), count, 44100, 0, 44100 * 600, 8, 2);
  EXPECT_EQ(tenMinutes.IsNotValid(), 0);
  EXPECT_LE(static_cast<std::size_t>(tenMinutes.GetFrameCount()) * tenMinutes.GetBinCount() * sizeof(float),
            cSonaCompute::kStoreBytes);
  EXPECT_EQ(tenMinutes.GetStep() % 88, 0);
}

TEST(StatComputer, KnownArrays) {
  const short shorts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  StatComputer s(8, shorts);
  EXPECT_FLOAT_EQ(s.Mean(), 4.5f);
  EXPECT_FLOAT_EQ(s.Variance(), 5.25f);
  EXPECT_FLOAT_EQ(s.StdDev(), std::sqrt(5.25f));
  EXPECT_EQ(s.Min(), 1.0f);
  EXPECT_EQ(s.Max(), 8.0f);
  EXPECT_EQ(s.Element(2), 3.0f);
  short histogram[7];
  ASSERT_EQ(s.Distribution(7, histogram), 0);
  EXPECT_EQ(std::vector<short>(histogram, histogram + 7), (std::vector<short>{0, 1, 1, 1, 1, 1, 1}));

  const float floats[4] = {-2.5f, 0.5f, 1.5f, 4.5f};
  s.SetData(4, floats);
  EXPECT_FLOAT_EQ(s.Mean(), 1.0f);
  EXPECT_FLOAT_EQ(s.Variance(), (12.25f + 0.25f + 0.25f + 12.25f) / 4);
  EXPECT_EQ(s.Min(), -2.5f);
  EXPECT_EQ(s.Max(), 4.5f);
  torvi::TraceCapture capture;
  EXPECT_EQ(s.Distribution(7, histogram), -1);
  EXPECT_TRUE(capture.Contains("StatComputer::Distribution, array is not short integer"));
  const short negative[3] = {4, -1, 2};
  StatComputer n(3, negative);
  EXPECT_EQ(n.Distribution(7, histogram), -1);
  EXPECT_TRUE(capture.Contains("StatComputer::Distribution, can't do it on negative datas"));
  // More equal values than a 16-bit count holds.
  const std::vector<short> many(40000, 3);
  StatComputer m(40000, many.data());
  ASSERT_EQ(m.Distribution(7, histogram), 0);
  EXPECT_EQ(histogram[3], 32767);
}

TEST(StatComputer, MeanOfMillionsOfValuesStaysExact) {
  // A sonagram's worth of values: a single-precision running sum would stall far below.
  const std::vector<float> values(4'000'000, 0.1f);
  StatComputer s(static_cast<int>(values.size()), values.data());
  EXPECT_NEAR(s.Mean(), 0.1f, 1e-6f);
  EXPECT_NEAR(s.StdDev(), 0.0f, 1e-6f);
}

TEST(StatComputer, WithoutDataAnswersZeroWithItsTrace) {
  StatComputer s;
  torvi::TraceCapture capture;
  EXPECT_EQ(s.Mean(), 0.0f);
  EXPECT_EQ(s.Variance(), 0.0f);
  EXPECT_EQ(s.StdDev(), 0.0f);
  EXPECT_EQ(s.Min(), 0.0f);
  EXPECT_EQ(s.Max(), 0.0f);
  EXPECT_EQ(s.Element(0), 0.0f);
  for (const char* text : {"StatComputer::Mean, not initialized", "StatComputer::Variance, not initialized",
                           "StatComputer::StdDev, not initialized", "StatComputer::Min, not initialized",
                           "StatComputer::Max, not initialized"})
    EXPECT_TRUE(capture.Contains(text)) << text;
  const short x[2] = {1, 2};
  StatComputer empty(0, x);
  EXPECT_EQ(empty.Mean(), 0.0f);
  StatComputer null(2, static_cast<const short*>(nullptr));
  EXPECT_EQ(null.Max(), 0.0f);
}

}  // namespace
