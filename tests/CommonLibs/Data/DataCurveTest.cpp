/*
 * Checks a growable list of (x, y) points: how its storage grows, where sorted insertion puts a
 * point, how edits treat the remembered y extremes, and which point a lookup by x returns. Each
 * test builds its own curves through AddPoint, whose third argument chooses sorted insertion (1)
 * or appending (0). Empty curves are covered too, both fresh ones and one emptied by removals.
 */
#include "DataCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DataCurveTest, GrowsByHalfItsCapacity) {
  DataCurve curve;
  EXPECT_EQ(curve.GetCapacity(), 20u);
  // Growth adds half the capacity in whole numbers: 45 + 22 = 67, 67 + 33 = 100, and finally 337 +
  // 168 = 505. It happens when a point arrives at a full curve, so the old capacity is still seen
  // just before that AddPoint.
  const unsigned expected[] = {20, 30, 45, 67, 100, 150, 225, 337};
  unsigned step = 0;
  for (unsigned i = 0; i < 338; ++i) {
    if (i == expected[step]) {
      EXPECT_EQ(curve.GetCapacity(), expected[step]);
      ++step;
    }
    curve.AddPoint(static_cast<float>(i), 1.0f, 0);
  }
  EXPECT_EQ(step, 8u);
  EXPECT_EQ(curve.GetCapacity(), 505u);
  EXPECT_EQ(curve.GetCount(), 338u);
}

TEST(DataCurveTest, SortedInsertionKeepsArrivalOrderForEqualX) {
  DataCurve curve;
  unsigned index = 99;
  curve.AddPoint(5, 50, 1, &index);
  EXPECT_EQ(index, 0u);
  curve.AddPoint(1, 10, 1, &index);
  EXPECT_EQ(index, 0u);
  curve.AddPoint(3, 30, 1, &index);
  EXPECT_EQ(index, 1u);
  curve.AddPoint(3, 31, 1, &index);  // after the earlier x = 3
  EXPECT_EQ(index, 2u);
  curve.AddPoint(0, 0, 0, &index);  // unsorted: appended
  EXPECT_EQ(index, 4u);
  const float xs[] = {1, 3, 3, 5, 0};
  const float ys[] = {10, 30, 31, 50, 0};
  for (unsigned i = 0; i < 5; ++i) {
    float x = -1, y = -1;
    curve.GetPoint(i, &x, &y);
    EXPECT_EQ(x, xs[i]);
    EXPECT_EQ(y, ys[i]);
  }
}

TEST(DataCurveTest, EditsLeaveTheExtremesAsTheyWere) {
  DataCurve curve;
  for (int i = 0; i < 19; ++i) curve.AddPoint(static_cast<float>(i), static_cast<float>(i * 2), 0);
  EXPECT_EQ(curve.InsertPoint(3, 2.5f, 100.0f), 1);  // the last free slot
  EXPECT_EQ(curve.GetCount(), 20u);
  EXPECT_EQ(curve.GetY(3), 100.0f);
  EXPECT_EQ(curve.GetX(4), 3.0f);
  curve.SetY(0, -50);
  // Index 19 is the point (18, 36), moved up by the insertion. The reported high stays 36 after it
  // is gone, and neither 100 nor -50 has entered the range.
  EXPECT_EQ(curve.RemovePoint(19), 1);
  float lo = 0, hi = 0;
  curve.GetYRange(&lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 36.0f);
  EXPECT_EQ(curve.GetY(0), -50.0f);

  DataCurve copy;
  copy.Copy(curve);
  EXPECT_EQ(copy.GetCount(), 19u);
  EXPECT_EQ(copy.GetCapacity(), 20u);
  copy.GetYRange(&lo, &hi);
  EXPECT_EQ(hi, 36.0f);

  DataCurve empty;
  empty.GetYRange(&lo, &hi);
  EXPECT_EQ(lo, std::numeric_limits<float>::max());
  EXPECT_EQ(hi, -std::numeric_limits<float>::max());
}

// The point found lies strictly below x: x = 10 gives index 0, x = 15 gives 1. With none below,
// and for NaN, the answer is index 0.
TEST(DataCurveTest, FindXGivesTheLastPointBelow) {
  DataCurve curve;
  for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) curve.AddPoint(x, x + 1, 1);
  struct Case {
    float x;
    unsigned index;
  } cases[] = {{-5, 0}, {0, 0}, {5, 0}, {10, 0}, {15, 1}, {20, 1}, {25, 2}, {30, 2}, {31, 3},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(curve.FindX(c.x), c.index);
    EXPECT_EQ(curve.GetYAtX(c.x), curve.GetY(c.index));
  }
  // Empty, also once emptied by removals: 0 without reading a point.
  DataCurve empty;
  EXPECT_EQ(empty.FindX(3), 0u);
  EXPECT_EQ(empty.GetYAtX(3), 0.0f);
  while (curve.GetCount()) curve.RemovePoint(0);
  EXPECT_EQ(curve.FindX(15), 0u);
  EXPECT_EQ(curve.GetYAtX(15), 0.0f);
  EXPECT_EQ(curve.GetYAtX(100), 0.0f);
}

}  // namespace
