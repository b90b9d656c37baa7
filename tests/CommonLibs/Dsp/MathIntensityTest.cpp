/*
 * Checks framed and whole-buffer sound levels against values that can be worked out by hand, from
 * constant blocks, tones and silence. A test builds a vector of 16-bit samples, keeps it alive
 * while the object works on its pointer, runs the frames and then takes the resulting curve, which
 * holds one point per frame with the start time in ms as x and the level as y. Taking the curve
 * moves its ownership to the test, so shifts of the curve have to come first. The remaining tests
 * cover refused arguments, reinitialization and the freeing of a curve that nobody took.
 */
#include "MathIntensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "LiveAllocations.h"
#include "ToneFixtures.h"
#include "Trace.h"

namespace {

// The amplitude is the peak value in sample units, so 32767 gives a full-scale tone.
std::vector<short> Sine(double amplitude, double hz, double rate, int count) {
  return torvi::test::MakeTone(hz, rate, count, amplitude);
}

// An empty curve gives an empty vector, and a loop over that checks nothing, so the number of
// points needs its own assertion.
std::vector<float> Ys(const DataCurve& curve) {
  std::vector<float> ys;
  for (unsigned i = 0; i < curve.GetCount(); ++i) ys.push_back(curve.GetY(i));
  return ys;
}

std::vector<float> Xs(const DataCurve& curve) {
  std::vector<float> xs;
  for (unsigned i = 0; i < curve.GetCount(); ++i) xs.push_back(curve.GetX(i));
  return xs;
}

// The curve of a whole computation, owned by the test.
std::unique_ptr<DataCurve> Curve(MathIntensity& intensity) {
  // ComputeAll returns 1 once no frame is left. The check does not stop the test, so a caller that
  // may get no curve has to test the pointer before using it.
  EXPECT_EQ(intensity.ComputeAll(), 1);
  return std::unique_ptr<DataCurve>(intensity.TakeCurve());
}

// The size of x is also the expected number of frames; its values are the frame starts in ms.
struct LayoutCase {
  float rate;
  float windowMs;
  unsigned count;
  std::vector<float> x;
};

// GoogleTest finds this by the type's namespace and uses it to describe a failing case; without it
// the struct would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.count << " samples at " << c.rate << " Hz, " << c.windowMs << " ms";
}

class FrameLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FrameLayout, OnePointPerWindowAtItsStart) {
  const LayoutCase& c = GetParam();
  // The positions are under test here, not the levels, so a constant signal will do.
  const std::vector<short> samples(c.count, 1000);
  MathIntensity intensity(c.rate, c.windowMs, static_cast<int>(c.count), samples.data(), 1);
  std::unique_ptr<DataCurve> curve = Curve(intensity);
  ASSERT_TRUE(curve);
  const std::vector<float> xs = Xs(*curve);
  // The loop below indexes c.x with positions of xs, so differing sizes must end the test here.
  ASSERT_EQ(xs.size(), c.x.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.x[i], 1e-3f) << "point " << i;
}

// At 1000 Hz a 300 ms window holds 300 samples. 1000 samples leave a short fourth frame at 900,
// 900 samples give three frames and no empty fourth, and 2 samples still make one frame. In the
// last row the second point is 220 x 1000 / 22050 = 9.977 ms, not 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLayout,
    ::testing::Values(LayoutCase{1000.0f, 300.0f, 1000, {0, 300, 600, 900}},
                      LayoutCase{1000.0f, 300.0f, 900, {0, 300, 600}},
                      LayoutCase{1000.0f, 300.0f, 2, {0}},
                      LayoutCase{1000.0f, 1.0f, 3, {0, 1, 2}},
                      // 220.5 samples per frame: starts 0, 220, 441, 661, 882 (truncated).
                      LayoutCase{22050.0f, 10.0f, 1000,
                                 {0.0f, 220000.0f / 22050, 441000.0f / 22050, 661000.0f / 22050,
                                  882000.0f / 22050}}));

