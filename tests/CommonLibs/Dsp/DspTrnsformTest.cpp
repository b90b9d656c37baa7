/*
 * Checks resampling by linear interpolation and the routines that fill the samples between two
 * given ends of a range. Resampling pins the first and last destination values to the first and
 * last source values, so destination index i reads source position i x (source count - 1) /
 * (destination count - 1). Tables of literal cases cover the ratios and the linear and hold fills;
 * separate tests cover a sine, a very long output, refused arguments and the parabolic fills. The
 * fills read their end values from the array itself, so a test stores both ends before the call.
 */
#include "DspTrnsform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "DebugAssert.h"

namespace {

// The sizes of the two vectors are the counts passed to the resampler, so a case sets its ratio by
// their lengths alone.
struct ResampleCase {
  std::vector<float> source;
  std::vector<float> expected;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it must
// stay in the same namespace as the struct.
void PrintTo(const ResampleCase& c, std::ostream* os) {
  *os << c.source.size() << " to " << c.expected.size();
}

class ResampleTable : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(ResampleTable, GivesTheInterpolatedValues) {
  const ResampleCase& c = GetParam();
  // The filler -999 is far from the expected values in the table, so an element left unwritten
  // fails the comparison.
  std::vector<float> out(c.expected.size(), -999.0f);
  ResampleFloatArray(c.source.data(), static_cast<int>(c.source.size()), out.data(),
                     static_cast<int>(out.size()));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << "index " << i;
  }
}

// From 2 values to 5 the source step is 1/4, so index 1 reads position 0.25 between 0 and 10 and
// gives 2.5. Equal counts must reproduce the source.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResampleTable,
    ::testing::Values(
        ResampleCase{{0, 10}, {0, 2.5f, 5, 7.5f, 10}},
        ResampleCase{{0, 4, 8, 12, 16}, {0, 8, 16}},
        ResampleCase{{3, -1, 7, 2}, {3, -1, 7, 2}},
        // Up by a non-integer ratio (2.5): positions 0, 2.5, 5 on the destination.
        ResampleCase{{0, 10, 0}, {0, 4, 8, 8, 4, 0}},
        // Down to two values keeps only the ends.
        ResampleCase{{5, 100, -100, 9}, {5, 9}},
        // Down by 4/3: destination i sits at source position 1.5 i.
        ResampleCase{{0, 2, 4, 8, 16, 32, 64}, {0, 3, 8, 24, 64}}));

// A sine sampled densely and resampled either way keeps its frequency and amplitude: every
// value lies on the sine at its own position, within the chord error of linear interpolation.
TEST(ResampleFloatArray, KeepsTheFrequencyAndAmplitudeOfASine) {
  constexpr double kCycles = 7.0;
  constexpr double kAmplitude = 0.8;
  // Dividing by count - 1 puts whole cycles between the first and last element, the same
  // end-to-end mapping as the resampler, so sine(count) can be compared index by index with an
  // output of that length.
  auto sine = [&](int count) {
    std::vector<float> v(count);
    for (int i = 0; i < count; ++i) {
      v[i] = static_cast<float>(kAmplitude *
                                std::sin(2.0 * std::numbers::pi * kCycles * i / (count - 1)));
    }
    return v;
  };
  const std::vector<float> source = sine(2001);
  for (int count : {257, 1000, 2001, 5003, 16000}) {
    std::vector<float> out(count);
    ResampleFloatArray(source.data(), 2001, out.data(), count);
    const std::vector<float> expected = sine(count);
    float largest = 0.0f;
    int upCrossings = 0;
    for (int i = 0; i < count; ++i) {
      // Neighbouring source samples are 2 pi x 7 / 2000 = 0.022 rad apart, so the chord error is
      // at most about 0.8 x 0.022 x 0.022 / 8 = 4.8e-5, inside the 2e-4 allowed.
      ASSERT_NEAR(out[i], expected[i], 2e-4f) << "count " << count << " index " << i;
      largest = std::max(largest, std::fabs(out[i]));
      if (i > 0 && out[i - 1] < 0.0f && out[i] >= 0.0f) ++upCrossings;
    }
    // Even the shortest output reaches the peak: of 257 points, index 192 lies 5.25 cycles in,
    // exactly on a crest.
    EXPECT_NEAR(largest, kAmplitude, 1e-3) << "count " << count;
    // Seven cycles rise through zero six times inside the array. The first value has no
    // predecessor to compare with, and the last must not count as a seventh rise.
    EXPECT_EQ(upCrossings, 6) << "count " << count;
  }
}

TEST(ResampleFloatArray, LongDestinationIsWrittenEverywhereAndEndsExactly) {
  const std::vector<float> source = {1.0f, 3.0f, -2.0f};
  // Interpolating these finite values cannot give NaN, so a NaN found afterwards marks an element
  // that was skipped.
  std::vector<float> out(3000001, std::nanf(""));
  ResampleFloatArray(source.data(), 3, out.data(), static_cast<int>(out.size()));
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_FALSE(std::isnan(out[i])) << "index " << i;
    ASSERT_GE(out[i], -2.001f);
    ASSERT_LE(out[i], 3.001f);
  }
  EXPECT_EQ(out.front(), 1.0f);
  EXPECT_EQ(out.back(), -2.0f);
  // Index 1500000 is half of the 3000000 steps, which is source position 1, the peak of 3.
  EXPECT_NEAR(out[1500000], 3.0f, 1e-3f);
}

