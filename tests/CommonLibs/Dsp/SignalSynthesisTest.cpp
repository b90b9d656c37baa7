/*
 * Checks the waveform generator and its ramps sample by sample, against values worked out by hand
 * or from Fourier series. Most waveform tests go through Generate, which builds a fresh generator
 * and copies its output; the tests on refused input and on noise repeat calls on one object,
 * because what survives between calls matters there. The ramp tests start from a square wave,
 * whose constant magnitude turns a sample into a reading of the gain. Refused durations and ramp
 * settings are observed both in the returned pointer and in the trace text caught by a
 * TraceCapture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "DspSigfft.h"
#include "DspSignalSynthesis.h"
#include "Trace.h"

namespace {

// One millisecond is 22.05 samples here: 100 ms gives 2205 samples, while 10 ms is 220.5 and is
// cut to 220.
constexpr unsigned kSynthesisRate = 22050;
// 220.5 Hz at 22050 Hz: a period of exactly 100 samples, so quarter periods fall on samples.
constexpr float kHundredSamplePeriodHz = 220.5f;
constexpr short kA = 10000;

// These values go to GenerateSignal as plain ints, so their order matters. The tests also loop
// from kSine to kStep and use 7 and -1 as values outside the range.
enum Waveform { kSine, kTriangle, kSquare, kSawtooth, kNoise, kImpulse, kStep };

// Copies the samples while the local generator is still alive, so the result does not depend on
// its lifetime. A null result becomes an empty vector, which a size check then reports.
std::vector<short> Generate(int waveform, float ms, short amplitude, float hz) {
  cSignalSynthesis s(kSynthesisRate);
  const short* x = s.GenerateSignal(waveform, ms, amplitude, hz);
  if (x == nullptr) return {};
  return std::vector<short>(x, x + s.GetSampleCount());
}

// Index 25 is a quarter period. The triangle at 12 has climbed 12/25 of 10000, which is 4800; the
// sawtooth loses 20000/100 = 200 per sample, so it reaches -9800 at 99 and jumps back to 10000 at
// 100.
TEST(SignalSynthesis, WaveformsAtTheirKnownPhases) {
  struct Point { int index; int value; };
  struct Case { int waveform; std::vector<Point> points; };
  // Values truncate toward zero in single precision: one unit of slack.
  const std::vector<Case> cases = {
      {kSine, {{0, 0}, {25, kA}, {50, 0}, {75, -kA}, {125, kA}}},
      {kTriangle, {{0, 0}, {25, kA}, {50, 0}, {75, -kA}, {100, 0}, {125, kA}, {12, 4800}, {62, -4800}}},
      {kSquare, {{0, kA}, {49, kA}, {50, -kA}, {99, -kA}, {100, kA}}},
      {kSawtooth, {{0, kA}, {25, kA / 2}, {50, 0}, {75, -kA / 2}, {99, -kA + 200}, {100, kA}}},
  };
  for (const Case& c : cases) {
    const auto x = Generate(c.waveform, 1000, kA, kHundredSamplePeriodHz);
    ASSERT_EQ(x.size(), 22050u) << c.waveform;
    for (const Point& p : c.points) EXPECT_NEAR(x[p.index], p.value, 1) << c.waveform << " at " << p.index;
  }
  // Only the first period is compared, since the jump at index 100 would break the strict fall.
  const auto saw = Generate(kSawtooth, 10, kA, kHundredSamplePeriodHz);
  for (int i = 1; i < 100; ++i) EXPECT_LT(saw[i], saw[i - 1]) << i;
}

TEST(SignalSynthesis, ImpulseAndStepSitAtHalfTheCount) {
  for (float ms : {1000.0f, 10.0f, 0.5f}) {
    const auto impulse = Generate(kImpulse, ms, kA, 0);
    const auto step = Generate(kStep, ms, kA, 0);
    // The count truncates: 0.5 ms is 11.025 samples, hence 11, and the impulse or the step's edge
    // sits at index 5.
    const size_t count = static_cast<size_t>(double(ms) * kSynthesisRate / 1000);
    ASSERT_EQ(impulse.size(), count) << ms;
    ASSERT_EQ(step.size(), count) << ms;
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(impulse[i], i == count / 2 ? kA : 0) << ms << " at " << i;
      EXPECT_EQ(step[i], i < count / 2 ? 0 : kA) << ms << " at " << i;
    }
  }
}

TEST(SignalSynthesis, BadDurationKeepsThePreviousSamplesAndUnknownWaveformGivesNull) {
  cSignalSynthesis s(kSynthesisRate);
  torvi::TraceCapture capture;
  EXPECT_EQ(s.GenerateSignal(kSquare, 0, kA, 440), nullptr);
  EXPECT_TRUE(capture.Contains("GenerateSignal : Bad parameters\n"));
  EXPECT_EQ(s.GetSampleCount(), 0);
  const short* first = s.GenerateSignal(kSquare, 100, kA, 440);
  ASSERT_NE(first, nullptr);
  // A copy, not the pointer, so that samples overwritten in place by a refused call would show.
  const std::vector<short> before(first, first + s.GetSampleCount());
  for (float bad : {0.0f, -5.0f, NAN, INFINITY}) {
    // Without clearing, the message of an earlier refusal would satisfy the check for this one.
    capture.Clear();
    EXPECT_EQ(s.GenerateSignal(kSine, bad, kA, 440), nullptr) << bad;
    EXPECT_TRUE(capture.Contains("GenerateSignal : Bad parameters\n")) << bad;
    ASSERT_EQ(s.GetSampleCount(), 2205) << bad;
    EXPECT_EQ(std::vector<short>(s.GetSamples(), s.GetSamples() + 2205), before) << bad;
  }
  EXPECT_EQ(s.GenerateSignal(7, 100, kA, 440), nullptr);
  EXPECT_EQ(s.GenerateSignal(-1, 100, kA, 440), nullptr);
  EXPECT_EQ(s.GetSampleCount(), 2205);
}

TEST(SignalSynthesis, DegenerateFrequenciesAndAmplitudesStayWithinSixteenBits) {
  // A zero frequency makes the period infinite; the most negative amplitude has no positive twin.
  for (int waveform = kSine; waveform <= kStep; ++waveform) {
    // 30000 Hz lies above half the sampling rate; the size must still be 20 x 22.05 = 441.
    for (float hz : {0.0f, -440.0f, 30000.0f}) {
      const auto x = Generate(waveform, 20, -32768, hz);
      EXPECT_EQ(x.size(), 441u) << waveform << " " << hz;
    }
  }
  const auto square = Generate(kSquare, 20, -32768, 440);
  EXPECT_EQ(square[0], -32768);
  // A 440 Hz period is about 50.1 samples, so index 30 is in the second half, where negating
  // -32768 gives 32768, clipped to 32767.
  EXPECT_EQ(square[30], 32767);
}

// Energy of the main lobe around the largest bin near `hz`: independent of where the tone falls
// between bins.
double LobeDb(const float* X, int size, double binHz, double hz) {
  // The search reads three bins either side of this one with no bounds check, so callers must pass
  // a frequency at least that far from both ends of X.
  const int nominal = static_cast<int>(std::lround(hz / binHz));
  int peak = nominal;
  for (int b = nominal - 3; b <= nominal + 3; ++b)
    if (X[b] > X[peak]) peak = b;
  double energy = 0;
  // The peak may sit near an edge, so this range is clamped; it also leaves out bin 0, the
  // constant part.
  for (int b = std::max(1, peak - 3); b <= std::min(size - 1, peak + 3); ++b) energy += double(X[b]) * X[b];
  return 10 * std::log10(energy);
}

TEST(SignalSynthesis, HarmonicsOfTriangleAndSquareFallAsTheirSeriesSay) {
  struct Case { int waveform; double thirdBelowDb; };
  // Harmonic n has amplitude 1/n² in a triangle and 1/n in a square, so the third lies 19.1 dB and
  // 9.5 dB below the first.
  for (const Case c : {Case{kTriangle, 20 * std::log10(9.0)}, Case{kSquare, 20 * std::log10(3.0)}}) {
    const auto x = Generate(c.waveform, 1000, 20000, 440);
    cSigFFTcompute fft(4096);
    const float* X = fft.ComputeSpectrum(x.data() + 2048, 1);
    ASSERT_NE(X, nullptr);
    const int size = fft.GetSpectrumSize();
    const double binHz = double(kSynthesisRate) / fft.GetSize();
    int largest = 1;
    for (int b = 1; b < size; ++b)
      if (X[b] > X[largest]) largest = b;
    // With a transform of 4096 points a bin is 5.38 Hz wide and 440 Hz falls at 81.7, so bin 82 is
    // expected.
    EXPECT_EQ(largest, std::lround(440 / binHz)) << c.waveform;
    const double drop = LobeDb(X, size, binHz, 440) - LobeDb(X, size, binHz, 1320);
    EXPECT_NEAR(drop, c.thirdBelowDb, 0.5) << c.waveform;
    // Odd harmonics only: the second is absent.
    EXPECT_GT(LobeDb(X, size, binHz, 440) - LobeDb(X, size, binHz, 880), 40) << c.waveform;
  }
}

TEST(SignalSynthesis, NoiseIsTheSameEveryTimeBoundedAndCentred) {
  cSignalSynthesis a(kSynthesisRate);
  const short* x = a.GenerateSignal(kNoise, 1000, kA, 0);
  ASSERT_NE(x, nullptr);
  const std::vector<short> first(x, x + a.GetSampleCount());
  // The second run on the same object and the run on a fresh one must both match the first, so the
  // noise sequence has to restart at each call.
  x = a.GenerateSignal(kNoise, 1000, kA, 0);
  EXPECT_EQ(std::vector<short>(x, x + a.GetSampleCount()), first);
  EXPECT_EQ(Generate(kNoise, 1000, kA, 0), first);
  double sum = 0;
  double squares = 0;
  for (short v : first) {
    ASSERT_LE(std::abs(v), kA);
    sum += v;
    squares += double(v) * v;
  }
  // With a mean near zero, the root of the mean square stands for the deviation: about 5774 for an
  // amplitude of 10000.
  const double n = double(first.size());
  EXPECT_LT(std::fabs(sum / n), 0.02 * kA);
  // Spread over the whole range like a uniform variable (deviation A / sqrt 3).
  EXPECT_NEAR(std::sqrt(squares / n), kA / std::sqrt(3.0), 0.05 * kA);
}

// A square wave of amplitude A keeps |sample| = A everywhere, so a ramp's gain is read directly.
struct SquareSignal {
  cSignalSynthesis s{kSynthesisRate};
  explicit SquareSignal(float ms = 1000) { s.GenerateSignal(kSquare, ms, kA, 440); }
  // Reads the gain in units of 1/kA, so 5000 means one half. The index is not checked.
  int Gain(int i) { return std::abs(s.GetSamples()[i]); }
  std::vector<short> Samples() { return {s.GetSamples(), s.GetSamples() + s.GetSampleCount()}; }
};

TEST(SignalSynthesis, LinearRampsScaleTheirSamples) {
  SquareSignal sq;
  sq.s.RampSlope(10.0f, 0.0f);
  EXPECT_EQ(sq.Gain(0), 0);
  EXPECT_EQ(sq.Gain(110), kA / 2);
  // The 220.5 samples of 10 ms are cut to 220 and the product truncates: sample 1 holds 10000 /
  // 220 = 45.
  for (int i = 0; i < 220; ++i) EXPECT_EQ(sq.Gain(i), kA * i / 220) << i;
  EXPECT_EQ(sq.Gain(220), kA);

  SquareSignal fall;
  fall.s.RampSlope(0.0f, 10.0f);
  const int last = fall.s.GetSampleCount() - 1;
  EXPECT_EQ(fall.Gain(0), kA);
  EXPECT_EQ(fall.Gain(last), 0);
  // The fall mirrors the rise, counted back from the last sample, which is itself 0.
  for (int i = 0; i < 220; ++i) EXPECT_EQ(fall.Gain(last - i), kA * i / 220) << i;
  EXPECT_EQ(fall.Gain(last - 220), kA);
}

TEST(SignalSynthesis, RampsLongerThanTheSignalAreRefused) {
  struct Case { float rise, fall; };
  // 60 and 50 ms each fit in 100 ms but their sum does not. Unlike GenerateSignal, a refusal here
  // returns the untouched samples, not null.
  for (const Case c : {Case{60, 50}, Case{101, 0}, Case{0, 101}, Case{INFINITY, 0}}) {
    SquareSignal sq(100);
    const auto before = sq.Samples();
    torvi::TraceCapture capture;
    EXPECT_EQ(sq.s.RampSlope(c.rise, c.fall), sq.s.GetSamples());
    EXPECT_TRUE(capture.Contains("RampSlope :  bad parameters\n")) << c.rise << " " << c.fall;
    EXPECT_EQ(sq.Samples(), before);
  }
}

TEST(SignalSynthesis, AttackRisesAlongALogarithmAndTheDecayEndsNearTheRatio) {
  SquareSignal none;
  // The EndRatio type selects the overload whose second argument is the final level instead of a
  // fall time in ms.
  none.s.RampSlope(0.0f, cSignalSynthesis::EndRatio{0.1});
  EXPECT_EQ(none.Gain(0), kA);
  EXPECT_NEAR(none.Gain(none.s.GetSampleCount() - 1), 0.1 * kA, 0.02 * 0.1 * kA);

  SquareSignal attack;
  attack.s.RampSlope(10.0f, cSignalSynthesis::EndRatio{0.1});
  const double m = 10.0 * kSynthesisRate / 1000;  // 220.5 samples, not rounded
  EXPECT_EQ(attack.Gain(0), 0);
  // The attack follows log(i + 1) / log(m + 1): 0 at i = 0, already about 5637 at i = 20, and 9987
  // at i = 219.
  for (int i = 0; i < 220; ++i) EXPECT_NEAR(attack.Gain(i), kA * std::log(i + 1.0) / std::log(m + 1), 1) << i;
  // The decay starts at full level where the attack ends, and falls monotonically.
  EXPECT_EQ(attack.Gain(220), kA);
  for (int i = 320; i < attack.s.GetSampleCount(); i += 100) EXPECT_LE(attack.Gain(i), attack.Gain(i - 100)) << i;
  EXPECT_NEAR(attack.Gain(attack.s.GetSampleCount() - 1), 0.1 * kA, 0.02 * 0.1 * kA);
}

TEST(SignalSynthesis, AttackAndDecayRefuseWhatWouldMakeNoNumber) {
  struct Case { float attack; double ratio; };
  // Each case spoils one argument and keeps the other valid; an attack of 1001 ms is just longer
  // than the 1000 ms signal.
  for (const Case c : {Case{10, 0}, Case{10, -0.5}, Case{10, NAN}, Case{10, INFINITY}, Case{-1, 0.1},
                       Case{1001, 0.1}, Case{NAN, 0.1}}) {
    SquareSignal sq;
    const auto before = sq.Samples();
    torvi::TraceCapture capture;
    EXPECT_EQ(sq.s.RampSlope(c.attack, cSignalSynthesis::EndRatio{c.ratio}), sq.s.GetSamples());
    EXPECT_TRUE(capture.Contains("RampSlope :  bad parameters\n")) << c.attack << " " << c.ratio;
    EXPECT_EQ(sq.Samples(), before) << c.attack << " " << c.ratio;
  }
}

TEST(SignalSynthesis, RampsBeforeAnyGenerationDoNothing) {
  cSignalSynthesis s(kSynthesisRate);
  // With no samples yet, both overloads return null and the count stays 0.
  EXPECT_EQ(s.RampSlope(0.0f, 0.0f), nullptr);
  EXPECT_EQ(s.RampSlope(0.0f, cSignalSynthesis::EndRatio{0.1}), nullptr);
  EXPECT_EQ(s.GetSampleCount(), 0);
}

}  // namespace
