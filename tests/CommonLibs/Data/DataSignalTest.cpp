/*
 * Covers a signal of 16-bit codes and what is computed from them: copies, synthesis from a curve,
 * statistics over a window, changes of code width and the division of an F0 contour into pitch
 * periods. Helpers build small signals from literal codes, so that expected values can be worked
 * out by hand. A code is set up to stand for (code - zero) / (full scale - zero) x range. Windows
 * are given by index or in milliseconds, exclude their upper bound and are clipped to the samples.
 */
#include "DataSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DataCurve.h"
#include "Trace.h"

namespace {

// A 16-bit "wave" signal of the given codes at 1000 Hz, range 1.
std::unique_ptr<DataSignal> Signal(const std::vector<short>& codes, unsigned rate = 1000) {
  auto s = std::make_unique<DataSignal>();
  s->InitSamples(rate, static_cast<unsigned>(codes.size()), codes.data());
  return s;
}

TEST(DataSignalTest, ConstructorsReportNullArgumentsAndCopyWhatTheyShould) {
  torvi::TraceCapture trace;
  SignalDescriptor d;
  d.size = 128;
  d.type = FourCC("glo ");
  d.sampleCount = 3;
  d.samplingRate = 500;
  d.fullScaleCode = 32767;
  d.rangeInteger = 2;
  const short samples[] = {1, 2, 3};
  // Name, descriptor and samples are each required: leaving one out traces a message and gives an
  // invalid signal. The third argument may be null, as in the valid signal below.
  DataSignal noName(nullptr, &d, nullptr, samples);
  DataSignal noDescriptor("x", nullptr, nullptr, samples);
  DataSignal noSamples("x", &d, nullptr, nullptr);
  EXPECT_TRUE(trace.Contains("DataSignal::Constructor, filename is NULL"));
  EXPECT_TRUE(trace.Contains("DataSignal::Constructor, invalid signal descriptor"));
  EXPECT_TRUE(trace.Contains("DataSignal::Constructor, invalid datas"));
  for (DataSignal* s : {&noName, &noDescriptor, &noSamples}) EXPECT_FALSE(s->IsValid());

  DataSignal made("made.sig", &d, nullptr, samples);
  ASSERT_TRUE(made.IsValid());
  EXPECT_STREQ(made.GetFileName(), "made.sig");
  EXPECT_STREQ(made.GetInfoSoftware(), "generated");
  EXPECT_EQ(std::strlen(made.GetInfo().creationDate), 10u);  // "%4d-%02d-%02d"
  AcqDescriptor acq;
  EXPECT_EQ(made.GetAcqDescriptor(&acq), 1);
  EXPECT_FLOAT_EQ(made.GetValue(2), 3 * 2.0f / 32767);

  const PitchPeriod period{0, 1, 100, 0, 0};
  made.SetPitchPeriods(&period, 1);
  made.SetPitchSource(1, 1);
  DataSignal copy(made);
  EXPECT_TRUE(copy.IsValid());
  EXPECT_EQ(copy.GetType(), FourCC("glo "));
  EXPECT_EQ(copy.GetSample(1), 2);
  EXPECT_STREQ(copy.GetFileName(), "made.sig");
  // Starts at -1 so that a count of 0 can only come from the call.
  int n = -1;
  EXPECT_EQ(copy.GetPitchPeriods(&n), nullptr);  // tables are not copied
  EXPECT_EQ(n, 0);
  EXPECT_EQ(copy.GetPitchSource(), 0);
  EXPECT_EQ(made.GetPitchSource(), 3);

  DataSignal empty;
  EXPECT_EQ(empty.GetType(), FourCC("wave"));
  EXPECT_EQ(empty.GetFileType(), 1);
  EXPECT_FALSE(empty.IsValid());
  empty.Copy(made);
  EXPECT_TRUE(empty.IsValid());
}

TEST(DataSignalTest, GetSamplesChecksItsIndices) {
  auto s = Signal({10, 20, 30, 40});
  torvi::TraceCapture trace;
  short* buffer = nullptr;
  // The first index has to be below the count of 4. With 0 as the second index the call returns a
  // pointer to the sample at the first one and needs no buffer.
  EXPECT_EQ(s->GetSamples(4, 0, &buffer), nullptr);
  EXPECT_TRUE(trace.Contains("DataSignal::GetSamples(), index > nsamples"));
  EXPECT_EQ(*s->GetSamples(1, 0, nullptr), 20);
  // A nonzero second index is inclusive, so 4 is out of range here, and it may not lie before the
  // first.
  EXPECT_EQ(s->GetSamples(2, 4, &buffer), nullptr);
  EXPECT_EQ(s->GetSamples(2, 1, &buffer), nullptr);
  EXPECT_TRUE(trace.Contains("DataSignal::GetSamples, second index is invalid"));
  EXPECT_EQ(s->GetSamples(1, 2, nullptr), nullptr);
  EXPECT_TRUE(trace.Contains("DataSignal::GetSamples, result is invalid"));
  // Samples 1 to 3 are copied into a new array, which the caller releases with delete[].
  short* copy = s->GetSamples(1, 3, &buffer);
  ASSERT_EQ(copy, buffer);
  EXPECT_EQ(copy[0], 20);
  EXPECT_EQ(copy[2], 40);
  delete[] buffer;
}

// At 1000 Hz, 20 ms give 20 samples, one per ms of the curve. Mode 1 joins the points with a line.
// Mode 2 uses two arcs meeting halfway: a tenth of the way along, 2 x 0.1 x 0.1 = 0.02 of the rise
// is done, code 655. Modes 0 and 7 hold the last point passed. Outside the points the nearest
// value is held. The range is the largest magnitude, except that the flat curve at 5 gets 6, so
// its code is 5/6 of 32767.
TEST(DataSignalTest, CurveSamplingTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> points;
    int mode;
    std::vector<std::pair<unsigned, short>> expected;  // index, code
    float range;
  } cases[] = {
      {"linear", {{0, 0}, {10, 100}}, 1, {{0, 0}, {1, 3277}, {9, 29490}, {10, 32767}, {15, 32767}, {19, 32767}}, 100},
      {"parabolic", {{0, 0}, {10, 100}}, 2, {{0, 0}, {1, 655}, {5, 16384}, {9, 32112}, {10, 32767}, {19, 32767}}, 100},
      {"hold", {{0, 0}, {10, 100}}, 0, {{0, 0}, {9, 0}, {10, 32767}, {19, 32767}}, 100},
      {"unknown mode holds", {{0, 0}, {10, 100}}, 7, {{9, 0}, {10, 32767}}, 100},
      {"constant", {{2, 5}, {12, 5}}, 1, {{0, 27305}, {7, 27305}, {19, 27305}}, 6},
      {"negative", {{0, -50}, {10, 25}}, 1, {{0, -32767}, {10, 16383}, {19, 16383}}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataCurve curve;
    for (const auto& [x, y] : c.points) curve.AddPoint(x, y, 1);
    DataSignal signal(FourCC("f0  "), 1000, 20.0f, &curve, c.mode);
    ASSERT_TRUE(signal.IsValid());
    EXPECT_EQ(signal.GetSampleCount(), 20u);
    for (const auto& [i, code] : c.expected) EXPECT_EQ(signal.GetSample(i), code) << "index " << i;
    EXPECT_FLOAT_EQ(signal.GetRange(), c.range);
    EXPECT_STREQ(signal.GetUnit(), "Hz");
    EXPECT_STREQ(signal.GetDescriptor().name, "Fundamental frequency");
    short lo = 0, hi = 0;
    signal.GetCodeRange(&lo, &hi);
    // The last pair of a row must therefore carry the highest code of the whole signal.
    EXPECT_EQ(hi, c.expected.back().second);
  }
  // Monotonic rise, flat at both ends for the parabola.
  DataCurve curve;
  curve.AddPoint(0, 0, 1);
  curve.AddPoint(10, 100, 1);
  DataSignal parabola(FourCC("f0  "), 1000, 20.0f, &curve, 2);
  for (unsigned i = 1; i <= 10; ++i) EXPECT_GE(parabola.GetSample(i), parabola.GetSample(i - 1));
  EXPECT_LT(parabola.GetSample(1) - parabola.GetSample(0), parabola.GetSample(5) - parabola.GetSample(4));

  // A point beyond the duration and an empty curve leave no out-of-range write.
  DataCurve beyond;
  beyond.AddPoint(0, 1, 1);
  beyond.AddPoint(500, 2, 1);
  DataSignal clipped(FourCC("wave"), 1000, 20.0f, &beyond, 1);
  // The point at 500 ms lies far beyond the 20 samples, yet its value 2, which is the range, lands
  // on the last one as full scale.
  EXPECT_EQ(clipped.GetSample(19), 32767);
  DataCurve none;
  DataSignal empty(FourCC("wave"), 1000, 20.0f, &none, 1);
  EXPECT_FALSE(empty.IsValid());
}

TEST(DataSignalTest, WindowStatistics) {
  // Range 1, span 32767: value = code / 32767.
  auto s = Signal({-32768, -32768, -32768, -32768, 32767, 16384, -16384, 0, 100, 32767});
  short lo = 0, hi = 0;
  unsigned loAt = 99, hiAt = 99;
  s->FindExtremes(3, 0, &lo, &loAt, &hi, &hiAt);  // ordered: [0, 3)
  EXPECT_EQ(lo, -32768);
  // The window holds nothing but -32768 and the highest still comes back as -32767, so hi need not
  // equal a sample of the window.
  EXPECT_EQ(hi, -32767);
  EXPECT_EQ(loAt, 0u);
  EXPECT_EQ(hiAt, 0u);
  s->FindExtremes(2, 400, &lo, &loAt, &hi, &hiAt);  // upper clipped to the count
  EXPECT_EQ(loAt, 2u);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(hiAt, 4u);  // first occurrence
  float loT = 0, hiT = 0;
  s->FindExtremesAtTime(4.0f, 10.0f, &lo, &loT, &hi, &hiT);
  EXPECT_EQ(lo, -16384);
  EXPECT_FLOAT_EQ(loT, 6.0f);
  EXPECT_FLOAT_EQ(hiT, 4.0f);
  float vlo = 0, vhi = 0;
  s->FindValueExtremesAtTime(4.0f, 10.0f, &vlo, &loT, &vhi, &hiT);
  EXPECT_NEAR(vlo, -0.5f, 1e-4);
  EXPECT_FLOAT_EQ(vhi, 1.0f);

  EXPECT_FLOAT_EQ(s->GetMeanInRange(0, 10, 0.9f, 1.1f), 1.0f);
  EXPECT_FLOAT_EQ(s->GetStdDevInRange(0, 10, 0.9f, 1.1f), 0.0f);  // two values of 1: no spread
  // When no value falls inside the limits the deviation is -1, which no real spread can be, while
  // the mean is 0 and cannot be told from a true one.
  EXPECT_FLOAT_EQ(s->GetStdDevInRange(0, 10, 2.0f, 3.0f), -1.0f);
  EXPECT_FLOAT_EQ(s->GetMeanInRange(0, 10, 2.0f, 3.0f), 0.0f);
  // Values 0.5, -0.5, 0 and 100/32767, all strictly within +-0.6.
  EXPECT_NEAR(s->GetMeanInRange(5, 9, -0.6f, 0.6f), 100.0f / 32767 / 4, 1e-6);
  // Indices 5 and 6 hold 0.5 and -0.5. The deviation divides by the number of values; dividing by
  // one less would give 0.71.
  EXPECT_NEAR(s->GetStdDevInRange(5, 7, -0.6f, 0.6f), 0.5f, 1e-4);

  // Values 0.5, 0.5, -1 and 1, each lasting 10 ms at 100 Hz. The integral is their sum times 0.01
  // s; the last argument picks all values (0), the positive ones (1) or the negative ones (-1).
  // The bounds may come in either order.
  auto ramp = Signal({16384, 16384, -32767, 32767}, 100);
  EXPECT_NEAR(ramp->GetIntegral(0, 40, 0), (0.5 + 0.5 - 1 + 1) / 100, 1e-4);
  EXPECT_NEAR(ramp->GetIntegral(40, 0, 1), 2.0 / 100, 1e-4);
  EXPECT_NEAR(ramp->GetIntegral(0, 40, -1), -1.0 / 100, 1e-4);
  EXPECT_NEAR(ramp->GetIntegral(0, 4000, 0), 1.0 / 100, 1e-4);  // clipped to the samples
}

TEST(DataSignalTest, CodeWidthConversions) {
  auto s = Signal({32767, -32768, 0, 16});
  s->SetAcqDescriptor(0, 0, 1, 4, 1000, 16);
  const float rangeBefore = s->GetRange();
  const float spanBefore = s->GetSpan();
  // Codes are divided by 16 and moved up by 2047: 32767 gives 2047 + 2047 = 4094, and -32768 gives
  // -2048 + 2047 = -1, which has to be raised to 0.
  ASSERT_EQ(s->ConvertTo12Bits(), 1);
  EXPECT_EQ(s->GetSample(0), 4094);
  EXPECT_EQ(s->GetSample(1), 0);  // -1 kept within the 12-bit codes
  EXPECT_EQ(s->GetSample(2), 2047);
  EXPECT_EQ(s->GetSample(3), 2048);
  EXPECT_EQ(s->GetZero(), 2047);
  EXPECT_EQ(s->GetDescriptor().fullScaleCode, 4095);
  short lo = 0, hi = 0;
  s->GetCodeRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 4094);
  EXPECT_EQ(s->GetAcq().bitsPerSample, 12);
  EXPECT_EQ(s->GetAcq().largestCode, 4095);
  EXPECT_EQ(s->GetRange(), rangeBefore);
  EXPECT_EQ(s->GetSpan(), spanBefore);
  EXPECT_EQ(s->ConvertTo12Bits(), 0);  // zero code no longer 0

