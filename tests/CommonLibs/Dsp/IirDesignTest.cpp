/*
 * Checks IIR filter design, the filter that applies it to 16-bit samples, and the complex
 * arithmetic class. A design takes its parameters, is computed by Design(), and only then gives a
 * useful order, coefficients and magnitude; the tests compare these with closed-form prototypes,
 * or hand the coefficients to a filter and look at the samples that come out. The filter in turn
 * needs a signal before it can run. Bessel low-passes get the closest look, at three cut-offs,
 * with an independent cascade of biquads as reference. The remaining tests cover refused or
 * invalid parameters, the traced text and the printed output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "DspFiltering.h"
#include "MathComplex.h"
#include "SyntheticVoice.h"
#include "ToneFixtures.h"
#include "Trace.h"

namespace {

// Filter() hands this rate to every signal, so a design meant for Filter() has to be made at this
// rate too.
constexpr double kAeroRate = 6250.0;

// For amplitude ratios, hence the factor 20: a gain of 0.7079 gives -3.0 dB.
double Db(double gain) { return 20.0 * std::log10(gain); }

// Low-pass callers may put the corner in either f1 or f2 and leave the other at 0; the tests below
// do both. A failed design is reported but still returned, so the caller's own checks run on it.
IirDesign Designed(int family, int response, int order, double fs, double f1, double f2, double ripple = 0.0) {
  IirDesign d;
  d.SetParameters(family, response, order, fs, f1, f2, ripple);
  EXPECT_EQ(d.Design(), 0);
  return d;
}

// The group delay in samples at w (rad/sample) of b(z^-1) / a(z^-1), from the derivative of the
// phase of each polynomial: Re(sum k c_k e^-jwk / sum c_k e^-jwk).
double GroupDelay(const IirDesign& d, double w) {
  auto delay = [&](const double* c) {
    std::complex<double> s, ks;
    for (int k = 0; k <= d.Order(); ++k) {
      const std::complex<double> e = std::polar(c[k], -w * k);
      s += e;
      ks += static_cast<double>(k) * e;
    }
    // A pure delay shows why this works: for c = {0, 1} both sums equal e^-jw and the ratio is 1
    // sample. At a zero of the polynomial on the unit circle the ratio would be 0 / 0, so callers
    // stay well below half the sampling rate.
    return (ks / s).real();
  };
  // The phase of a quotient is the difference of the phases, and so is its delay.
  return delay(d.Numerator()) - delay(d.Denominator());
}

std::vector<short> Filter(const IirDesign& d, const std::vector<short>& in) {
  IirFilter f(true);
  EXPECT_EQ(f.SetSignal(kAeroRate, static_cast<int>(in.size()), in.data()), 1);
  EXPECT_EQ(f.Run(d.Numerator(), d.Denominator(), d.Order()), 1);
  return f.TakeOutput();
}

// The order-8 Bessel sections (3 dB-normalised) of the aerodynamic low-pass.
constexpr double kBessel8[4][2] = {{0.372765, 0.208745}, {0.720236, 0.262125}, {0.975366, 0.297924}, {1.11125, 0.316161}};

// The same filter as four biquads in cascade, in double precision, rounded as the filter rounds.
std::vector<short> BesselCascade(double cutOff, const std::vector<short>& in) {
  // The tangent pre-warps the cut-off so that the bilinear transform puts it exactly at cutOff.
  const double k = std::tan(std::numbers::pi * cutOff / kAeroRate);
  std::vector<double> v(in.begin(), in.end());
  for (const auto& s : kBessel8) {
    const double t = 1.0 / (k * k + s[0] * k + s[1]);
    // Substituting s = (1 - z^-1) / (k (1 + z^-1)) in 1 / (1 + a s + b s^2) gives these terms, and
    // t scales the leading denominator coefficient to 1. The denominator then sums to 4 k^2 t, as
    // does the numerator b0 (1 + 2 + 1), so each section has gain 1 at 0 Hz.
    const double b0 = k * k * t, a1 = 2.0 * (k * k - s[1]) * t, a2 = (k * k - s[0] * k + s[1]) * t;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // The whole signal passes through one section before the next starts, overwriting v in place
    // and staying unrounded between sections.
    for (double& x : v) {
      const double y = b0 * (x + 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
      // The older value moves first, and x is saved in x1 before the next line replaces it with
      // the output.
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      x = y;
    }
  }
  std::vector<short> out(in.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Halves round upwards, so 2.5 becomes 3 and -2.5 becomes -2, where lround would give -3. The
    // clamp comes before the cast, which could not hold a larger value.
    out[i] = static_cast<short>(std::clamp(std::floor(v[i] + 0.5), -32768.0, 32767.0));
  }
  return out;
}

// The parameter is the cut-off in Hz.
class AerodynamicBessel : public ::testing::TestWithParam<double> {};

TEST_P(AerodynamicBessel, HasTheBesselResponse) {
  const double fc = GetParam();
  const IirDesign d = Designed(IirDesign::kBessel, IirDesign::kLowPass, 8, kAeroRate, fc, 0.0);
  EXPECT_EQ(d.Order(), 8);
  EXPECT_NEAR(d.Magnitude(0.0), 1.0, 1e-6);
  EXPECT_NEAR(Db(d.Magnitude(fc)), -3.0, 0.1);
  // Far in the stop band the slope tends to 8 x 6 dB per octave.
  EXPECT_LT(Db(d.Magnitude(8.0 * fc)), -70.0);
  // The delay at 0 Hz of prod 1 / (1 + a s + b s^2) is sum a (in units of 1 / cut-off), and a
  // Bessel filter keeps it nearly constant through most of its pass band; the bilinear transform
  // stretches the digital delay by the slope of its frequency warping, sec^2(w / 2).
  const double k = std::tan(std::numbers::pi * fc / kAeroRate);
  double sumA = 0;
  for (const auto& s : kBessel8) sumA += s[0];
  const double delay0 = GroupDelay(d, 1e-6);
  // Near 0 Hz one radian per sample is 1 / (2k) in units of the cut-off, which turns sumA into
  // samples: at 125 Hz, 3.1796 / (2 x 0.0629) is about 25.3.
  EXPECT_NEAR(delay0, sumA / (2.0 * k), 0.005 * delay0);
  // The bound is 0.61 and not 0.6 so that rounding in the repeated addition cannot drop the sixth
  // and last step.
  for (double f = 0.1 * fc; f <= 0.61 * fc; f += 0.1 * fc) {
    const double w = 2.0 * std::numbers::pi * f / kAeroRate;
    // The correction exceeds the 0.2 % tolerance: for a 500 Hz cut-off at f = 300 Hz it is about
    // 1.023.
    const double warp = 1.0 / (std::cos(w / 2.0) * std::cos(w / 2.0));
    EXPECT_NEAR(GroupDelay(d, w) / warp, delay0, 0.002 * delay0) << f;
  }
}

TEST_P(AerodynamicBessel, ConstantAndStepSettleWithoutLimitCycle) {
  const double fc = GetParam();
  const IirDesign d = Designed(IirDesign::kBessel, IirDesign::kLowPass, 8, kAeroRate, 0.0, fc);
  // Level 1 is the smallest non-zero sample, where a filter feeding back rounded outputs would
  // most easily stick or oscillate.
  for (const short level : {short{12345}, short{-20000}, short{1}}) {
    std::vector<short> in(static_cast<std::size_t>(kAeroRate), level);
    std::fill(in.begin(), in.begin() + 100, short{0});  // a step at sample 100
    const std::vector<short> out = Filter(d, in);
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    // The analog Bessel step overshoots by 0.34 %; the warping of the bilinear transform raises
    // that to 2.5 % at 500 Hz on 6250 Hz.
    EXPECT_LE(std::abs(level > 0 ? *hi : *lo), std::abs(level) * (fc < 300 ? 1.01 : 1.03) + 1) << fc << " " << level;
    // Undershoot on the far side of zero, mirrored for negative levels: for -20000 the highest
    // output may be 201. The extra 1 leaves room for rounding.
    EXPECT_GE(level > 0 ? *lo : -*hi, -std::abs(level) * 0.01 - 1) << fc << " " << level;
    // The second half must equal the level exactly, since a limit cycle could be as small as one
    // unit.
    for (std::size_t i = out.size() / 2; i < out.size(); ++i) ASSERT_EQ(out[i], level) << fc << " at " << i;
  }
}

TEST_P(AerodynamicBessel, DirectFormMatchesTheCascadeOnNoise) {
  const double fc = GetParam();
  const IirDesign d = Designed(IirDesign::kBessel, IirDesign::kLowPass, 8, kAeroRate, 0.0, fc);
  torvi::test::SeededNoise noise(33);
  std::vector<short> in(60000);
  // The clamp keeps rare large Gaussian values within the range of short before the cast.
  for (short& s : in) s = static_cast<short>(std::lround(std::clamp(6000.0 * noise.Gaussian(), -32000.0, 32000.0)));
  const std::vector<short> direct = Filter(d, in);
  const std::vector<short> cascade = BesselCascade(fc, in);
  int worst = 0;
  // Both shorts are promoted to int, so the difference cannot wrap.
  for (std::size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::abs(direct[i] - cascade[i]));
  // The two structures accumulate different rounding errors, so a value close to a half may land
  // on either neighbouring integer.
  EXPECT_LE(worst, 1) << fc;
}

INSTANTIATE_TEST_SUITE_P(CutOffs, AerodynamicBessel, ::testing::Values(125.0, 250.0, 500.0));

TEST(IirFilter, SaturatesInsteadOfWrapping) {
  const IirDesign d = Designed(IirDesign::kBessel, IirDesign::kLowPass, 8, kAeroRate, 0.0, 500.0);
  std::vector<short> in(6250);
  // A square wave with 125 samples per half period, 25 Hz at this rate, so the filter has time to
  // settle between edges.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i / 125) % 2 == 0 ? 32767 : -32767;
  const std::vector<short> out = Filter(d, in);
  // The overshoot reaches both rails; a wrap would show as a jump of nearly full range.
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  // The input stops at -32767, so only a clamped overshoot can reach -32768.
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
  int largestJump = 0;
  for (std::size_t i = 1; i < out.size(); ++i) largestJump = std::max(largestJump, std::abs(out[i] - out[i - 1]));
  EXPECT_LT(largestJump, 40000);
  for (std::size_t i = 60; i < out.size(); ++i) {
    // The first 60 samples after each edge are skipped, as the delayed output still crosses zero
    // there.
    if (i % 125 >= 60) {
      ASSERT_EQ(out[i] > 0, in[i] > 0) << i;
    }
  }
}

// The squared magnitude of the analog prototype at its normalised frequency W.
double Prototype(int family, int n, double ripple, double w) {
  // The root is taken for both families, so the result compares directly with Magnitude(). At w =
  // 1 a Butterworth gives 0.7071 for any order; the even power also accepts the negative w of a
  // band-pass below its centre.
  if (family == IirDesign::kButterworth) return 1.0 / std::sqrt(1.0 + std::pow(w, 2.0 * n));
  // Chosen so that the gain at w = 1, where the Chebyshev polynomial is 1, is the ripple: 1 dB
  // gives eps2 = 0.2589 and a gain of 0.891.
  const double eps2 = std::pow(10.0, ripple / 10.0) - 1.0;
  const double aw = std::abs(w);
  // The polynomial needs its hyperbolic form above 1, where acos is not defined. Dropping the sign
  // of w is harmless because tn is squared.
  const double tn = aw <= 1.0 ? std::cos(n * std::acos(aw)) : std::cosh(n * std::acosh(aw));
  return 1.0 / std::sqrt(1.0 + eps2 * tn * tn);
}

// Butterworth and Chebyshev designs against the closed forms of the bilinear transform: the
// prototype frequency W of a digital w for each response.
TEST(IirDesign, ButterworthAndChebyshevFollowTheirPrototypes) {
  struct Case { int family, response, order; double f1, f2, ripple; };
  const Case cases[] = {
      {1, 1, 1, 0, 1000, 0}, {1, 1, 2, 0, 500, 0}, {1, 1, 5, 0, 2500, 0}, {1, 1, 8, 0, 125, 0},
      {1, 3, 1, 0, 1000, 0}, {1, 3, 4, 0, 300, 0}, {1, 3, 7, 0, 3000, 0},
      {1, 2, 1, 500, 1500, 0}, {1, 2, 2, 300, 3400, 0}, {1, 2, 3, 1000, 1200, 0}, {1, 2, 6, 1000, 2000, 0},
      {1, 4, 2, 900, 1100, 0}, {1, 4, 3, 500, 2000, 0},
      {2, 1, 3, 0, 1000, 0.5}, {2, 1, 4, 0, 800, 1.0}, {2, 1, 5, 0, 2000, 3.0}, {2, 3, 4, 0, 1500, 1.0},
      {2, 2, 3, 700, 1400, 0.5}, {2, 2, 4, 700, 1400, 2.0}, {2, 4, 2, 1000, 1600, 1.0},
  };
  const double fs = 8000.0;
  for (const Case c : cases) {
    const IirDesign d = Designed(c.family, c.response, c.order, fs, c.f1, c.f2, c.ripple);
    const bool band = c.response == 2 || c.response == 4;
    // The band transforms replace each prototype pole by two, which doubles the order.
    EXPECT_EQ(d.Order(), band ? 2 * c.order : c.order);
    const double t = std::tan(std::numbers::pi * (band ? c.f2 - c.f1 : c.f2) / fs);
    const double centre = std::cos(std::numbers::pi * (c.f1 + c.f2) / fs) / std::cos(std::numbers::pi * (c.f2 - c.f1) / fs);
    // Starting at 10 in steps of 37 the last frequency is 3969 Hz, so neither 0 nor fs / 2 is hit,
    // where the tangent or sine in a divisor would vanish.
    for (double f = 10.0; f < fs / 2.0; f += 37.0) {
      const double w = 2.0 * std::numbers::pi * f / fs;
      double proto = 0;
      switch (c.response) {
        case 1: proto = std::tan(w / 2.0) / t; break;
        case 3: proto = t / std::tan(w / 2.0); break;
        // This runs from -1 at f1 through 0 at the centre to 1 at f2, so both edges fall on the
        // prototype's corner. The band-stop below is its reciprocal.
        case 2: proto = (centre - std::cos(w)) / (t * std::sin(w)); break;
        case 4: proto = t * std::sin(w) / (centre - std::cos(w)); break;
      }
      const double expected = Prototype(c.family, c.order, c.ripple, proto);
      // The absolute part of the tolerance governs deep in the stop band, where a relative one
      // would ask for more digits than the design keeps.
      ASSERT_NEAR(d.Magnitude(f), expected, 1e-6 + 1e-5 * expected)
          << "family " << c.family << " response " << c.response << " order " << c.order << " at " << f;
    }
    const double corner = c.family == 1 ? 1.0 / std::sqrt(2.0) : std::pow(10.0, -c.ripple / 20.0);
    EXPECT_NEAR(d.Magnitude(c.f2), corner, 1e-6) << c.family << " " << c.response << " " << c.order;
    if (c.response == 2) {
      // The centre lies where the prototype frequency is 0, not midway between the corners: for
      // 500 to 1500 Hz it is about 890 Hz.
      const double w0 = std::acos(centre) * fs / (2.0 * std::numbers::pi);
      // An even Chebyshev polynomial is 1 or -1 at 0, so an even order sits at the bottom of its
      // ripple there; an odd one is 0 and gives full gain.
      EXPECT_NEAR(d.Magnitude(w0), c.family == 1 || c.order % 2 == 1 ? 1.0 : corner, 1e-6);
    }
  }
}

TEST(IirDesign, FilteringATonePassesItAtTheDesignedGain) {
  const IirDesign d = Designed(IirDesign::kButterworth, IirDesign::kBandPass, 3, kAeroRate, 200.0, 600.0);
  for (const double f : {100.0, 200.0, 350.0, 600.0, 1200.0}) {
    const std::vector<short> in = torvi::test::MakeTone(f, kAeroRate, 12500, 20000.0);
    const std::vector<short> out = Filter(d, in);
    // Only the second half is measured, after the onset has died away, and dividing by the input's
    // measured amplitude cancels any error in the generated tone.
    EXPECT_NEAR(torvi::test::ToneAmplitude(out, 6250, 12500) / torvi::test::ToneAmplitude(in, 6250, 12500),
                d.Magnitude(f), 0.003) << f;
  }
}

TEST(IirDesign, SetParametersKeepsThePreviousValueOfAnInvalidOne) {
  const double fs = 8000.0;
  // The valid starting point, which each case then overwrites with a second call: an entry that is
  // refused must leave the value set here.
  auto base = [&] {
    IirDesign d;
    d.SetParameters(1, 1, 3, fs, 0.0, 1000.0, 1.0);
    return d;
  };
  const double kHalf = 1.0 / std::sqrt(2.0);
  struct Case {
    const char* what;
    int family, response, order;
    double fs, f1, f2, ripple;
    int expectedOrder;
    double at, expectedMagnitude;
  };
  const Case cases[] = {
      {"family 0", 0, 1, 3, fs, 0, 1000, 1, 3, 1000, kHalf},
      {"family 4", 4, 1, 3, fs, 0, 1000, 1, 3, 1000, kHalf},
      {"Bessel odd order", 3, 1, 3, fs, 0, 1000, 1, 4, 1000, kHalf},
      {"response 0", 1, 0, 3, fs, 0, 1000, 1, 3, 0, 1.0},
      {"response 5", 1, 5, 3, fs, 0, 1000, 1, 3, 0, 1.0},
      {"high-pass", 1, 3, 3, fs, 0, 1000, 1, 3, 0, 0.0},
      {"negative order", 1, 1, -1, fs, 0, 1000, 1, 3, 1000, kHalf},
      {"negative rate", 1, 1, 3, -8000, 0, 1000, 1, 3, 1000, kHalf},
      {"corner at fs / 2", 1, 1, 3, fs, 0, 4000, 1, 3, 1000, kHalf},
      {"corner above fs / 2", 1, 1, 3, fs, 0, 5000, 1, 3, 1000, kHalf},
      {"negative corner", 1, 1, 3, fs, 0, -10, 1, 3, 1000, kHalf},
      {"corner not a number", 1, 1, 3, fs, 0, std::nan(""), 1, 3, 1000, kHalf},
      {"corners swapped", 1, 1, 3, fs, 1500, 0, 1, 3, 1500, kHalf},
      {"Chebyshev ripple 0", 2, 1, 3, fs, 0, 1000, 0, 3, 1000, std::pow(10.0, -1.0 / 20.0)},
      {"negative ripple", 2, 1, 3, fs, 0, 1000, -1, 3, 1000, std::pow(10.0, -1.0 / 20.0)},
  };
  for (const Case& c : cases) {
    IirDesign d = base();
    d.SetParameters(c.family, c.response, c.order, c.fs, c.f1, c.f2, c.ripple);
    ASSERT_EQ(d.Design(), 0) << c.what;
    EXPECT_DOUBLE_EQ(d.Nyquist(), 4000.0) << c.what;
    EXPECT_EQ(d.Order(), c.expectedOrder) << c.what;
    // The probe frequency tells the outcomes apart: at 0 Hz a kept low-pass gives 1, while the
    // accepted change to high-pass gives 0.
    EXPECT_NEAR(d.Magnitude(c.at), c.expectedMagnitude, 1e-6) << c.what;
  }
  // Band corners given high first are swapped: the band's edges are its 3 dB points.
  IirDesign band;
  band.SetParameters(1, 2, 2, fs, 2000.0, 1000.0, 0.0);
  ASSERT_EQ(band.Design(), 0);
  EXPECT_NEAR(band.Magnitude(1000.0), kHalf, 1e-6);
  EXPECT_NEAR(band.Magnitude(2000.0), kHalf, 1e-6);
}

TEST(IirDesign, RefusesWhatItCannotDesign) {
  struct Case { const char* what; int family, response, order; double fs, f1, f2, ripple; };
  const Case cases[] = {
      {"no rate", 1, 1, 4, 0, 0, 0, 0},
      {"no corner", 1, 1, 4, 8000, 0, 0, 0},
      {"band without width", 1, 2, 4, 8000, 0, 1000, 0},
      {"Chebyshev never given a ripple", 2, 1, 4, 8000, 0, 1000, 0},
      {"Bessel beyond its table", 3, 1, 13, 8000, 0, 1000, 0},
      {"Bessel band-pass", 3, 2, 4, 8000, 500, 1000, 0},
      {"band order beyond the root table", 1, 2, 13, 8000, 500, 1000, 0},
  };
  for (const Case c : cases) {
    // A fresh object for each case, so a rejected value has no earlier valid one to fall back on,
    // unlike in the test above.
    IirDesign d;
    d.SetParameters(c.family, c.response, c.order, c.fs, c.f1, c.f2, c.ripple);
    torvi::TraceCapture capture;
    EXPECT_EQ(d.Design(), -1) << c.what;
    EXPECT_TRUE(capture.Contains("IirDesign::Design : bad parameters")) << c.what;
    EXPECT_EQ(d.Order(), 0) << c.what;
    // After a refusal the design can still be queried and answers 0.
    EXPECT_EQ(d.Magnitude(100.0), 0.0) << c.what;
  }
}

TEST(IirDesign, TracesSectionsAndPrintsItsTable) {
  IirDesign d;
  d.SetParameters(3, 1, 4, kAeroRate, 0.0, 500.0, 0.0);
  torvi::TraceCapture capture;
  ASSERT_EQ(d.Design(), 0);
  EXPECT_TRUE(capture.Contains("\nSection : 2\n"));
  EXPECT_TRUE(capture.Contains("\nB0="));
  EXPECT_TRUE(capture.Contains("\nA0=1.000000e+00  A1="));
  capture.Clear();
  d.Print();
  EXPECT_EQ(capture.Texts().front(), "z plane Denominator\tNumerator\n");
  EXPECT_EQ(capture.Texts().size(), 6u);
  EXPECT_FALSE(capture.Contains("poles "));

  IirDesign b = Designed(1, 1, 3, 8000.0, 0.0, 1000.0);
  // The design just made was traced into the same capture, so it is cleared before counting what
  // Print() writes.
  capture.Clear();
  b.Print();
  int poles = 0, zeros = 0;
  for (const std::string& t : capture.Texts()) {
    // rfind with position 0 matches only at the start of the text, and the comparison adds 0 or 1.
    poles += t.rfind("poles ", 0) == 0;
    zeros += t.rfind("zeros ", 0) == 0;
  }
  EXPECT_EQ(poles, 2);  // the real pole and one of the pair
  EXPECT_EQ(zeros, 3);  // three at z = -1
}

TEST(IirDesign, OddBesselOrderKeepsTheWholeProduct) {
  for (const int n : {1, 3, 5, 7}) {
    const IirDesign d = Designed(IirDesign::kBessel, IirDesign::kLowPass, n, kAeroRate, 0.0, 250.0);
    // Bessel filters are built from second-order sections, so an odd order is rounded up: 1
    // becomes 2 and 7 becomes 8.
    EXPECT_EQ(d.Order(), n + 1);
    EXPECT_NEAR(d.Magnitude(0.0), 1.0, 1e-6) << n;
    EXPECT_NEAR(Db(d.Magnitude(250.0)), -3.0, 0.1) << n;
    const IirDesign h = Designed(IirDesign::kBessel, IirDesign::kHighPass, n, kAeroRate, 0.0, 250.0);
    // A high-pass has its unit gain at half the sampling rate instead of at 0 Hz.
    EXPECT_NEAR(h.Magnitude(kAeroRate / 2.0), 1.0, 1e-6) << n;
    EXPECT_NEAR(Db(h.Magnitude(250.0)), -3.0, 0.1) << n;
  }
}

TEST(IirFilter, SetSignalAndRunRefuseMissingData) {
  IirFilter f(true);
  const short samples[4] = {1, 2, 3, 4};
  struct Case { double fs; int n; const short* s; };
  // Each case spoils just one argument: the count, the rate or the pointer.
  for (const Case c : {Case{6250, 0, samples}, Case{0, 4, samples}, Case{6250, 4, nullptr}}) {
    torvi::TraceCapture capture;
    EXPECT_EQ(f.SetSignal(c.fs, c.n, c.s), 0);
    EXPECT_TRUE(capture.Contains("SetSignal : bad parameters"));
  }
  const double b[2] = {1.0, 0.0};
  const double a[2] = {1.0, 0.0};
  EXPECT_EQ(f.Run(b, a, 1), 0);  // no signal yet
  ASSERT_EQ(f.SetSignal(6250, 4, samples), 1);
  // The output is already allocated and zeroed once a signal is set, before any run.
  EXPECT_EQ(std::vector<short>(f.Output(), f.Output() + 4), std::vector<short>(4, 0));
  const double zero[2] = {0.0, 0.0};
  // A leading denominator coefficient of 0 is refused, as the recursion has to divide by it.
  EXPECT_EQ(f.Run(b, zero, 1), 0);
  EXPECT_EQ(f.Run(b, a, -1), 0);
  // The refused runs have not lost the signal: the identity filter still returns the four samples.
  ASSERT_EQ(f.Run(b, a, 1), 1);
  EXPECT_EQ(std::vector<short>(f.Output(), f.Output() + 4), std::vector<short>({1, 2, 3, 4}));
}

TEST(MathComplex, Arithmetic) {
  const MathComplex a(3.0, 4.0);
  const MathComplex b(1.0, -2.0);
  auto expect = [](MathComplex z, double re, double im) {
    EXPECT_NEAR(z.Re(), re, 1e-12);
    EXPECT_NEAR(z.Im(), im, 1e-12);
  };
  expect(a + b, 4.0, 2.0);
  expect(a - b, 2.0, 6.0);
  expect(a * b, 11.0, -2.0);
  expect((a * b) / b, 3.0, 4.0);
  MathComplex n = a;
  n.Negate();
  expect(n, -3.0, -4.0);
  n.SetRe(7.0);
  n.SetIm(-1.0);
  expect(n, 7.0, -1.0);
  EXPECT_DOUBLE_EQ(a.Modulus(), 5.0);
  // The negative real axis belongs to the upper side of the cut: pi, not -pi.
  EXPECT_NEAR(MathComplex(-1.0, 0.0).Argument(), std::numbers::pi, 1e-15);
  for (const MathComplex z : {a, b, MathComplex(-4.0, 0.0), MathComplex(0.0, -9.0)}) {
    const MathComplex r = z.Sqrt();
    expect(r * r, z.Re(), z.Im());
    const MathComplex s = z.SqrtFromParts();
    expect(s * s, z.Re(), z.Im());
    // Squaring accepts either root, so this pins the one in the upper half plane: for 1 - 2i that
    // is about -1.272 + 0.786i, the negative of the principal root.
    EXPECT_GE(s.Im(), 0.0);
  }
  expect(MathComplex(9.0, 0.0).SqrtFromParts(), 3.0, 0.0);
  expect(MathComplex(0.0, 0.0).SqrtFromParts(), 0.0, 0.0);
}

TEST(MathComplex, DivisionByZeroAndPrintWriteToTheStandardOutput) {
  ::testing::internal::CaptureStdout();
  // Dividing by zero prints a message without a line end and yields 0 + 0i instead of infinities
  // or NaN.
  const MathComplex q = MathComplex(2.0, 5.0) / MathComplex(0.0, 0.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "erreur : division par zero");
  EXPECT_EQ(q.Re(), 0.0);
  EXPECT_EQ(q.Im(), 0.0);
  ::testing::internal::CaptureStdout();
  MathComplex(1.5, -2.0).Print();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Partie reelle = 1.5\tPartie Imaginaire = -2\n");
}

}  // namespace