TEST(MathIntensity, LastFrameAveragesOnlyTheSamplesLeft) {
  // 1000 samples, frames of 300: the last one holds samples 900 to 999 only.
  std::vector<short> samples(1000, 0);
  for (unsigned i = 900; i < 1000; ++i) samples[i] = 2317;
  MathIntensity intensity(1000.0f, 300.0f, 1000, samples.data(), 0);
  std::unique_ptr<DataCurve> curve = Curve(intensity);
  ASSERT_EQ(curve->GetCount(), 4u);
  // The RMS of a constant is its value, and the reference is the RMS of a full-scale sine, about
  // 23170, so the result is 0.1. Dividing by the full 300 samples instead of the 100 present would
  // give 0.058.
  EXPECT_NEAR(curve->GetY(3), 2317.0 / (std::sqrt(0.5) * 32767.0), 1e-6);
}

TEST(MathIntensity, FramesStayOnTheirBoundariesOverALongSignal) {
  // 220.5 samples per frame over 60 s: frame k starts at trunc(k x 220.5).
  const unsigned count = 22050 * 60;
  const std::vector<short> samples(count, 100);
  MathIntensity intensity(22050.0f, 10.0f, count, samples.data(), 1);
  std::unique_ptr<DataCurve> curve = Curve(intensity);
  // 1323000 samples / 220.5 is exactly 6000 frames.
  ASSERT_EQ(curve->GetCount(), 6000u);
  // Odd frames are the ones whose exact start falls on half a sample. Adding up a length truncated
  // to 220 would put frame 5999 at sample 1319780 instead of 1322779, about 136 ms too early.
  for (unsigned k : {1u, 3u, 2999u, 5999u}) {
    const double start = std::trunc(k * 220.5);
    EXPECT_FLOAT_EQ(curve->GetX(k), static_cast<float>(start * 1000.0 / 22050.0)) << k;
  }
}

// The expected level is 110 + 20 log10(amplitude / 32767): for 1036.2 the ratio is 0.0316, or -30
// dB, which gives 80.
struct LevelCase {
  double amplitude;
  double dB;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "amplitude " << c.amplitude; }

class SineLevel : public ::testing::TestWithParam<LevelCase> {};

