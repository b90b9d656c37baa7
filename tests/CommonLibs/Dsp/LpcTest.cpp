#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "DspLpc.h"
#include "DspLpcSpectrum.h"
#include "DspWindowing.h"
#include "Trace.h"

namespace {

constexpr double kLpcRate = 22050;

// The coefficients 1, a1 .. of the all-pole model with these conjugate pole pairs (radius, Hz).
std::vector<double> PolynomialOfPoles(const std::vector<std::pair<double, double>>& poles) {
  std::vector<double> a = {1.0};
  for (const auto& [radius, hz] : poles) {
    const double b1 = -2 * radius * std::cos(2 * std::numbers::pi * hz / kLpcRate);
    const double b2 = radius * radius;
    std::vector<double> next(a.size() + 2, 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
      next[i] += a[i];
      next[i + 1] += b1 * a[i];
      next[i + 2] += b2 * a[i];
    }
    a = next;
  }
  return a;
}

// n samples of 1 / A(z) driven by white Gaussian noise of the given deviation (pulsePeriod 0), or
// by a train of unit pulses like a voice's glottal closures, after the filter has settled.
std::vector<double> AllPoleProcess(const std::vector<double>& a, int n, unsigned seed, double deviation,
                                   int pulsePeriod = 0) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, deviation);
  const int settle = 2000;
  std::vector<double> y(static_cast<size_t>(settle + n), 0.0);
  for (int t = 0; t < settle + n; ++t) {
    double v = pulsePeriod > 0 ? ((t + static_cast<int>(seed) * 37) % pulsePeriod == 0 ? 1000.0 : 0.0) : gauss(random);
    for (size_t k = 1; k < a.size(); ++k)
      if (t >= static_cast<int>(k)) v -= a[k] * y[t - k];
    y[t] = v;
  }
  return std::vector<double>(y.begin() + settle, y.end());
}

