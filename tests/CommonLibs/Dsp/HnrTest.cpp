#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "DspHnr.h"
#include "DspSigfft.h"
#include "SyntheticVoice.h"

namespace {

constexpr int kVoiceRate = 22050;
constexpr int kSpan = 4095;  // the harmonic page's span: N = 4096, B = 2049

// The harmonic page's call on a span of 16-bit samples.
HnrResult HnrOf(const short* x) {
  cSigFFTcompute fft(kSpan);
  const float* X = fft.ComputeSpectrum(x, 1);
  HnrResult r;
  ComputeHnr(kVoiceRate / 2.0f, 50, 500, X, fft.GetSpectrumSize(), 2.0f * fft.GetSize() / kSpan, &r);
  return r;
}

// Ten harmonics of f0 falling at 6 dB per octave, plus Gaussian noise of the given deviation.
std::vector<short> HarmonicTone(double f0, double noiseDeviation, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, noiseDeviation);
  std::vector<short> x(kSpan);
  for (int i = 0; i < kSpan; ++i) {
    double v = 0;
    for (int h = 1; h <= 10 && h * f0 < kVoiceRate / 2.0; ++h) v += 6000 * std::sin(2 * std::numbers::pi * h * f0 * i / kVoiceRate) / h;
    x[i] = static_cast<short>(std::lround(v + (noiseDeviation > 0 ? noise(random) : 0.0)));
  }
  return x;
}

// A magnitude spectrum of 2049 bins: a floor of 1 with a peak of 100 / h on every multiple h of
// the F0 bin.
std::vector<float> CombSpectrum(int f0Bin) {
  std::vector<float> X(2049, 1.0f);
  for (int h = 1; h * f0Bin < 2049; ++h) X[h * f0Bin] = 100.0f / h;
  return X;
}

TEST(Hnr, HarmonicPageGeometryAtTwentyTwoKilohertz) {
  cSigFFTcompute fft(kSpan);
  ASSERT_EQ(fft.GetSize(), 4096);
  ASSERT_EQ(fft.GetSpectrumSize(), 2049);
  // F0 is searched strictly inside bins 9 and 92: 10 to 91.
  struct Case { int bin; bool found; };
  for (const Case c : {Case{9, false}, Case{10, true}, Case{37, true}, Case{91, true}, Case{92, false}}) {
    const auto X = CombSpectrum(c.bin);
    HnrResult r;
    ComputeHnr(11025, 50, 500, X.data(), 2049, 2.0005f, &r);
    if (c.found) {
      EXPECT_FLOAT_EQ(r.f0, c.bin * 11025.0f / 2049) << c.bin;
      // Half width 2: five bins per harmonic hold the floor as well as the peak.
      EXPECT_GT(r.sr, 50) << c.bin;
    } else {
      EXPECT_EQ(r.f0, -1.0f) << c.bin;
      EXPECT_EQ(r.sr, 0.0f) << c.bin;
      EXPECT_EQ(r.hnr, 0.0f) << c.bin;
    }
  }
  HnrResult r;
  r.sr = 5;
  ComputeHnr(0, 50, 500, CombSpectrum(37).data(), 2049, 2, &r);
  EXPECT_EQ(r.sr, 0.0f);
  EXPECT_EQ(r.f0, 0.0f);
}

TEST(Hnr, HarmonicToneHasItsF0AndNearlyAllItsEnergyInHarmonics) {
  const auto x = HarmonicTone(200, 0, 1);
  const HnrResult r = HnrOf(x.data());
  // Bins are 5.38 Hz apart (bin 37 is 198.8 Hz): F0 reads the tone from its harmonics' peaks.
  EXPECT_NEAR(r.f0, 200, 0.3);
  EXPECT_GT(r.sr, 99);
  EXPECT_GT(r.hnr, 1000);
  EXPECT_LT(r.nne, -30);
  EXPECT_GT(r.srHf, 99);
}

TEST(Hnr, FollowsTheHarmonicToNoiseRatioOfAGeneratedVoice) {
  // The noise inside the harmonic lobes (5 bins in every F0 spacing) counts as harmonic, so the
  // measure reads up to about 1.5 dB high at 10 dB; a lobe narrower than the window's main lobe
  // would read many dB low at 30 dB.
  struct Speaker { torvi::test::VoiceSettings settings; double f0; };
  for (const Speaker& speaker : {Speaker{torvi::test::MaleVoice(torvi::test::Vowel::A), 130},
                                 Speaker{torvi::test::FemaleVoice(torvi::test::Vowel::I), 220}}) {
    double previous = INFINITY;
    for (double hnrDb : {30.0, 20.0, 10.0}) {
      torvi::test::VoiceSettings s = speaker.settings;
      s.sampleRate = kVoiceRate;
      s.f0Hz = speaker.f0;
      s.hnrDb = hnrDb;
      s.seed = 17;
      const auto v = torvi::test::MakeSyntheticVoice(s);
      const size_t start = static_cast<size_t>(v.phonationStartMs * kVoiceRate / 1000) + 2000;
      const HnrResult r = HnrOf(v.speech.data() + start);
      EXPECT_NEAR(r.f0, speaker.f0, 6) << hnrDb;
      ASSERT_GT(r.hnr, 0) << hnrDb;
      EXPECT_LT(r.hnr, previous) << hnrDb;
      previous = r.hnr;
      EXPECT_NEAR(10 * std::log10(r.hnr), v.HnrDb(), 2.0) << speaker.f0 << " Hz, designed " << hnrDb;
    }
  }
}