  auto twelve = Signal({2047, 0, 4095, 2048});
  twelve->SetDescriptor(FourCC("wave"), 1.0, nullptr, nullptr, 2047, 4095);
  // The way back subtracts the zero code and multiplies by 16: 0 gives -2047 x 16 = -32752, while
  // 4095 gives 2048 x 16 = 32768, one more than a short can hold.
  ASSERT_EQ(twelve->ConvertTo16Bits(), 1);
  EXPECT_EQ(twelve->GetSample(0), 0);
  EXPECT_EQ(twelve->GetSample(1), -32752);
  EXPECT_EQ(twelve->GetSample(2), 32767);  // clamped, not wrapped to -32768
  EXPECT_EQ(twelve->GetSample(3), 16);
  EXPECT_EQ(twelve->GetZero(), 0);
  EXPECT_EQ(twelve->GetAcq().smallestCode, -32768);
  twelve->GetCodeRange(&lo, &hi);
  EXPECT_EQ(lo, -32752);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(twelve->ConvertTo16Bits(), 0);

  // 8-bit offset codes, as an 8-bit WAVE file gives them: widened by 256 around their zero code,
  // the span following so that the physical values stay.
  auto eight = Signal({127, 0, 255, 128});
  eight->SetDescriptor(FourCC("wave"), 1.0, nullptr, nullptr, 127, 255);
  const float valueBefore = eight->CodeToValue(128);
  // With zero code 127 and full scale 255 these are not 12-bit codes, so this conversion refuses
  // and leaves them for ConvertFrom8Bits.
  EXPECT_EQ(eight->ConvertTo16Bits(), 0);
  ASSERT_EQ(eight->ConvertFrom8Bits(), 1);
  EXPECT_EQ(eight->GetSample(0), 0);
  EXPECT_EQ(eight->GetSample(1), -32512);
  EXPECT_EQ(eight->GetSample(2), 32767);  // 128 x 256: clamped, not wrapped
  EXPECT_EQ(eight->GetSample(3), 256);
  EXPECT_EQ(eight->GetZero(), 0);
  EXPECT_EQ(eight->GetAcq().bitsPerSample, 16);
  // One code above zero was 1/128 of the range; it is now 256 codes above zero, over a span about
  // 256 times as wide.
  EXPECT_NEAR(eight->CodeToValue(256), valueBefore, valueBefore * 1e-4);
  eight->GetCodeRange(&lo, &hi);
  EXPECT_EQ(lo, -32512);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(eight->ConvertFrom8Bits(), 0) << "16-bit codes stay";
  EXPECT_EQ(twelve->ConvertFrom8Bits(), 0);
}

