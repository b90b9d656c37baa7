// The breath zone of the vital capacity program on short airflow arrays: where the flow crosses
// zero on either side of the maximum, interpolated between the two samples around the crossing.
#include <gtest/gtest.h>

#include <vector>

#include "KalimoEnginePulmeta.h"

namespace {

TEST(PulmetaZeroCrossing, FractionOfTheStepWhereTheLineMeetsZero) {
  const struct {
    float a, b, expected;
  } cases[] = {
      {0, 5, 0},          // starts on zero
      {5, 0, 1},          // ends on zero
      {0, 0, 0},          //
      {3, 4, 0},          // no crossing
      {-3, -4, 0},        //
      {-1, 3, 0.25f},     // rising
      {3, -1, 0.75f},     // falling
      {-0.5f, 0.5f, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(KalimoEnginePulmeta::ZeroCrossing(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(PulmetaBreathZone, RunsBetweenTheCrossingsAroundTheMaximum) {
  const struct {
    const char* what;
    std::vector<short> codes;
    short zero;
    unsigned rate;
    float t;  // ms
    bool found;
    float begin, end;  // ms
  } cases[] = {
      {"crossings on both sides", {-1, -3, 1, 3, 8, 3, 1, -3, -1}, 0, 1000, 4, true, 1.75f, 6.25f},
      {"crossings next to the ends", {-2, 2, 5, 9, 4, -4, -1}, 0, 1000, 3, true, 0.5f, 4.5f},
      {"another rate: a step is 0.16 ms", {-1, -3, 1, 3, 8, 3, 1, -3, -1}, 0, 6250, 0.64f, true, 0.28f, 1.0f},
      {"a zero code of its own", {2046, 2050, 2056, 2050, 2046}, 2048, 1000, 2, true, 0.5f, 3.5f},
      {"never negative before the maximum", {1, 2, 8, 2, -2}, 0, 1000, 2, true, 0, 3.5f},
      {"never negative after the maximum", {-2, 2, 8, 3, 1}, 0, 1000, 2, true, 0.5f, 4},
      {"a sample at zero counts as outflow", {-4, 0, 6, 8, 0, -2}, 0, 1000, 3, true, 1, 4},
      {"maximum at the first sample", {9, 3, -3, -1}, 0, 1000, 0, true, 0, 1.5f},
      {"maximum at the last sample", {-1, -3, 1, 9}, 0, 1000, 3, true, 1.75f, 3},
      {"a time past the end is the last sample", {-1, -3, 1, 9}, 0, 1000, 1e6f, true, 1.75f, 3},
      {"a time before the start is the first sample", {9, 3, -3, -1}, 0, 1000, -50, true, 0, 1.5f},
      {"three samples", {-2, 4, -2}, 0, 1000, 1, true, 1.0f / 3, 5.0f / 3},
      {"two samples", {-2, 4}, 0, 1000, 1, false, -1, -1},
      {"one sample", {4}, 0, 1000, 0, false, -1, -1},
      {"no sample", {}, 0, 1000, 0, false, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Untouched when no zone is found.
    float begin = -1, end = -1;
    EXPECT_EQ(KalimoEnginePulmeta::FindBreathZone(c.codes.data(), static_cast<unsigned>(c.codes.size()), c.rate,
                                                  c.zero, c.t, &begin, &end),
              c.found);
    EXPECT_NEAR(begin, c.begin, 1e-4);
    EXPECT_NEAR(end, c.end, 1e-4);
  }
}

}  // namespace