// 1 kHz at 44.1 kHz with 10 ms frames: each frame holds exactly 10 periods.
TEST_P(SineLevel, EveryFrameAndTheWholeBufferReadTheSineLevel) {
  const LevelCase& c = GetParam();
  const std::vector<short> samples = Sine(c.amplitude, 1000.0, 44100.0, 44100);
  // Both the tone and the reference are sines, so the ratio of their RMS values is the ratio of
  // their amplitudes.
  const double linear = c.amplitude / 32767.0;
  for (int dB : {1, 0}) {
    MathIntensity intensity(44100.0f, 10.0f, 44100, samples.data(), dB);
    const double expected = dB ? c.dB : linear;
    // 0.01 dB is a relative error of about 0.1 %. The linear tolerance scales with the level to
    // match it; a fixed one would be too loose for the quietest tone, whose linear level is 0.001.
    const double tolerance = dB ? 0.01 : linear * 1e-3;
    EXPECT_NEAR(intensity.ComputeGlobalLevel(), expected, tolerance);
    std::unique_ptr<DataCurve> curve = Curve(intensity);
    ASSERT_EQ(curve->GetCount(), 100u);
    for (float y : Ys(*curve)) ASSERT_NEAR(y, expected, tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SineLevel,
                         ::testing::Values(LevelCase{32767.0, 110.0}, LevelCase{3276.7, 90.0},
                                           LevelCase{327.67, 70.0}, LevelCase{1036.2, 80.0},
                                           LevelCase{32.767, 50.0}));

TEST(MathIntensity, SilentFramesReadTheFloorAndTheSilentBufferMinusInfinity) {
  const std::vector<short> silence(1000, 0);
  MathIntensity dB(1000.0f, 100.0f, 1000, silence.data(), 1);
  // The whole-buffer level has no floor, so it is the logarithm of zero.
  EXPECT_EQ(dB.ComputeGlobalLevel(), -std::numeric_limits<double>::infinity());
  std::unique_ptr<DataCurve> curve = Curve(dB);
  ASSERT_EQ(curve->GetCount(), 10u);
  // The frame floor is 3.2e-6 in linear terms: 20 log10(3.2e-6) + 110 = 0.103 dB.
  for (float y : Ys(*curve)) EXPECT_NEAR(y, 0.103, 1e-3);

  MathIntensity linear(1000.0f, 100.0f, 1000, silence.data(), 0);
  EXPECT_EQ(linear.ComputeGlobalLevel(), 0.0);
  // The assignment frees the dB curve before the linear one is read.
  curve = Curve(linear);
  for (float y : Ys(*curve)) EXPECT_FLOAT_EQ(y, 3.2e-6f);
}

TEST(MathIntensity, PeakLevelIsRelativeToFullScale) {
  struct Case {
    std::vector<short> samples;
    double dB;
  };
  // -32768 has no positive counterpart in 16 bits, so its magnitude must be taken in a wider type.
  // Full scale is 32768 here, not 32767 as for the sine level. The rows with 3277 and -3277 show
  // that the sign does not matter.
  const Case cases[] = {{{0, -32768, 5}, 110.0},
                        {{3277, -100, 0}, 90.0},
                        {{-3277, 100, 0}, 90.0},
                        {{1, 0, 0}, 20.0 * std::log10(1.0 / 32768.0) + 110.0},
                        {{0, 0, 0}, -std::numeric_limits<double>::infinity()}};
  for (const Case& c : cases) {
    // Linear mode does not change the peak level: it is always in dB.
    MathIntensity intensity(3, c.samples.data(), 0);
    const double level = intensity.ComputePeakLevel();
    // The difference of two equal infinities is NaN, so this case is compared for equality.
    if (std::isinf(c.dB)) {
      EXPECT_EQ(level, c.dB);
    } else {
      EXPECT_NEAR(level, c.dB, 0.01) << c.samples[0];
    }
  }
}

TEST(MathIntensity, ReferenceLevelSetBeforeComputingShiftsEveryDbLevel) {
  const std::vector<short> samples = Sine(32767.0, 1000.0, 44100.0, 4410);
  MathIntensity intensity(44100.0f, 10.0f, 4410, samples.data(), 1);
  // The reference is the dB value of a full-scale sine, 110 unless set. It enters the levels as
  // they are computed, hence the call before any of them.
  intensity.SetReferenceLevel(94.5);
  EXPECT_NEAR(intensity.ComputeGlobalLevel(), 94.5, 0.01);
  // The peak is measured against 32768, which puts a sample of 32767 only 0.0003 dB below the
  // reference.
  EXPECT_NEAR(intensity.ComputePeakLevel(), 94.5, 0.01);
  std::unique_ptr<DataCurve> curve = Curve(intensity);
  for (float y : Ys(*curve)) EXPECT_NEAR(y, 94.5, 0.01);
}

TEST(MathIntensity, TakeCurveOnlyOnceEveryFrameIsDone) {
  const std::vector<short> samples(1000, 500);
  MathIntensity intensity(1000.0f, 300.0f, 1000, samples.data(), 1);
  // 1000 samples in frames of 300 make four frames: the first three calls return 0 and the one
  // that completes the fourth returns 1.
  EXPECT_EQ(intensity.ComputeNextFrame(), 0);
  // Asking too early gives null and leaves the partial curve with the object, which goes on to
  // finish all four points.
  EXPECT_EQ(intensity.TakeCurve(), nullptr);
  EXPECT_EQ(intensity.ComputeNextFrame(), 0);
  EXPECT_EQ(intensity.ComputeNextFrame(), 0);
  EXPECT_EQ(intensity.IsDone(), 0);
  EXPECT_EQ(intensity.ComputeNextFrame(), 1);
  EXPECT_EQ(intensity.IsDone(), 1);
  std::unique_ptr<DataCurve> curve(intensity.TakeCurve());
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->GetCount(), 4u);
  // The curve is the caller's now: the object neither hands it out again nor changes it.
  EXPECT_EQ(intensity.TakeCurve(), nullptr);
  EXPECT_EQ(intensity.SubtractMaximum(), 0);
  EXPECT_EQ(intensity.RemoveMean(), 0);
  EXPECT_EQ(intensity.ComputeNextFrame(), 1);
  EXPECT_EQ(curve->GetCount(), 4u);
}

TEST(MathIntensity, DestructorFreesAnUntakenCurve) {
  const std::vector<short> samples(1000, 500);
  const std::ptrdiff_t before = torvi::test::LiveAllocations();
  auto intensity = std::make_unique<MathIntensity>(1000.0f, 300.0f, 1000, samples.data(), 1);
  intensity->ComputeNextFrame();
  const std::ptrdiff_t made = torvi::test::LiveAllocations() - before;
  intensity.reset();
  // Both counts are stored before the first assertion, so memory used by the test framework cannot
  // enter them.
  const std::ptrdiff_t left = torvi::test::LiveAllocations() - before;
  if (!torvi::test::CountsAllocations()) return;  // the leak checker reads what is left at exit
  // Shows that a curve really existed; otherwise a zero remainder would prove nothing about the
  // destructor.
  EXPECT_GE(made, 2) << "the object and its curve";
  EXPECT_EQ(left, 0) << "blocks the destructor left behind";
}

// Blocks of constant samples at about 70, 80 and 75 dB (a constant's RMS is its value; the
// full-scale sine's is 23170).
std::vector<short> ThreeLevels() {
  std::vector<short> samples;
  // 100 samples per value fill one 100 ms frame at 1000 Hz. For example 733 / 23170 = 0.0316, or
  // -30 dB, which is 80 dB with the default reference.
  for (short value : {232, 733, 412}) samples.insert(samples.end(), 100, value);
  return samples;
}

TEST(MathIntensity, SubtractMaximumMakesTheLoudestFrameZero) {
  const std::vector<short> samples = ThreeLevels();
  MathIntensity intensity(1000.0f, 100.0f, 300, samples.data(), 1);
  ASSERT_EQ(intensity.ComputeAll(), 1);
  // The shift works on the curve the object still holds, so it has to come before TakeCurve.
  EXPECT_EQ(intensity.SubtractMaximum(), 1);
  std::unique_ptr<DataCurve> curve(intensity.TakeCurve());
  const std::vector<float> ys = Ys(*curve);
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_NEAR(ys[0], -10.0f, 0.05f);
  // Exact equality holds because the maximum is subtracted from itself.
  EXPECT_EQ(ys[1], 0.0f);
  EXPECT_NEAR(ys[2], -5.0f, 0.05f);
  // The recorded extremes are those of the levels as computed.
  float low = 0.0f, high = 0.0f;
  curve->GetYRange(&low, &high);
  EXPECT_NEAR(low, 70.0f, 0.05f);
  EXPECT_NEAR(high, 80.0f, 0.05f);
}

TEST(MathIntensity, RemoveMeanCentresTheCurveOnZero) {
  const std::vector<short> samples = ThreeLevels();
  MathIntensity intensity(1000.0f, 100.0f, 300, samples.data(), 1);
  ASSERT_EQ(intensity.ComputeAll(), 1);
  EXPECT_EQ(intensity.RemoveMean(), 1);
  std::unique_ptr<DataCurve> curve(intensity.TakeCurve());
  const std::vector<float> ys = Ys(*curve);
  ASSERT_EQ(ys.size(), 3u);
  // The mean of 70, 80 and 75 is 75, which leaves -5, 5 and 0.
  EXPECT_NEAR(ys[0], -5.0f, 0.05f);
  EXPECT_NEAR(ys[1], 5.0f, 0.05f);
  EXPECT_NEAR(ys[2], 0.0f, 0.05f);
  // Tighter than the checks above: the sum vanishes whatever the exact levels are.
  EXPECT_NEAR(ys[0] + ys[1] + ys[2], 0.0f, 1e-4f);
}

TEST(MathIntensity, ShiftsNeedACurve) {
  const std::vector<short> samples(10, 1);
  // Built without a rate and window, the object has no frames and no curve to shift, so both calls
  // return 0.
  MathIntensity noCurve(10, samples.data(), 1);
  EXPECT_EQ(noCurve.SubtractMaximum(), 0);
  EXPECT_EQ(noCurve.RemoveMean(), 0);
  MathIntensity empty(1000.0f, 10.0f, 10, samples.data(), 1);
  // With a valid window the curve exists from construction on. It has no points yet, and the
  // shifts still succeed.
  EXPECT_EQ(empty.SubtractMaximum(), 1);
  EXPECT_EQ(empty.RemoveMean(), 1);
}

TEST(MathIntensity, BadArgumentsAreRefusedWithATrace) {
  const std::vector<short> samples(100, 1000);
  struct Case {
    float rate;
    float windowMs;
    int count;
    const short* samples;
  };
  // One fault per row. A count of 1 is refused, while the layout cases show that 2 is enough.
  const Case cases[] = {{1000.0f, 10.0f, 100, nullptr},
                        {1000.0f, 10.0f, 1, samples.data()},
                        {1000.0f, 10.0f, -5, samples.data()},
                        // Half a sample per window: a frame would hold nothing.
                        {1000.0f, 0.5f, 100, samples.data()}};
  for (const Case& c : cases) {
    // The trace is written during construction, so the capture has to exist before the object.
    torvi::TraceCapture traces;
    MathIntensity intensity(c.rate, c.windowMs, c.count, c.samples, 1);
    EXPECT_TRUE(traces.Contains("Initialize : bad parameters")) << c.count << " " << c.windowMs;
    // A refused object reports itself as finished, so a loop that waits for the end stops at once;
    // what it lacks is the curve.
    EXPECT_EQ(intensity.ComputeAll(), 1);
    EXPECT_EQ(intensity.IsDone(), 1);
    EXPECT_EQ(intensity.TakeCurve(), nullptr);
  }
}

TEST(MathIntensity, WindowOfOneSampleStillWorksAndLevelsNeedSamples) {
  const std::vector<short> samples(100, 1000);
  MathIntensity oneSample(1000.0f, 1.0f, 100, samples.data(), 0);
  EXPECT_EQ(Curve(oneSample)->GetCount(), 100u);
  // The buffer levels of a refused window are still those of the samples.
  MathIntensity refused(1000.0f, 0.5f, 100, samples.data(), 0);
  EXPECT_NEAR(refused.ComputeGlobalLevel(), 1000.0 / (std::sqrt(0.5) * 32767.0), 1e-9);

  torvi::TraceCapture traces;
  MathIntensity none;
  // Without samples the result is 0.0 and a trace, whereas the peak level below falls to minus
  // infinity.
  EXPECT_EQ(none.ComputeGlobalLevel(), 0.0);
  EXPECT_TRUE(traces.Contains("ComputeGlobalLevel : bad parameters"));
  EXPECT_EQ(none.ComputePeakLevel(), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(traces.Contains("ComputePeakLevel : bad parameters"));
}

TEST(MathIntensity, ReinitializingRestartsTheFramesAndKeepsTheReference) {
  const std::vector<short> loud = Sine(32767.0, 1000.0, 44100.0, 4410);
  const std::vector<short> quiet = Sine(3276.7, 1000.0, 44100.0, 4410);
  MathIntensity intensity;
  intensity.SetReferenceLevel(100.0);
  intensity.Initialize(44100.0f, 10.0f, 4410, loud.data(), 1);
  ASSERT_EQ(intensity.ComputeAll(), 1);  // this curve is never taken: Initialize frees it
  intensity.Initialize(44100.0f, 10.0f, 4410, quiet.data(), 1);
  // The first run had finished, so this shows that Initialize clears that state.
  EXPECT_EQ(intensity.IsDone(), 0);
  std::unique_ptr<DataCurve> curve = Curve(intensity);
  ASSERT_EQ(curve->GetCount(), 10u);
  // A tenth of full scale is 20 dB below the reference of 100, which outlived the second
  // Initialize.
  EXPECT_NEAR(curve->GetY(0), 80.0, 0.01);
  intensity.Reset();
  intensity.Initialize(44100.0f, 10.0f, 4410, quiet.data(), 1);
  // Reset, unlike Initialize, brings back the default reference: 110 - 20 = 90.
  EXPECT_NEAR(intensity.ComputeGlobalLevel(), 90.0, 0.01);
}

TEST(MathIntensity, FromASignalUsesItsRateAndSamples) {
  const std::vector<short> samples = Sine(3276.7, 1000.0, 44100.0, 44100);
  DataSignal signal;
  ASSERT_EQ(signal.InitSamples(44100, 44100, samples.data()), 1);
  MathIntensity intensity(&signal, 10.0f, 1);
  std::unique_ptr<DataCurve> curve = Curve(intensity);
  ASSERT_EQ(curve->GetCount(), 100u);
  // Frame 99 starts at sample 99 x 441 = 43659, which is 990 ms at the signal's rate.
  EXPECT_NEAR(curve->GetX(99), 990.0f, 1e-3f);
  EXPECT_NEAR(curve->GetY(50), 90.0f, 0.01f);

  // Opened after the valid object was built, so the trace can come only from the null signal.
  torvi::TraceCapture traces;
  MathIntensity none(static_cast<DataSignal*>(nullptr), 10.0f, 1);
  EXPECT_TRUE(traces.Contains("Initialize : bad parameters"));
}

}  // namespace