// A 12-bit F0 signal at 1000 Hz whose code c stands for c - 2047 Hz.
std::unique_ptr<DataSignal> F0Signal(const std::vector<float>& hz, unsigned rate = 1000) {
  std::vector<short> codes;
  for (float f : hz) codes.push_back(static_cast<short>(2047 + std::lround(f)));
  auto s = Signal(codes, rate);
  // Range 2048 over the span 4095 - 2047 = 2048 makes one code equal to 1 Hz, with the zero code
  // 2047 standing for unvoiced.
  s->SetDescriptor(FourCC("f0  "), 2048.0, nullptr, nullptr, 2047, 4095);
  return s;
}

// Expands runs of (value, count) into single samples: {100, 30}, {0, 100} gives 130 values, which
// last 130 ms at F0Signal's default rate.
std::vector<float> Stretch(std::initializer_list<std::pair<float, unsigned>> parts) {
  std::vector<float> out;
  for (const auto& [f, n] : parts) out.insert(out.end(), n, f);
  return out;
}

TEST(DataSignalTest, BuildPitchPeriodsFromACodedF0) {
  // Speech: a 16-bit sine whose peak in [5 ms, 15 ms) is at 8 ms.
  std::vector<short> speechCodes(130 * 10);
  // Sample 80 is the one high code, at 8 ms for 10000 Hz; the rest is a constant 100, so a
  // period's amplitude tells whether it contains that instant.
  for (std::size_t i = 0; i < speechCodes.size(); ++i) speechCodes[i] = static_cast<short>(i == 80 ? 16384 : 100);
  auto speech = Signal(speechCodes, 10000);

  {
    SCOPED_TRACE("all unvoiced");
    auto f0 = F0Signal(Stretch({{0, 130}}));
    ASSERT_EQ(f0->BuildPitchPeriods(speech.get()), 1);
    int n = 0;
    const PitchPeriod* p = f0->GetPitchPeriods(&n);
    // An unvoiced stretch becomes a single record with f0 0, however long it is.
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(p[0].start, 0);
    EXPECT_FLOAT_EQ(p[0].end, 130);
    EXPECT_FLOAT_EQ(p[0].f0, 0);
  }
  {
    SCOPED_TRACE("30 ms plateau at 100 Hz");
    auto f0 = F0Signal(Stretch({{100, 30}, {0, 100}}));
    ASSERT_EQ(f0->BuildPitchPeriods(speech.get()), 1);
    int n = 0;
    const PitchPeriod* p = f0->GetPitchPeriods(&n);
    // 30 ms at 100 Hz hold three periods of 10 ms; the 100 ms that follow make the fourth record.
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i].start, 10.0f * i, 1e-4);
      EXPECT_NEAR(p[i].end, 10.0f * (i + 1), 1e-4);
      EXPECT_FLOAT_EQ(p[i].f0, 100);
    }
    EXPECT_NEAR(p[0].amplitude, 16384.0f / 32767, 1e-6);  // the peak of [0, 10) ms
    EXPECT_FLOAT_EQ(p[0].peakTime, 8.0f);
    EXPECT_NEAR(p[1].amplitude, 100.0f / 32767, 1e-6);
    EXPECT_FLOAT_EQ(p[1].peakTime, 10.0f);  // first occurrence
    EXPECT_FLOAT_EQ(p[3].start, 30);
    EXPECT_FLOAT_EQ(p[3].end, 130);
    EXPECT_FLOAT_EQ(p[3].f0, 0);
    EXPECT_FLOAT_EQ(p[3].amplitude, 0);
  }
  {
    SCOPED_TRACE("very high F0: more records than milliseconds");
    auto f0 = F0Signal(Stretch({{1900, 100}, {0, 40}}));
    ASSERT_EQ(f0->BuildPitchPeriods(speech.get()), 1);
    int n = 0;
    const PitchPeriod* p = f0->GetPitchPeriods(&n);
    EXPECT_EQ(n, 191);  // 190 periods of 100 / 190 ms, then the unvoiced rest
    // There are more records than the 140 ms of duration, so a table with one slot per millisecond
    // would be too small.
    EXPECT_GT(n, static_cast<int>(f0->GetDuration()));
    EXPECT_FLOAT_EQ(p[0].f0, 1900);
    EXPECT_NEAR(p[189].end, 100.0f, 1e-3);
    EXPECT_FLOAT_EQ(p[n - 1].end, 140);
  }
  {
    SCOPED_TRACE("sub-millisecond signal");
    auto f0 = F0Signal(Stretch({{200, 5}}), 10000);
    ASSERT_EQ(f0->BuildPitchPeriods(speech.get()), 1);
    int n = 0;
    const PitchPeriod* p = f0->GetPitchPeriods(&n);
    // Five samples at 10000 Hz last 0.5 ms, less than one 5 ms period at 200 Hz, so the whole
    // signal becomes one unvoiced record.
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(p[0].end, 0.5f);
    EXPECT_FLOAT_EQ(p[0].f0, 0);
  }
}

TEST(DataSignalTest, PitchPeriodsBeyondAnyVoiceAreRefused) {
  // Codes whose range makes an F0 of millions of Hz, or a slow contour of a high voice lasting
  // half an hour: no table of tens of millions of records, the previous table stays.
  struct Case {
    const char* name;
    double range;
    unsigned rate;
    std::vector<short> codes;
  } cases[] = {
      {"huge range", 2.0e9, 1000, std::vector<short>(2000, 3000)},
      {"one sample a second for half an hour at 4000 Hz", 2048.0, 1, [] {
         std::vector<short> codes(2000, 2047 + 4000);
         codes.push_back(2047);
         return codes;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto f0 = Signal(c.codes, c.rate);
    // With range 2e9 the code 3000 stands for 953 / 2048 x 2e9, about 930 million Hz. In the
    // second case 2000 seconds at 4000 Hz would make 8 million periods.
    f0->SetDescriptor(FourCC("f0  "), c.range, nullptr, nullptr, 2047, 4095);
    EXPECT_EQ(f0->BuildPitchPeriods(nullptr), 0);
    int n = -1;
    f0->GetPitchPeriods(&n);
    EXPECT_EQ(n, 0);
  }
}

}  // namespace
