/*
 * Checks the Fourier classes against independent answers: the transform's definition, energy
 * conservation, closed forms for impulses, tones and constants, and one implementation against
 * another. cFourier works in place on complex frames and divides by the size N only when its scale
 * argument is 1, while cSigFFTcompute and cRealFourier return magnitudes already divided by N.
 * Requested lengths are rounded up to a power of two, and spectra hold N / 2 + 1 bins. Windowing
 * weights are tested alone first, then through the classes that apply them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "DspFourier.h"
#include "DspRealFourier.h"
#include "DspSigfft.h"
#include "DspWindowing.h"
#include "ToneFixtures.h"
#include "Trace.h"

namespace {

std::vector<FftComplex> RandomFrame(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  std::vector<FftComplex> x(static_cast<std::size_t>(n));
  // The braces fix the order of the two draws, real part before imaginary. With the given seed, a
  // failing frame can be produced again on the same standard library.
  for (auto& c : x) c = {value(rng), value(rng)};
  return x;
}

TEST(Fourier, SizeIsThePowerOfTwoAtOrAboveTheRequest) {
  struct Case { int n, size, spectrum; };
  // A request of 100 becomes 128 with 128 / 2 + 1 = 65 bins. Size 1 has a single bin, and a
  // request of 0 is treated as 1 instead of being refused.
  for (const Case c : {Case{100, 128, 65}, Case{128, 128, 65}, Case{1, 1, 1}, Case{3, 4, 3}, Case{0, 1, 1},
                       Case{4097, 8192, 4097}}) {
    cFourier f(c.n);
    ASSERT_EQ(f.IsNotValid(), 0) << c.n;
    EXPECT_EQ(f.GetSize(), c.size) << c.n;
    EXPECT_EQ(f.GetSpectrumSize(), c.spectrum) << c.n;
  }
}

TEST(Fourier, ImpulseGivesAllOnesAndScaledAllOneOverN) {
  for (int n : {1, 2, 4, 8, 64, 1024}) {
    cFourier f(n);
    for (int scale : {0, 1}) {
      // Built anew for each scale, because the transform overwrites its input.
      std::vector<FftComplex> x(static_cast<std::size_t>(n), FftComplex{0.0f, 0.0f});
      x[0] = {1.0f, 0.0f};
      f.ForwardFFT(x.data(), scale);
      const float expected = scale ? 1.0f / n : 1.0f;
      for (int k = 0; k < n; ++k) {
        EXPECT_FLOAT_EQ(x[k].re, expected) << n << " bin " << k;
        EXPECT_FLOAT_EQ(x[k].im, 0.0f) << n << " bin " << k;
      }
    }
  }
}

TEST(Fourier, MatchesTheDefinitionOfTheTransformBothWays) {
  const int n = 16;
  cFourier f(n);
  const auto input = RandomFrame(n, 7);
  for (int sign : {-1, +1}) {
    auto x = input;
    // The forward transform uses the negative exponent and the inverse the positive one. Both run
    // unscaled, so they compare directly with the plain sum below.
    if (sign < 0) f.ForwardFFT(x.data(), 0); else f.InverseFFT(x.data(), 0);
    for (int k = 0; k < n; ++k) {
      std::complex<double> sum = 0.0;
      for (int m = 0; m < n; ++m) {
        sum += std::complex<double>(input[m].re, input[m].im) * std::polar(1.0, sign * 2.0 * std::numbers::pi * k * m / n);
      }
      EXPECT_NEAR(x[k].re, sum.real(), 0.05) << "sign " << sign << " bin " << k;
      EXPECT_NEAR(x[k].im, sum.imag(), 0.05) << "sign " << sign << " bin " << k;
    }
  }
}

TEST(Fourier, ForwardThenScaledInverseGivesTheFrameBackAndKeepsParseval) {
  for (int n : {2, 8, 256, 4096}) {
    cFourier f(n);
    const auto input = RandomFrame(n, static_cast<unsigned>(n));
    auto x = input;
    f.ForwardFFT(x.data(), 0);
    double timeEnergy = 0.0, frequencyEnergy = 0.0;
    for (int k = 0; k < n; ++k) {
      timeEnergy += double(input[k].re) * input[k].re + double(input[k].im) * input[k].im;
      frequencyEnergy += double(x[k].re) * x[k].re + double(x[k].im) * x[k].im;
    }
    // Without scaling, the energy of the spectrum is N times that of the frame, hence the division
    // by n.
    EXPECT_NEAR(frequencyEnergy / n, timeEnergy, timeEnergy * 1e-5) << n;
    // Just one of the two directions may divide by N. Scaling both would return the frame N times
    // too small, scaling neither N times too large.
    f.InverseFFT(x.data(), 1);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(x[k].re, input[k].re, 0.02) << n << " index " << k;
      EXPECT_NEAR(x[k].im, input[k].im, 0.02) << n << " index " << k;
    }
  }
}

TEST(Fourier, MagnitudeSpectrumOfAToneAndOfAConstant) {
  const int n = 512;
  cFourier f(n);
  // Bins 0 and 256 are left out because a cosine there collects its full amplitude times N, not
  // half of it.
  for (int bin : {1, 10, 100, 255}) {
    std::vector<float> frame(n);
    for (int i = 0; i < n; ++i) frame[i] = 1000.0f * static_cast<float>(std::cos(2.0 * std::numbers::pi * bin * i / n));
    const float* spectrum = f.GetMagnitudeSpectrum(frame.data(), 0);
    ASSERT_NE(spectrum, nullptr);
    for (int k = 0; k < f.GetSpectrumSize(); ++k) {
      EXPECT_NEAR(spectrum[k], k == bin ? 1000.0f * n / 2 : 0.0f, 0.5f) << "tone " << bin << " bin " << k;
    }
  }
  std::vector<float> constant(n, 3.0f);
  // With scale 1 the sum 3 x 512 is divided by 512. The returned pointer is not freed here, and
  // each spectrum is read before the next call on the same object.
  const float* spectrum = f.GetMagnitudeSpectrum(constant.data(), 1);
  EXPECT_FLOAT_EQ(spectrum[0], 3.0f);
  for (int k = 1; k < f.GetSpectrumSize(); ++k) EXPECT_NEAR(spectrum[k], 0.0f, 1e-5f) << k;
  EXPECT_EQ(f.GetMagnitudeSpectrum(nullptr, 0), nullptr);
}

TEST(Fourier, MagnitudeSpectrumZeroPadsTheCallersFrame) {
  cFourier f(100);
  // The buffer needs room for the transform's 128 samples, not just the 100 requested, because
  // GetMagnitudeSpectrum writes the zero padding into the caller's own frame.
  std::vector<float> frame(128, 7.0f);
  const float* spectrum = f.GetMagnitudeSpectrum(frame.data(), 0);
  for (int i = 100; i < 128; ++i) EXPECT_EQ(frame[i], 0.0f) << i;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(frame[i], 7.0f) << i;
  EXPECT_FLOAT_EQ(spectrum[0], 700.0f);
  // The Nyquist bin of a constant padded to 128 is the alternating sum: 50 x 7 - 50 x 7.
  EXPECT_NEAR(spectrum[64], 0.0f, 1e-3f);
}

TEST(Windowing, HammingTables) {
  struct Case { int n; std::vector<float> expected; };
  // For 5 points the cosine is 0 at index 1, which gives 0.54. A single point would divide by n -
  // 1 = 0 in the formula and is expected to weigh 1.
  const std::vector<Case> cases = {
      {1, {1.0f}},
      {2, {0.08f, 0.08f}},
      {3, {0.08f, 1.0f, 0.08f}},
      {5, {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}},
  };
  for (const auto& c : cases) {
    cSignalWindowing w(c.n);
    ASSERT_EQ(w.IsNotValid(), 0);
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(w.GetWindow()[i], c.expected[i], 1e-6f) << c.n << " index " << i;
  }
  for (int n : {6, 255, 256}) {
    cSignalWindowing w(n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(w.GetWindow()[i], 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (n - 1)), 1e-6) << n << " index " << i;
      // Exact equality, not nearness: evaluating the cosine separately for both halves could leave
      // them differing in the last bit.
      EXPECT_EQ(w.GetWindow()[i], w.GetWindow()[n - 1 - i]) << n << " index " << i;
      sum += w.GetWindow()[i];
    }
    // The cosine sums to 1 over a symmetric window of n points.
    EXPECT_NEAR(sum, 0.54 * n - 0.46, 1e-4) << n;
  }
}

TEST(Windowing, ApplyWindowSubtractsTheOffsetAndWeighsUnlessModeTwo) {
  cSignalWindowing w(5);
  // -32768 - 10 does not fit in 16 bits, so the offset must be subtracted in a wider type to give
  // -32778.
  const short frame[5] = {110, 110, 110, 110, -32768};
  float out[5];
  w.ApplyWindow(2, frame, 10, out);
  EXPECT_FLOAT_EQ(out[0], 100.0f);
  EXPECT_FLOAT_EQ(out[4], -32778.0f);
  w.ApplyWindow(1, frame, 10, out);
  EXPECT_NEAR(out[0], 8.0f, 1e-4f);
  EXPECT_NEAR(out[1], 54.0f, 1e-4f);
  EXPECT_NEAR(out[2], 100.0f, 1e-4f);
}

TEST(SigFFTcompute, ConstantAndToneSpectraAreNormalisedByN) {
  cSigFFTcompute sc(512);
  ASSERT_EQ(sc.IsNotValid(), 0);
  EXPECT_EQ(sc.GetSize(), 512);
  EXPECT_EQ(sc.GetSpectrumSize(), 257);
  const std::vector<short> constant(512, 1234);
  const float* spectrum = sc.ComputeSpectrum(constant.data(), 2);
  EXPECT_NEAR(spectrum[0], 1234.0f, 1e-2f);
  for (int k = 1; k < 257; ++k) EXPECT_NEAR(spectrum[k], 0.0f, 1e-2f) << k;

  // A tone on bin 64 under the Hamming window: amplitude x (sum of the window) / (2 N).
  const auto tone = torvi::test::MakeTone(64.0, 512.0, 512, 10000.0);
  spectrum = sc.ComputeSpectrum(tone.data(), 1);
  const double windowSum = 0.54 * 512 - 0.46;
  // The window sums to 276.02, so the expected peak is 10000 x 276.02 / 1024, about 2695.5.
  EXPECT_NEAR(spectrum[64], 10000.0 * windowSum / (2 * 512), 5.0);
  for (int k = 0; k < 257; ++k) {
    if (std::abs(k - 64) > 2) {  // the Hamming main lobe spans two bins each side
      EXPECT_LT(spectrum[k], 1.0f) << k;
    }
  }
  EXPECT_EQ(sc.ComputeSpectrum(nullptr, 1), nullptr);
}

TEST(SigFFTcompute, FrameShorterThanTheTransformIsZeroPadded) {
  cSigFFTcompute sc(100);
  ASSERT_EQ(sc.GetSize(), 128);
  ASSERT_EQ(sc.GetSpectrumSize(), 65);
  const std::vector<short> constant(100, 128);
  const float* spectrum = sc.ComputeSpectrum(constant.data(), 2);
  // The sum 100 x 128 is divided by the transform size 128 and gives 100. Dividing by the frame
  // length would give 128. The caller's buffer holds only 100 samples here, so the padding has to
  // happen elsewhere.
  EXPECT_NEAR(spectrum[0], 100.0f, 1e-3f);
}

TEST(RealFourier, GivesTheComplexTransformsMagnitudesWithinFloatRounding) {
  // Frame lengths from one point to the harmonic page's 4095, windowed or not, against the
  // complex transform of the same real frame divided by N.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-30000.0f, 30000.0f);
  for (int n : {1, 2, 3, 4, 5, 8, 17, 100, 176, 352, 512, 1000, 4095}) {
    cSignalWindowing hamming(n);
    for (bool windowed : {false, true}) {
      std::vector<float> frame(static_cast<std::size_t>(n));
      for (float& v : frame) v = value(rng);
      cFourier complex(n);
      cRealFourier real(n);
      ASSERT_EQ(real.IsNotValid(), 0) << n;
      ASSERT_EQ(real.GetSize(), complex.GetSize()) << n;
      ASSERT_EQ(real.GetSpectrumSize(), complex.GetSpectrumSize()) << n;
      // A separate buffer, large enough for the zero padding that cFourier writes, keeps the
      // original frame for the real transform.
      std::vector<float> padded(static_cast<std::size_t>(complex.GetSize()) + 1, 0.0f);
      for (int i = 0; i < n; ++i) padded[i] = frame[i] * (windowed ? hamming.GetWindow()[i] : 1.0f);
      const float* reference = complex.GetMagnitudeSpectrum(padded.data(), 0);
      const int bins = real.GetSpectrumSize();
      std::vector<float> magnitude(static_cast<std::size_t>(bins)), root(static_cast<std::size_t>(bins));
      const float* window = windowed ? hamming.GetWindow() : nullptr;
      // A null window means no weighting. Both calls read the same frame of n samples, so Compute
      // must leave it unchanged for the two outputs to agree.
      real.Compute(frame.data(), window, magnitude.data(), cRealFourier::Output::kMagnitude);
      real.Compute(frame.data(), window, root.data(), cRealFourier::Output::kRootMagnitude);
      const float N = static_cast<float>(real.GetSize());
      const double largest = *std::max_element(reference, reference + bins) / N;
      for (int k = 0; k < bins; ++k) {
        // The reference was computed with scale 0, so it is divided by N here to match the real
        // transform's own scaling.
        const double expected = reference[k] / N;
        // Rounding of the two orders of operations: a few units of the largest value's last place.
        EXPECT_NEAR(magnitude[k], expected, 1e-5 * largest + 1e-6 * expected) << n << " bin " << k;
        EXPECT_NEAR(double(root[k]) * root[k], magnitude[k], 1e-6 * magnitude[k] + 1e-12) << n << " bin " << k;
      }
    }
  }
}

TEST(RealFourier, ToneAndConstantLandOnTheirBins) {
  cRealFourier real(512);
  std::vector<float> out(257);
  const std::vector<float> constant(512, 1234.0f);
  real.Compute(constant.data(), nullptr, out.data(), cRealFourier::Output::kMagnitude);
  EXPECT_NEAR(out[0], 1234.0f, 1e-2f);
  for (int k = 1; k < 257; ++k) EXPECT_NEAR(out[k], 0.0f, 1e-2f) << k;
  // Bins 64 and the last (half the rate) of a cosine: amplitude / 2, and the whole amplitude at N / 2.
  std::vector<float> tone(512), nyquist(512);
  // Half of the bin 64 cosine lands on its mirror, bin 448, which the 257 bins leave out, so 5000
  // remains. The alternating signal is its own mirror and keeps all 1000 in bin 256.
  for (int i = 0; i < 512; ++i) {
    tone[i] = static_cast<float>(10000.0 * std::cos(2 * std::numbers::pi * 64 * i / 512));
    nyquist[i] = i % 2 ? -1000.0f : 1000.0f;
  }
  real.Compute(tone.data(), nullptr, out.data(), cRealFourier::Output::kMagnitude);
  EXPECT_NEAR(out[64], 5000.0f, 0.05f);
  for (int k = 0; k < 257; ++k) {
    if (k == 64) continue;
    EXPECT_NEAR(out[k], 0.0f, 0.05f) << k;
  }
  real.Compute(nyquist.data(), nullptr, out.data(), cRealFourier::Output::kMagnitude);
  EXPECT_NEAR(out[256], 1000.0f, 1e-3f);
  EXPECT_NEAR(out[0], 0.0f, 1e-3f);
}

}  // namespace