// Rounded to 16 bits; with a peak, scaled so that the largest |sample| is that peak.
std::vector<short> ToShorts(const std::vector<double>& x, double peak = 0) {
  double largest = 0;
  for (double v : x) largest = std::max(largest, std::fabs(v));
  const double gain = peak > 0 && largest > 0 ? peak / largest : 1.0;
  std::vector<short> s(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    s[i] = static_cast<short>(std::lround(std::clamp(x[i] * gain, -32768.0, 32767.0)));
  return s;
}

// The envelope's local maximum nearest the bin of `hz`, searched within `reach` bins.
int PeakNear(const float* env, int bins, double hz, int reach) {
  const int nominal = static_cast<int>(std::lround(hz / (kLpcRate / 2) * bins));
  int best = -1;
  for (int b = std::max(1, nominal - reach); b <= std::min(bins - 2, nominal + reach); ++b)
    if (env[b] > env[b - 1] && env[b] >= env[b + 1] && (best < 0 || env[b] > env[best])) best = b;
  return best < 0 ? -1000 : best;
}

TEST(Lpc, OrderMustFitTheCoefficientArray) {
  torvi::TraceCapture capture;
  struct Case { int n, order; bool valid; };
  for (const Case c : {Case{512, 64, true}, Case{512, 65, false}, Case{512, 0, false}, Case{512, -3, false},
                       Case{65, 64, true}, Case{64, 64, false}, Case{0, 2, false}}) {
    EXPECT_EQ(cLpcSpectrum(c.n, c.order, 0).IsNotValid(), c.valid ? 0 : 1) << c.n << " " << c.order;
  }
  EXPECT_EQ(cLPC(512, 64).IsNotValid(), 0);
  EXPECT_EQ(cLPC(512, 65).IsNotValid(), 1);
  EXPECT_EQ(cLPC(0, 4).IsNotValid(), 1);
  EXPECT_EQ(cLpcSpectrum(512, 14, NAN).IsNotValid(), 1);
  cLpcSpectrum invalid(512, 65, 0);
  std::vector<short> frame(512, 100);
  EXPECT_EQ(invalid.Compute(frame.data(), 0), nullptr);
  EXPECT_EQ(invalid.GetSpectrumSize(), 0);
}

TEST(Lpc, SizesAndSilence) {
  cLpcSpectrum lpc(176, 14, 0);
  ASSERT_EQ(lpc.IsNotValid(), 0);
  EXPECT_EQ(lpc.GetFFTSize(), 256);
  EXPECT_EQ(lpc.GetSpectrumSize(), 129);
  std::vector<short> silence(176, 0);
  const float* env = lpc.Compute(silence.data(), 0);
  ASSERT_NE(env, nullptr);
  for (int i = 0; i < 129; ++i) EXPECT_EQ(env[i], 0.0f) << i;
  // A constant frame equal to the offset is silence as well.
  std::vector<short> offsetOnly(176, 2047);
  env = lpc.Compute(offsetOnly.data(), 2047);
  for (int i = 0; i < 129; ++i) EXPECT_EQ(env[i], 0.0f) << i;
  EXPECT_EQ(lpc.Compute(nullptr, 0), nullptr);
}

TEST(Lpc, PreEmphasisLeavesTheFirstTwoSamplesAndSaturates) {
  cLpcSpectrum lpc(4, 2, 1.0f);
  std::vector<short> frame = {100, 100, 100, 100};
  ASSERT_NE(lpc.Compute(frame.data(), 0), nullptr);
  EXPECT_EQ(frame, (std::vector<short>{100, 100, 0, 0}));
  // 32767 - (-32768) does not fit in 16 bits: it stays at the largest value.
  std::vector<short> alternating = {32767, -32768, 32767, -32768, 32767, -32768};
  cLpcSpectrum six(6, 2, 1.0f);
  ASSERT_NE(six.Compute(alternating.data(), 0), nullptr);
  EXPECT_EQ(alternating, (std::vector<short>{32767, -32768, 32767, -32768, 32767, -32768}));
  cLpcSpectrum partial(4, 2, 0.5f);
  std::vector<short> odd = {7, 7, 7, 7};
  partial.Compute(odd.data(), 0);
  EXPECT_EQ(odd, (std::vector<short>{7, 7, 4, 4}));  // 7 - trunc(3.5)
}

TEST(Lpc, RecoversTheCoefficientsAndTheResonanceOfASecondOrderModel) {
  const auto truth = PolynomialOfPoles({{0.95, 1000}});
  for (unsigned seed : {1u, 2u, 3u}) {
    const auto x = AllPoleProcess(truth, 512, seed, 300);
    // Analysed as the envelope analyses it, under the Hamming window: a rectangular frame would
    // add the prediction errors of its abrupt edges and pull a sharp pole inwards.
    auto samples = ToShorts(x);
    cSignalWindowing window(512);
    std::vector<float> frame(512);
    window.ApplyWindow(1, samples.data(), 0, frame.data());
    double windowEnergy = 0;
    for (int i = 0; i < 512; ++i) windowEnergy += double(window.GetWindow()[i]) * window.GetWindow()[i];
    cLPC lpc(512, 2);
    float a[3];
    const float e = lpc.Compute(frame.data(), a);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_NEAR(a[1], truth[1], 0.05) << seed;
    EXPECT_NEAR(a[2], truth[2], 0.05) << seed;
    // The residual is the driving noise: about 300^2 per sample under the window's energy.
    EXPECT_NEAR(e / windowEnergy, 300.0 * 300.0, 0.25 * 300.0 * 300.0) << seed;

    // The resonance of a noise-driven frame of 512 samples wanders by a few bins from seed to seed
    // (1 kHz lies close to 0 for a pole this broad); a voice-like pulse train pins it.
    auto voiced = ToShorts(AllPoleProcess(truth, 512, seed, 0, 110), 8000);
    cLpcSpectrum spectrum(512, 2, 0);
    const float* env = spectrum.Compute(voiced.data(), 0);
    ASSERT_NE(env, nullptr);
    const int bins = spectrum.GetSpectrumSize();
    const int peak = static_cast<int>(std::max_element(env, env + bins) - env);
    EXPECT_NEAR(peak, 1000 / (kLpcRate / 2) * bins, 2) << seed;
    ASSERT_GT(peak, 0);
    for (int i = 0; i < bins; ++i) ASSERT_TRUE(std::isfinite(env[i])) << i;
  }
}

TEST(Lpc, FindsBothResonancesOfAFourthOrderModel) {
  // Two formant-like resonances under a 200 Hz pulse train, analysed at the spectrogram's order.
  const auto truth = PolynomialOfPoles({{0.97, 500}, {0.95, 1500}});
  for (unsigned seed = 1; seed <= 6; ++seed) {
    auto samples = ToShorts(AllPoleProcess(truth, 512, seed, 0, 110), 8000);
    cLpcSpectrum spectrum(512, 14, 0);
    const float* env = spectrum.Compute(samples.data(), 0);
    ASSERT_NE(env, nullptr);
    const int bins = spectrum.GetSpectrumSize();
    for (double hz : {500.0, 1500.0}) {
      const int peak = PeakNear(env, bins, hz, 4);
      EXPECT_NEAR(peak, hz / (kLpcRate / 2) * bins, 2) << seed << " " << hz;
      // Far above both resonances the envelope is well below them.
      if (peak > 0) {
        EXPECT_LT(env[bins - 10], 0.01f * env[peak]) << seed << " " << hz;
      }
    }
  }
}

TEST(Lpc, DurbinStopsWhereNoErrorIsLeft) {
  // r = {1, 1, 1}: the first order predicts perfectly (e[1] = 0); a second would divide by 0.
  cLPC lpc(8, 2);
  const float r[3] = {1, 1, 1};
  float e[3];
  float a[3];
  lpc.Durbin(r, e, a);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_FLOAT_EQ(a[1], -1.0f);
  EXPECT_EQ(a[2], 0.0f);
  EXPECT_EQ(e[0], 1.0f);
  EXPECT_EQ(e[1], 0.0f);
  EXPECT_EQ(e[2], 0.0f);
  // A constant frame is such a frame: its envelope is finite (zero gain).
  cLpcSpectrum spectrum(64, 8, 0);
  std::vector<short> constant(64, 1000);
  const float* env = spectrum.Compute(constant.data(), 0);
  ASSERT_NE(env, nullptr);
  for (int i = 0; i < spectrum.GetSpectrumSize(); ++i) EXPECT_TRUE(std::isfinite(env[i])) << i;
}

TEST(Lpc, UnstableModelIsLoggedOnceAndStillUsed) {
  cLPC lpc(8, 3);
  torvi::TraceCapture capture;
  const float growing[4] = {1.0f, 0.5f, 0.7f, 0.9f};
  EXPECT_EQ(lpc.Stability(growing), 1);
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"cLPC::Stability error of LP model (delta error)"}));
  capture.Clear();
  const float negative[4] = {1.0f, 0.5f, 0.2f, -0.1f};
  EXPECT_EQ(lpc.Stability(negative), 1);
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"cLPC::Stability error of LP model (alpha <0) "}));
  capture.Clear();
  const float falling[4] = {1.0f, 0.5f, 0.2f, 0.1f};
  EXPECT_EQ(lpc.Stability(falling), 0);
  EXPECT_TRUE(capture.Texts().empty());

  // A model whose recursion ends with a negative error (a non-positive-definite autocorrelation)
  // is reported and gives a finite envelope of zero gain.
  const float r[4] = {1.0f, 0.9f, 0.2f, 0.9f};
  float e[4];
  float a[4];
  lpc.Durbin(r, e, a);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(a[i]) && std::isfinite(e[i])) << i;
  EXPECT_EQ(lpc.Stability(e), 1);
}

TEST(Lpc, HighOrderOnNearlyPredictableFramesStaysFinite) {
  // Rounding at order 64 on a pure tone or a constant pushes the recursion to its limits.
  cLpcSpectrum spectrum(512, 64, 0);
  torvi::TraceCapture capture;
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<short> frame(512);
    for (int i = 0; i < 512; ++i)
      frame[i] = kind == 0 ? 30000 : kind == 1 ? static_cast<short>(30000 * std::sin(2 * std::numbers::pi * 1000 * i / kLpcRate))
                                               : static_cast<short>(i % 2 ? 32767 : -32768);
    const float* env = spectrum.Compute(frame.data(), 0);
    ASSERT_NE(env, nullptr);
    for (int i = 0; i < spectrum.GetSpectrumSize(); ++i) ASSERT_TRUE(std::isfinite(env[i])) << kind << " " << i;
  }
  size_t reports = 0;
  for (const auto& t : capture.Texts()) reports += t.find("cLPC::Stability") == 0;
  EXPECT_LE(reports, 3u);  // at most once a frame
}

}  // namespace