TEST(ResampleFloatArray, RefusesCountsBelowTwoWithoutWriting) {
  const float source[2] = {1.0f, 2.0f};
  float out[3] = {9.0f, 9.0f, 9.0f};
  // The count may already be above zero here, so the test measures the increase: three refused
  // calls must add three.
  const int failures = torvi::AssertionFailureCount();
  ResampleFloatArray(source, 1, out, 3);
  ResampleFloatArray(source, 2, out, 1);
  ResampleFloatArray(nullptr, 2, out, 3);
  EXPECT_EQ(out[0], 9.0f);
  EXPECT_EQ(out[1], 9.0f);
  EXPECT_EQ(out[2], 9.0f);
  EXPECT_EQ(torvi::AssertionFailureCount(), failures + 3);
}

TEST(FillParabolicShort, GivesTheTwoHalfParabolas) {
  std::vector<short> v(11, 0);
  v[10] = 1000;
  // The first half follows 1000 x 2 x (i / 10) squared, so index 3 gives 180; the second half
  // mirrors it, so index 7 gives 1000 - 180 = 820.
  FillParabolicShort(0, 10, v.data());
  const std::vector<short> expected = {0, 20, 80, 180, 320, 500, 680, 820, 920, 980, 1000};
  EXPECT_EQ(v, expected);
}

TEST(FillParabolicShort, TruncatesTowardZero) {
  // Falling from 0 to -7 over 3 steps: mid 1.5, a1 = -7 / (3 x 1.5); index 1 is -1.555...,
  // truncated to -1 (rounding would give -2); index 2 is -7 + 1.555... = -5.44, truncated to -5.
  std::vector<short> v = {0, 99, 99, -7};
  FillParabolicShort(0, 3, v.data());
  EXPECT_EQ(v, (std::vector<short>{0, -1, -5, -7}));
}

TEST(FillParabolicFloat, IsFlatAtBothEndsAndMeetsHalfWay) {
  std::vector<float> v(9, 123.0f);
  v[1] = 2.0f;
  v[7] = 6.0f;
  // The first step is 4 x 2 x (1/6) squared = 0.22, while the step into the middle is 1.11.
  // Elements 0 and 8 lie outside the range and must keep their filler.
  FillParabolicFloat(1, 7, v.data());
  EXPECT_FLOAT_EQ(v[1], 2.0f);
  EXPECT_FLOAT_EQ(v[4], 4.0f);
  EXPECT_FLOAT_EQ(v[7], 6.0f);
  EXPECT_FLOAT_EQ(v[2] - v[1], v[7] - v[6]);  // symmetric steps at both ends
  EXPECT_LT(v[2] - v[1], v[4] - v[3]);       // flatter at the ends than in the middle
  EXPECT_FLOAT_EQ(v[0], 123.0f);
  EXPECT_FLOAT_EQ(v[8], 123.0f);
}

TEST(FillParabolic, LeavesNarrowOrReversedRangesAlone) {
  for (auto [start, end] : {std::pair{2, 3}, std::pair{2, 2}, std::pair{3, 1}}) {
    std::vector<short> s = {1, 2, 3, 4, 5};
    std::vector<float> f = {1, 2, 3, 4, 5};
    FillParabolicShort(start, end, s.data());
    FillParabolicFloat(start, end, f.data());
    EXPECT_EQ(s, (std::vector<short>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f, (std::vector<float>{1, 2, 3, 4, 5}));
  }
}

struct FillCase {
  const char* name;
  void (*fill)(unsigned, unsigned, short*);
  unsigned start;
  unsigned end;
  std::vector<short> before;
  std::vector<short> after;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTable : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTable, WritesOnlyStrictlyBetween) {
  // Taken by value because the fill writes into the vector, while GetParam returns a const
  // reference.
  FillCase c = GetParam();
  c.fill(c.start, c.end, c.before.data());
  EXPECT_EQ(c.before, c.after) << c.name;
}

// In the full-range case the difference of 65535 does not fit in a short, so the fill must compute
// in a wider type; the middle is -0.5, truncated to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillTable,
    ::testing::Values(
        FillCase{"linear", FillLinearShort, 2, 6, {0, 0, 10, 0, 0, 0, 30, 0},
                 {0, 0, 10, 15, 20, 25, 30, 0}},
        FillCase{"linear, adjacent", FillLinearShort, 2, 3, {0, 0, 10, 30}, {0, 0, 10, 30}},
        // Falling by 10 over 3 steps: -3.33 and -6.67, truncated toward zero to -3 and -6.
        FillCase{"linear, truncation", FillLinearShort, 0, 3, {0, 5, 5, -10}, {0, -3, -6, -10}},
        FillCase{"linear, full range", FillLinearShort, 0, 2, {-32768, 0, 32767},
                 {-32768, 0, 32767}},
        FillCase{"linear, reversed", FillLinearShort, 3, 1, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        FillCase{"hold", FillHoldShort, 0, 3, {7, 1, 2, 9}, {7, 7, 7, 9}},
        FillCase{"hold, adjacent", FillHoldShort, 1, 2, {7, 1, 2, 9}, {7, 1, 2, 9}},
        FillCase{"hold, reversed", FillHoldShort, 3, 0, {7, 1, 2, 9}, {7, 1, 2, 9}}));

}  // namespace
