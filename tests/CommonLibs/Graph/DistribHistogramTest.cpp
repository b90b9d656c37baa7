#include "DistribHistogram.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "Trace.h"

namespace {

DistribHistogram Make(std::initializer_list<float> values, unsigned step) {
  DistribHistogram h;
  for (float v : values) h.AddValue(v);
  h.Compute(step);
  return h;
}

TEST(DistribHistogram, ClassesStatisticsAndText) {
  DistribHistogram h = Make({150.5f, 151, 153.9f, 157}, 2);
  EXPECT_FLOAT_EQ(h.GetOrigin(), 150);
  EXPECT_EQ(h.GetClassCount(0), 2u);
  EXPECT_EQ(h.GetClassCount(1), 1u);
  EXPECT_EQ(h.GetClassCount(2), 0u);
  EXPECT_EQ(h.GetClassCount(3), 1u);
  EXPECT_EQ(h.GetHighestClass(), 3u);
  EXPECT_EQ(h.GetModeClass(), 0);
  EXPECT_FLOAT_EQ(h.GetModeCount(), 2);
  EXPECT_DOUBLE_EQ(h.GetMode(), 150);
  EXPECT_NEAR(h.GetMean(), 153.1, 1e-4);
  EXPECT_NEAR(h.GetStandardDeviation(), 2.599, 1e-3);
  EXPECT_FLOAT_EQ(h.GetMinimum(), 150.5f);
  EXPECT_FLOAT_EQ(h.GetMaximum(), 157);
  EXPECT_EQ(h.GetValueCount(), 4u);
  std::string text;
  ASSERT_TRUE(h.GetText(text, '.'));
  // Class values are listed as index x step, not offset by the origin: kept as the copied
  // histograms have always read.
  EXPECT_EQ(text, "0\t50.000000\n2\t25.000000\n4\t0.000000\n6\t25.000000\n");
  ASSERT_TRUE(h.GetText(text, ','));
  EXPECT_EQ(text.substr(text.find('\n') + 1, 12), "2\t25,000000\n");
}

TEST(DistribHistogram, OriginModeTiesAndEmpty) {
  EXPECT_FLOAT_EQ(Make({-3, -1}, 2).GetOrigin(), -4);
  // Classes 0 and 1 both reach 2: the one that reached it first stays the mode.
  DistribHistogram tie = Make({10, 11, 12, 13}, 2);
  EXPECT_EQ(tie.GetModeClass(), 0);
  DistribHistogram tie2 = Make({12, 13, 10, 11}, 2);
  EXPECT_EQ(tie2.GetModeClass(), 1);
  DistribHistogram empty = Make({}, 2);
  std::string text = "x";
  EXPECT_FALSE(empty.GetText(text, '.'));
  EXPECT_TRUE(text.empty());
  float a, b;
  empty.HorizontalExtent(20, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 100);
}

TEST(DistribHistogram, ExtentAroundTheMeanAndItsGuard) {
  float a, b;
  Make({190, 210}, 2).HorizontalExtent(10, a, b);
  EXPECT_FLOAT_EQ(a, 180);
  EXPECT_FLOAT_EQ(b, 220);
  Make({190, 210}, 2).HorizontalExtent(0, a, b);  // 0 means 20 percent
  EXPECT_FLOAT_EQ(a, 160);
  // A mean of 0 would give a range of no width.
  Make({-5, 5}, 2).HorizontalExtent(20, a, b);
  EXPECT_FLOAT_EQ(a, -5);
  EXPECT_FLOAT_EQ(b, 5);
  Make({0, 0}, 2).HorizontalExtent(20, a, b);
  EXPECT_LT(a, b);
}

TEST(DistribHistogram, NeverWritesBeyondTheClassTable) {
  // A long pause with a class width of 1: values reach class 100000.
  torvi::TraceCapture capture;
  DistribHistogram h = Make({0, 1, 2, 100000, 3999.5f}, 1);
  EXPECT_EQ(h.OverflowCount(), 2u);
  EXPECT_TRUE(capture.Contains("beyond the class table"));
  EXPECT_EQ(h.GetHighestClass(), 2u);
  EXPECT_EQ(h.GetValueCount(), 5u);
  EXPECT_FLOAT_EQ(h.GetMaximum(), 100000);
  std::string text;
  ASSERT_TRUE(h.GetText(text, '.'));
  EXPECT_EQ(text, "0\t20.000000\n1\t20.000000\n2\t20.000000\n");
  DistribHistogram zeroStep = Make({5, 6}, 0);
  EXPECT_EQ(zeroStep.GetStep(), 1u);
}

}  // namespace
