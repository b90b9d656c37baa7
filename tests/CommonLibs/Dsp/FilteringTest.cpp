/*
 * Measures the filters of Filterng by what they do to known signals: tones for gain, impulses and
 * square waves for shape and saturation, constants for offset. A lambda binds one filter's
 * parameters to a pair of sample pointers, and ToneGain runs it on a generated tone and compares
 * the amplitudes after and before. Filter calls return 0 when accepted and -1 when refused. Where
 * a trace message matters too, a TraceCapture is created before the call and searched after it, so
 * its lifetime has to enclose the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DspFiltering.h"
#include "ToneFixtures.h"
#include "Trace.h"

namespace {

using torvi::test::MakeTone;
using torvi::test::ToneAmplitude;

// Half this rate, 8000 Hz, is the limit that the refused cut-offs of 8000 and 9000 Hz reach or
// pass.
constexpr float kFilterRate = 16000.0f;
// One second of signal. Its middle half is 8000 samples, which still holds four periods of the
// slowest tone measured, 8 Hz.
constexpr int kCount = 16000;

// Gain of a tone through a filter, measured on the middle half where transients have died out.
template <class Filter>
double ToneGain(double frequency, double amplitude, Filter filter) {
  auto in = MakeTone(frequency, kFilterRate, kCount, amplitude);
  // The filter gets bare pointers and no length, so each lambda passed in has to process kCount
  // samples by itself.
  std::vector<short> out(in.size());
  // An ASSERT would not compile here, since it returns void from a function that returns double.
  // After a failed call the ratio is still computed from whatever the output holds.
  EXPECT_EQ(filter(in.data(), out.data()), 0);
  return ToneAmplitude(out, kCount / 4, 3 * kCount / 4) / ToneAmplitude(in, kCount / 4, 3 * kCount / 4);
}

TEST(Filterng, FirLengthMustBeOneBelowAPowerOfTwo) {
  struct Case { int length; int notValid; };
  // 255 + 1 = 256 and 1 + 1 = 2 are powers of two, 256 + 1 = 257 is not. Length 0 is refused
  // although 0 + 1 = 1 is one, so the check needs a lower bound as well.
  for (const Case c : {Case{255, 0}, Case{511, 0}, Case{1, 0}, Case{256, 1}, Case{0, 1}, Case{-1, 1}, Case{254, 1}}) {
    // Created before the filter because the constructor itself reports the bad size, and anew for
    // each case so that one refusal's message cannot count for the next length.
    torvi::TraceCapture capture;
    Filterng f(c.length);
    EXPECT_EQ(f.IsNotValid(), c.notValid) << c.length;
    EXPECT_EQ(capture.Contains("Filterng::Bad filter size"), c.notValid == 1) << c.length;
  }
  // Without a length the object is valid, but its FIR methods still refuse to run, as the last
  // FirFilter test shows.
  EXPECT_EQ(Filterng().IsNotValid(), 0);
}

TEST(BilinearFilter, ButterworthAndBesselAreThreeDecibelsDownAtTheCutOff) {
  // Kind 0 passes what lies below the cut-off and kind 1 what lies above it. Family 0 is
  // Butterworth and 3 is Bessel. The second frequency stays 0 for both kinds.
  struct Case { int kind, family, order; float cutOff; };
  const Case cases[] = {
      {0, 0, 1, 1000.0f}, {0, 0, 2, 500.0f}, {0, 0, 4, 2000.0f}, {0, 0, 9, 1000.0f},
      {1, 0, 1, 1000.0f}, {1, 0, 4, 300.0f}, {1, 0, 8, 1000.0f}, {0, 3, 4, 1000.0f}, {1, 3, 2, 1000.0f},
  };
  Filterng f;
  for (const Case c : cases) {
    auto run = [&](const short* in, short* out) {
      return f.BilinearFilter(c.cutOff, 0.0f, kFilterRate, kCount, in, out, c.kind, c.family, c.order);
    };
    // -3 dB is a gain of about 0.708, and the 0.3 dB tolerance accepts roughly 0.684 to 0.733.
    const double atCutOff = ToneGain(c.cutOff, 10000.0, run);
    EXPECT_NEAR(20.0 * std::log10(atCutOff), -3.0, 0.3)
        << "kind " << c.kind << " family " << c.family << " order " << c.order;
    // Three octaves into the pass band, held below half the rate: a high-pass at 1000 Hz would be
    // probed at 8000 Hz, so 7000 is used instead.
    const double pass = c.kind == 0 ? c.cutOff / 8.0 : std::min(7000.0, c.cutOff * 8.0);
    EXPECT_NEAR(ToneGain(pass, 10000.0, run), 1.0, 0.03) << "pass, order " << c.order;
    const double stop = c.kind == 0 ? std::min(7500.0, c.cutOff * 6.0) : c.cutOff / 6.0;
    // At least 6 dB per octave and per order, less for Bessel whose slope comes later.
    const double limitDb = -(c.family == 3 ? 3.0 : 6.0) * c.order * std::log2(6.0) + 4.0;
    // Worked limits: order 1 Butterworth gives -6 x 2.585 + 4 = -11.5 dB, order 4 Bessel gives -27
    // dB, and order 4 Butterworth gives -58 dB, which is raised to -55. At that level a tone of
    // 10000 is down to about 18 units, and 16-bit rounding begins to matter beneath it.
    EXPECT_LT(20.0 * std::log10(ToneGain(stop, 10000.0, run)), std::max(limitDb, -55.0))
        << "stop, kind " << c.kind << " order " << c.order;
  }
}

TEST(BilinearFilter, BandPassKeepsTheBandAndRejectsBothSides) {
  Filterng f;
  auto run = [&](const short* in, short* out) {
    // Kind 2 is the band-pass and the one kind here that uses both frequencies, as its lower and
    // upper edges.
    return f.BilinearFilter(50.0f, 1000.0f, kFilterRate, kCount, in, out, 2, 3, 4);
  };
  EXPECT_NEAR(ToneGain(250.0, 10000.0, run), 1.0, 0.1);
  EXPECT_LT(ToneGain(8.0, 10000.0, run), 0.1);
  EXPECT_LT(ToneGain(6000.0, 10000.0, run), 0.05);
  // The edges may come in either order.
  auto swapped = [&](const short* in, short* out) {
    return f.BilinearFilter(1000.0f, 50.0f, kFilterRate, kCount, in, out, 2, 3, 4);
  };
  // The tiny tolerance asks for the same output, not just a similar one. The FIR band-pass has the
  // opposite rule and refuses edges given high to low.
  EXPECT_NEAR(ToneGain(250.0, 10000.0, swapped), ToneGain(250.0, 10000.0, run), 1e-9);
}

TEST(BilinearFilter, RefusesBadParametersAndIgnoresUnknownKinds) {
  Filterng f;
  std::vector<short> in(100, 1000), out(100, 7);
  struct Case { float f1, f2, fs; int n, kind, order; };
  // Each case breaks one rule: order above 9, cut-off above half the rate, cut-off of zero, upper
  // band edge above half the rate, zero rate, no samples, order of zero.
  for (const Case c : {Case{1000, 0, 16000, 100, 0, 10}, Case{9000, 0, 16000, 100, 0, 4}, Case{0, 0, 16000, 100, 0, 4},
                       Case{100, 9000, 16000, 100, 2, 4}, Case{100, 0, 0, 100, 0, 4}, Case{100, 0, 16000, 0, 0, 4},
                       Case{100, 0, 16000, 100, 0, 0}}) {
    torvi::TraceCapture capture;
    EXPECT_EQ(f.BilinearFilter(c.f1, c.f2, c.fs, c.n, in.data(), out.data(), c.kind, 0, c.order), -1);
    EXPECT_TRUE(capture.Contains("BilinearFilter : bad parameters"));
  }
  torvi::TraceCapture capture;
  EXPECT_EQ(f.BilinearFilter(100, 0, 16000, 100, nullptr, out.data(), 0, 0, 4), -1);
  // An unknown kind returns 0 yet writes nothing, so a return of 0 alone does not mean the output
  // was filled. The count of 7s proves it, and covers the refused calls above too, since they
  // share this buffer.
  EXPECT_EQ(f.BilinearFilter(100, 200, 16000, 100, in.data(), out.data(), 3, 0, 4), 0);
  EXPECT_EQ(f.BilinearFilter(100, 200, 16000, 100, in.data(), out.data(), -1, 0, 4), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), 7), 100);
  // Emptied first, because the next check wants no message at all: a band-pass whose second edge
  // is 0 is refused through the return value alone.
  capture.Clear();
  EXPECT_EQ(f.BilinearFilter(100, 0, 16000, 100, in.data(), out.data(), 2, 0, 4), -1);
  EXPECT_TRUE(capture.Texts().empty());
}

TEST(BilinearFilter, SaturatesAndReportsSurtension) {
  Filterng f;
  // A full-scale square wave overshoots through a sharp low-pass.
  std::vector<short> in(4000), out(4000);
  // Plateaus of 100 samples, positive first, make an 80 Hz square wave that touches both ends of
  // the 16-bit range.
  for (int i = 0; i < 4000; ++i) in[i] = (i / 100) % 2 ? -32768 : 32767;
  torvi::TraceCapture capture;
  ASSERT_EQ(f.BilinearFilter(2000, 0, kFilterRate, 4000, in.data(), out.data(), 0, 0, 9), 0);
  const auto texts = capture.Texts();
  // Many samples clip in this call, but the message is expected once per call and not once per
  // sample.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Signal surtension\n"), 1);
  // Saturated, not wrapped: the plateaus keep their sign.
  for (int i = 200; i < 4000; i += 200) {
    // Multiples of 200 are the rising edges, so i + 50 is the middle of a positive plateau and i -
    // 50 the middle of a negative one.
    EXPECT_GT(out[i + 50], 30000) << i;
    EXPECT_LT(out[i - 50], -30000) << i;
  }
}

TEST(BilinearFilter, WorksInPlace) {
  Filterng f;
  auto in = MakeTone(300.0, kFilterRate, 2000, 8000.0);
  std::vector<short> out(2000);
  auto copy = in;
  ASSERT_EQ(f.BilinearFilter(1000, 0, kFilterRate, 2000, in.data(), out.data(), 1, 0, 4), 0);
  // Input and output are the same buffer, so each input sample must be read before its slot is
  // overwritten. Both calls also share f, so exact equality further requires that no filter state
  // carries over from the first.
  ASSERT_EQ(f.BilinearFilter(1000, 0, kFilterRate, 2000, copy.data(), copy.data(), 1, 0, 4), 0);
  EXPECT_EQ(copy, out);
}

TEST(HighPass4Butterworth, ThreeDecibelsDownAtTheCutOffAndFadesTheInputIn) {
  Filterng f;
  auto run = [&](const short* in, short* out) {
    // The filter fades its input buffer in place. Working on a copy keeps the tone intact for
    // ToneGain, which measures the input after the filter has run.
    std::vector<short> copy(in, in + kCount);
    return f.HighPass4Butterworth(200.0f, kFilterRate, kCount, copy.data(), out);
  };
  EXPECT_NEAR(20.0 * std::log10(ToneGain(200.0, 10000.0, run)), -3.0, 0.3);
  EXPECT_NEAR(ToneGain(2000.0, 10000.0, run), 1.0, 0.02);
  EXPECT_LT(ToneGain(50.0, 10000.0, run), 0.01);  // 4th order, two octaves down: -48 dB

  std::vector<short> in(1000, 1000), out(1000);
  ASSERT_EQ(f.HighPass4Butterworth(200.0f, kFilterRate, 1000, in.data(), out.data()), 0);
  // 20 ms at 16000 Hz is 320 samples. The ramp is linear and truncated: sample 160 is 1000 x 160 /
  // 320 = 500, sample 319 is 996.875 and becomes 996, and sample 320 is the first left whole.
  const int fade = static_cast<int>(kFilterRate * 20 / 1000);
  EXPECT_EQ(in[0], 0);
  EXPECT_EQ(in[fade / 2], 500);
  EXPECT_EQ(in[fade - 1], 996);
  EXPECT_EQ(in[fade], 1000);

  torvi::TraceCapture capture;
  // Exactly half the rate, 8000 Hz, is already refused, so the upper bound is exclusive.
  for (float fc : {0.0f, -5.0f, 8000.0f}) {
    EXPECT_EQ(f.HighPass4Butterworth(fc, kFilterRate, 1000, in.data(), out.data()), -1) << fc;
  }
  EXPECT_EQ(f.HighPass4Butterworth(200.0f, kFilterRate, 0, in.data(), out.data()), -1);
  EXPECT_TRUE(capture.Contains("HighPass4Butterworth : bad parameters"));
  // Shorter than the fade and than the filter's start.
  std::vector<short> tiny = {100, 200, 300};
  EXPECT_EQ(f.HighPass4Butterworth(200.0f, kFilterRate, 3, tiny.data(), out.data()), 0);
}

TEST(LowPass4Butterworth, ThreeDecibelsDownAtTheCutOffWithItsDelayTakenOut) {
  Filterng f;
  auto run = [&](const short* in, short* out) {
    std::vector<short> copy(in, in + kCount);
    return f.LowPass4Butterworth(500.0f, kFilterRate, kCount, copy.data(), out);
  };
  EXPECT_NEAR(20.0 * std::log10(ToneGain(500.0, 10000.0, run)), -3.0, 0.3);
  EXPECT_NEAR(ToneGain(50.0, 10000.0, run), 1.0, 0.02);
  EXPECT_LT(ToneGain(4000.0, 10000.0, run), 0.01);
  // A slow tone comes out nearly in phase once the delay is taken out.
  auto in = MakeTone(20.0, kFilterRate, kCount, 10000.0);
  std::vector<short> copy = in, out(kCount);
  ASSERT_EQ(f.LowPass4Butterworth(500.0f, kFilterRate, kCount, copy.data(), out.data()), 0);
  // This tone has 800 samples per period and changes by up to 79 units per sample, so a tolerance
  // of 300 allows a remaining delay of just under 4 samples.
  for (int i = 4000; i < 12000; i += 1000) EXPECT_NEAR(out[i], in[i], 300) << i;
  // Shifting the output back leaves no later samples to fill its end, and the check expects the
  // tail to be level there: the last sample equals the one 12 places earlier.
  EXPECT_EQ(out[kCount - 1], out[kCount - 13]);
}

TEST(QuickLowPass, RunningMeansPassLowTonesAndStopHighOnes) {
  Filterng f;
  auto run = [&](const short* in, short* out) {
    return f.QuickLowPassSignalFiltering(500.0f, kFilterRate, kCount, in, out);
  };
  EXPECT_GT(ToneGain(50.0, 10000.0, run), 0.95);
  EXPECT_LT(ToneGain(3000.0, 10000.0, run), 0.02);
  // A constant comes out unchanged, edges included.
  std::vector<short> in(1000, -1234), out(1000);
  // Treating samples beyond the ends as zeros would pull the first and last values toward 0, and
  // rounding that drifted from pass to pass would shift them all.
  ASSERT_EQ(f.QuickLowPassSignalFiltering(500.0f, kFilterRate, 1000, in.data(), out.data()), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), -1234), 1000);
}

TEST(QuickLowPass, ShortSignalsGiveTheirMeanAndHighCutOffsKeepTheSignal) {
  Filterng f;
  struct Case { float fc; std::vector<short> in; std::vector<short> out; };
  // In the second case 10 + 21 - 3 = 28 and 28 / 3 = 9.33 gives 9. The negated signal gives -9,
  // not -10, so truncation goes toward zero.
  const std::vector<Case> cases = {
      // Widths 16 .. 9 samples, longer than the signal: the mean of all samples, truncated.
      {250.0f, {10}, {10}},
      {250.0f, {10, 21, -3}, {9, 9, 9}},
      {250.0f, {-10, -21, 3}, {-9, -9, -9}},
      // Widths below one sample: one sample, the signal unchanged, its last sample included.
      {20000.0f, {5, -7, 300, 12}, {5, -7, 300, 12}},
      {20000.0f, {5, -32768, 32767}, {5, -32768, 32767}},
  };
  for (const auto& c : cases) {
    std::vector<short> out(c.in.size());
    ASSERT_EQ(f.QuickLowPassSignalFiltering(c.fc, 16000.0f, static_cast<int>(c.in.size()), c.in.data(), out.data()), 0);
    EXPECT_EQ(out, c.out) << c.in.size();
  }
  // A signal exactly as long as the first width (16) is its mean too, then means of that.
  std::vector<short> in(16), out(16);
  // The values 0, 10, ... 150 add up to 1200, and 1200 / 16 = 75 exactly. Later means of a
  // constant 75 leave it alone.
  for (int i = 0; i < 16; ++i) in[i] = static_cast<short>(i * 10);
  ASSERT_EQ(f.QuickLowPassSignalFiltering(250.0f, 16000.0f, 16, in.data(), out.data()), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), 75), 16);
  // A width too large for 16 bits is held at the largest, not wrapped to a negative one.
  std::vector<short> ramp(40000);
  // The ramp 0 to 99 averages 49.5, so a very wide mean must settle between 48 and 50 everywhere,
  // ends included.
  for (int i = 0; i < 40000; ++i) ramp[i] = static_cast<short>(i % 100);
  std::vector<short> smooth(40000);
  ASSERT_EQ(f.QuickLowPassSignalFiltering(0.25f, 16000.0f, 40000, ramp.data(), smooth.data()), 0);
  for (short v : smooth) EXPECT_NEAR(v, 49, 1);
}

TEST(QuickLowPass, RefusesBadParametersAndWorksInPlace) {
  Filterng f;
  std::vector<short> in(100, 5), out(100);
  struct Case { float fc, fs; int n; bool nullIn; };
  // NAN makes every ordered comparison false, so a check written as fc <= 0 would let it through.
  // It has to ask whether fc is positive.
  for (const Case c : {Case{0, 16000, 100, false}, Case{500, 0, 100, false}, Case{500, 16000, 0, false},
                       Case{500, 16000, 100, true}, Case{NAN, 16000, 100, false}}) {
    torvi::TraceCapture capture;
    EXPECT_EQ(f.QuickLowPassSignalFiltering(c.fc, c.fs, c.n, c.nullIn ? nullptr : in.data(), out.data()), -1);
    EXPECT_TRUE(capture.Contains("QuickLowPassSignalFiltering : bad parameters"));
  }
  auto tone = MakeTone(100.0, kFilterRate, 2000, 5000.0);
  std::vector<short> expected(2000);
  ASSERT_EQ(f.QuickLowPassSignalFiltering(800.0f, kFilterRate, 2000, tone.data(), expected.data()), 0);
  // The in-place run comes last because it destroys the tone that the expected output is computed
  // from.
  ASSERT_EQ(f.QuickLowPassSignalFiltering(800.0f, kFilterRate, 2000, tone.data(), tone.data()), 0);
  EXPECT_EQ(tone, expected);
}

TEST(QuickHighPass, RemovesTheSlowPartOfTheSignal) {
  Filterng f;
  std::vector<short> in(4000), out(4000);
  // A level of 3000 with an alternation of 100 at half the rate: the filter should remove the
  // level and keep the alternation, from the very first sample to the last.
  for (int i = 0; i < 4000; ++i) in[i] = static_cast<short>(3000 + (i % 2 ? 100 : -100));
  ASSERT_EQ(f.QuickHighPassSignalFiltering(1000.0f, kFilterRate, 4000, in.data(), out.data()), 0);
  for (int i = 0; i < 4000; ++i) ASSERT_NEAR(out[i], i % 2 ? 100 : -100, 1) << i;
  torvi::TraceCapture capture;
  EXPECT_EQ(f.QuickHighPassSignalFiltering(0.0f, kFilterRate, 4000, in.data(), out.data()), -1);
  EXPECT_TRUE(capture.Contains("QuickHighPassSignalFiltering : bad parameters"));
}

TEST(QuickCutDC, SubtractsTheRoundedMeanOfBlockMeans) {
  Filterng f;
  struct Case { int n; short level; short expectedShift; };
  // Whole periods of 128 samples in every block, so the tone adds nothing to the means. The mean
  // is rounded by adding 0.5 and truncating toward zero: -300 gives -299.
  for (const Case c : {Case{1024, 300, 300}, Case{1024, -300, -299}, Case{40064, 1000, 1000}}) {
    auto in = MakeTone(125.0, kFilterRate, c.n, 2000.0);
    for (auto& v : in) v = static_cast<short>(v + c.level);
    std::vector<short> out(c.n);
    ASSERT_EQ(f.QuickCutDC(kFilterRate, c.n, in.data(), out.data()), 0);
    for (int i = 0; i < c.n; i += 97) ASSERT_EQ(out[i], in[i] - c.expectedShift) << i;
  }
  // Blocks weigh one each: 16384 samples at 0 and 10 samples at 100 average to 50.
  std::vector<short> uneven(16394, 0);
  std::fill(uneven.begin() + 16384, uneven.end(), 100);
  std::vector<short> out(uneven.size());
  ASSERT_EQ(f.QuickCutDC(kFilterRate, 16394, uneven.data(), out.data()), 0);
  EXPECT_EQ(out[0], -50);
  EXPECT_EQ(out[16390], 50);
  // Saturated, not wrapped.
  std::vector<short> extreme = {-32768, -32768, -32768, 32767};
  // The sum is -65537, so the mean is -16384.25 and the shift -16383. The last sample would become
  // 32767 + 16383 = 49150 and is held at 32767.
  ASSERT_EQ(f.QuickCutDC(kFilterRate, 4, extreme.data(), extreme.data()), 0);
  EXPECT_EQ(extreme[3], 32767);
  EXPECT_EQ(extreme[0], -16385);  // mean -16384.25 rounds to -16383
}

TEST(QuickCutDC, NothingToSubtractCopiesOutOfPlace) {
  Filterng f;
  const std::vector<short> in = {10, -10, 3, -2};  // mean 0.25 rounds to 0
  // The filler 999 makes a skipped copy visible: with a shift of 0 there is nothing to compute,
  // but a separate output buffer must still be filled.
  std::vector<short> out(4, 999);
  ASSERT_EQ(f.QuickCutDC(kFilterRate, 4, in.data(), out.data()), 0);
  EXPECT_EQ(out, in);
  std::vector<short> same = in;
  ASSERT_EQ(f.QuickCutDC(kFilterRate, 4, same.data(), same.data()), 0);
  EXPECT_EQ(same, in);
  torvi::TraceCapture capture;
  EXPECT_EQ(f.QuickCutDC(0.0f, 4, in.data(), out.data()), -1);
  EXPECT_EQ(f.QuickCutDC(kFilterRate, 4, nullptr, out.data()), -1);
  EXPECT_TRUE(capture.Contains("QuickCutDC : bad parameters"));
}

TEST(FirFilter, BandPassKeepsTheBandStopsTheRestAndIsNotDelayed) {
  Filterng f(255);
  auto run = [&](const short* in, short* out) {
    return f.bandPassSignalFiltering(200.0f, 1000.0f, kFilterRate, kCount, in, out);
  };
  EXPECT_NEAR(ToneGain(500.0, 10000.0, run), 1.0, 0.02);
  EXPECT_LT(ToneGain(3000.0, 10000.0, run), 0.01);
  EXPECT_LT(ToneGain(30.0, 10000.0, run), 0.05);

  // An impulse comes out as the taps, centred on the impulse.
  std::vector<short> in(3000, 0), out(3000);
  in[1000] = 30000;
  ASSERT_EQ(f.bandPassSignalFiltering(200.0f, 1000.0f, kFilterRate, 3000, in.data(), out.data()), 0);
  const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
  EXPECT_EQ(peak, 1000);
  // The centre tap of an ideal band-pass is twice the bandwidth over the rate, 2 x 800 / 16000 =
  // 0.1, so the peak is 3000.
  EXPECT_NEAR(out[1000], 30000 * 2.0 * 800.0 / kFilterRate, 2);
  for (int m = 1; m < 127; ++m) EXPECT_NEAR(out[1000 + m], out[1000 - m], 1) << m;
  for (int i = 0; i < 3000; ++i) {
    // 255 taps reach 127 samples to each side of their centre. Beyond that the output must be
    // exactly 0, with no residue left after rounding.
    if (std::abs(i - 1000) > 127) {
      EXPECT_EQ(out[i], 0) << i;
    }
  }
}

TEST(FirFilter, SignalsShorterThanABlockAndAcrossBlockEdges) {
  Filterng f(255);
  for (int n : {1, 10, 255, 256, 257, 511, 512, 513}) {
    auto in = MakeTone(500.0, kFilterRate, n, 8000.0);
    std::vector<short> out(n, 123);
    ASSERT_EQ(f.bandPassSignalFiltering(200.0f, 1000.0f, kFilterRate, n, in.data(), out.data()), 0) << n;
    // Far from the edges the tone passes as it is.
    for (int i = 128; i < n - 128; ++i) EXPECT_NEAR(out[i], in[i], 120) << n << " " << i;
  }
}

TEST(FirFilter, OutputSaturatesInsteadOfWrapping) {
  Filterng f(255);
  std::vector<short> in(4000), out(4000);
  for (int i = 0; i < 4000; ++i) in[i] = (i / 400) % 2 ? -32768 : 32767;
  ASSERT_EQ(f.lowPassSignalFiltering(2000.0f, kFilterRate, 4000, in.data(), out.data()), 0);
  // Multiples of 800 are the rising edges. An overshoot that wrapped would turn up here with the
  // wrong sign.
  for (int i = 800; i < 3600; i += 800) {
    for (int k = 1; k < 60; ++k) {
      EXPECT_GT(out[i + k], 0) << i + k;  // just after the edge up, where it overshoots
      EXPECT_LT(out[i - k], 0) << i - k;
    }
  }
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
}

TEST(FirFilter, LowPassAndRefusals) {
  Filterng f(511);
  auto run = [&](const short* in, short* out) { return f.lowPassSignalFiltering(1000.0f, kFilterRate, kCount, in, out); };
  EXPECT_NEAR(ToneGain(300.0, 10000.0, run), 1.0, 0.02);
  EXPECT_LT(ToneGain(3000.0, 10000.0, run), 0.01);

  std::vector<short> in(100, 5), out(100);
  struct Case { float f1, f2; const char* text; };
  // The first two cases fail the method's own parameter check. An upper edge of 9000 Hz passes
  // that check and fails later in the filter design, hence the different message.
  for (const Case c : {Case{0, 1000, "bandPassSignalFiltering : bad parameters"},
                       Case{1000, 500, "bandPassSignalFiltering : bad parameters"},
                       Case{500, 9000, "bandPassSignalFiltering: Cannot DesignBandPassOrRejectFilter"}}) {
    torvi::TraceCapture capture;
    EXPECT_EQ(f.bandPassSignalFiltering(c.f1, c.f2, kFilterRate, 100, in.data(), out.data()), -1);
    EXPECT_TRUE(capture.Contains(c.text)) << c.text;
  }
  torvi::TraceCapture capture;
  // Two messages are expected from this one call: the design step gives its reason, and the
  // calling method then reports its own failure.
  EXPECT_EQ(f.lowPassSignalFiltering(9000.0f, kFilterRate, 100, in.data(), out.data()), -1);
  EXPECT_TRUE(capture.Contains("Filterng::Bad normalised cut off frequency"));
  EXPECT_TRUE(capture.Contains("lowPassSignalFiltering: Cannot DesignLowOrHighPassFilter"));
  EXPECT_EQ(f.DesignBandPassOrRejectFilter(2, 0.3f, 0.2f), -1);
  EXPECT_TRUE(capture.Contains("Filterng::Bad normalised cut off frequencies"));

  Filterng noFir;
  capture.Clear();
  EXPECT_EQ(noFir.bandPassSignalFiltering(200.0f, 1000.0f, kFilterRate, 100, in.data(), out.data()), -1);
  EXPECT_TRUE(capture.Contains("Filterng:: Fourier classes not valid"));
}

}  // namespace