TEST(Hnr, NoiseAloneNeverLooksLikeAVoice) {
  // Harmonic summation has no voicing decision: in noise the lowest candidate bins have the most
  // multiples and win, and lobes of 5 bins every 10 or so, each on a local maximum, then hold
  // about 60 % of the energy; a voice even at 10 dB holds over 90 %.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 3000.0);
    std::vector<short> x(kSpan);
    for (short& v : x) v = static_cast<short>(std::lround(gauss(random)));
    const HnrResult r = HnrOf(x.data());
    if (r.f0 == -1.0f) continue;
    EXPECT_LT(r.sr, 70) << seed << " f0 " << r.f0;
    EXPECT_LT(r.hnr, 2.5) << seed;
    EXPECT_GT(r.nne, -5.5) << seed;
  }
}

TEST(Hnr, FindF0BinPrefersTheLowerOfEqualSumsAndSkipsNonPeaks) {
  // Two peaks of equal harmonic sums (their multiples are empty): the lower wins.
  std::vector<float> X(30, 0.0f);
  X[9] = 5;
  X[13] = 5;
  EXPECT_EQ(FindF0Bin(X.data(), 30, 8, 16), 9);
  // The best sum sits on a slope (bin 12, below its neighbour 13): the next candidate is taken.
  std::vector<float> Y(40, 0.0f);
  Y[12] = 50;
  Y[13] = 60;
  Y[24] = 50;
  Y[36] = 50;
  EXPECT_EQ(FindF0Bin(Y.data(), 40, 10, 14), 13);
  // A flat spectrum has no peak at all; an empty band finds nothing.
  std::vector<float> flat(40, 1.0f);
  EXPECT_EQ(FindF0Bin(flat.data(), 40, 2, 30), -1);
  EXPECT_EQ(FindF0Bin(Y.data(), 40, 14, 14), -1);
  EXPECT_EQ(FindF0Bin(nullptr, 40, 2, 30), -1);
}

TEST(Hnr, OverlappingHarmonicLobesCountEachBinOnce) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  std::vector<float> X(513);
  for (float& v : X) v = value(random);
  const double whole = SpectrumEnergy(X.data(), 513, 1, 513);
  for (int f0Bin = 1; f0Bin <= 12; ++f0Bin) {
    for (float halfWidth : {0.0f, 1.5f, 2.0f, 3.7f, 8.0f}) {
      for (HarmonicEdge edge : {HarmonicEdge::kRounded, HarmonicEdge::kFractional}) {
        EXPECT_LE(HarmonicEnergy(X.data(), 513, 1, 513, f0Bin, halfWidth, edge), whole * (1 + 1e-12))
            << f0Bin << " " << halfWidth;
      }
    }
  }
  // A low F0 allowed into the search: the harmonic share stays a share.
  const auto comb = CombSpectrum(3);
  HnrResult r;
  ComputeHnr(11025, 10, 500, comb.data(), 2049, 2, &r);
  ASSERT_GT(r.f0, 0);
  EXPECT_LE(r.sr, 100.0f);
  EXPECT_GE(r.nne, -1000.0f);
}

TEST(Hnr, HarmonicEnergyEdgeRules) {
  // One harmonic at bin 10 with neighbours 1 .. 4 bins away of magnitudes 4, 3, 2, 1.
  std::vector<float> X(64, 0.0f);
  X[10] = 5;
  for (int d = 1; d <= 4; ++d) X[10 - d] = X[10 + d] = static_cast<float>(5 - d);
  // Rounded: 1.6 -> 2 bins each side. Fractional: 1 bin each side, then 0.6 of bins 8 and 12.
  EXPECT_DOUBLE_EQ(HarmonicEnergy(X.data(), 64, 1, 11, 10, 1.6f, HarmonicEdge::kRounded), 25 + 2 * 16 + 2 * 9);
  const double f = double(1.6f) - 1;
  EXPECT_NEAR(HarmonicEnergy(X.data(), 64, 1, 11, 10, 1.6f, HarmonicEdge::kFractional),
              25 + 2 * 16 + 2 * f * f * 9, 1e-9);
  // Harmonics start at the first multiple not below `from` (here 30, in silence), and stop before
  // `to`.
  EXPECT_EQ(HarmonicEnergy(X.data(), 64, 21, 64, 10, 1.6f), 0.0);
  EXPECT_EQ(HarmonicEnergy(X.data(), 64, 1, 10, 10, 1.6f), 0.0);
  EXPECT_EQ(SpectrumEnergy(X.data(), 64, -5, 1000), 25 + 2 * (16 + 9 + 4 + 1));
}

TEST(Hnr, ZoneSpectrumLevels) {
  struct Case { double v, fft, lpc; };
  for (const Case c : {Case{1, 0, -20}, Case{10, 20, 0}, Case{100, 40, 20}, Case{0.1, -20, -20}, Case{0.05, -20, -20},
                       Case{1e-9, -20, -20}, Case{0, 0, 0}, Case{-3, 0, 0}}) {
    EXPECT_NEAR(SpectrumLevelDb(c.v), c.fft, 1e-9) << c.v;
    EXPECT_NEAR(LpcEnvelopeLevelDb(c.v), c.lpc, 1e-9) << c.v;
  }
}

}  // namespace
