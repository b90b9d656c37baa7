#include "GraphScale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

using namespace torvi::graph;

namespace {

struct StepCase {
  float span;
  int extent;
  int label;
  float step;
};

TEST(GraphScale, TickStepTable) {
  const StepCase cases[] = {
      {120, 200, 12, 20},   // 16 labels fit, at most 10 ticks: 10 x 20 covers 120
      {2, 100, 12, 0.5f},   // 8 ticks, bases 0.1 0.2 0.5
      {1000, 400, 42, 200}, // a 7-pixel character: labels of 42 pixels, 9 ticks
      {0.05f, 100, 12, 0.01f},
      {3, 300, 12, 1},
      {7, 10, 12, 7},        // not one label fits: the whole span
      {7, -30, 12, 7},       // a plot of negative height in a tiny window
      {250, 300, 12, 50},
  };
  for (const StepCase& c : cases) {
    EXPECT_FLOAT_EQ(ChooseTickStep(c.span, c.extent, c.label), c.step) << c.span << " " << c.extent;
  }
}

TEST(GraphScale, TickStepOfAnEmptyOrUnsetRangeIsZeroAndEnds) {
  EXPECT_EQ(ChooseTickStep(0, 200, 12), 0);
  EXPECT_EQ(ChooseTickStep(-5, 200, 12), 0);
  EXPECT_EQ(ChooseTickStep(FLT_MAX - (-FLT_MAX), 200, 12), 0);  // unset range: infinite span
  EXPECT_EQ(ChooseTickStep(0.0f / 0.0f, 200, 12), 0);
  EXPECT_TRUE(ScaleTicks(0, 0, 0, 100, true).empty());
  EXPECT_TRUE(ScaleTicks(-FLT_MAX, FLT_MAX, 1, 100, true).empty());
  EXPECT_TRUE(ScaleTicks(5, 5, 1, 100, true).empty());
}

TEST(GraphScale, VerticalTicksFromMinusOneToOne) {
  // Plot 100 pixels high: last pixel 99.
  auto ticks = ScaleTicks(-1, 1, 0.5f, 99, true);
  std::vector<std::string> labels;
  for (auto& t : ticks) labels.push_back(t.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"-1.0", "-0.5", "0.0", "0.5", "1.0"}));
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_EQ(ticks[0].offset, 99);
  EXPECT_EQ(ticks[4].offset, 0);
  EXPECT_TRUE(ticks[2].zero);
  EXPECT_FALSE(ticks[1].zero);
}

TEST(GraphScale, IntegerLabelsAndHorizontalOffsets) {
  auto v = ScaleTicks(0, 120, 20, 199, true);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[0].label, "0");
  EXPECT_EQ(v[6].label, "120");
  auto h = ScaleTicks(0, 1000, 200, 399, false);
  ASSERT_EQ(h.size(), 6u);
  EXPECT_EQ(h[0].offset, 0);
  EXPECT_EQ(h[1].offset, 79);  // trunc(200 x 399 / 1000)
  EXPECT_EQ(h[5].offset, 399);
  // A plot lower than a label: the step is the span, the labels its multiples in range.
  auto one = ScaleTicks(-3, 4, 7, 5, true);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].label, "0");
  // Ticks start at the first multiple not below the start, also for negative starts.
  auto neg = ScaleTicks(-250, 250, 100, 499, false);
  ASSERT_EQ(neg.size(), 5u);
  EXPECT_EQ(neg[0].label, "-200");
}

TEST(GraphScale, ConversionTable) {
  // Plot 400 x 200 showing 0..1000 horizontally and -1..1 vertically.
  EXPECT_EQ(PixelFromValueX(0, 0, 1000, 400), 0);
  EXPECT_EQ(PixelFromValueX(1000, 0, 1000, 400), 400);
  EXPECT_EQ(PixelFromValueX(1000.1f, 0, 1000, 400), -1);
  EXPECT_EQ(PixelFromValueX(-0.1f, 0, 1000, 400), -1);
  EXPECT_EQ(PixelFromValueX(333, 0, 1000, 400), 133);
  EXPECT_FLOAT_EQ(ValueFromPixelX(200, 0, 1000, 400), 500);
  EXPECT_EQ(ValueFromPixelX(401, 0, 1000, 400), FLT_MAX);
  EXPECT_EQ(ValueFromPixelX(-1, 0, 1000, 400), FLT_MAX);
  EXPECT_EQ(PixelFromValueY(1, -1, 1, 200), 0);
  EXPECT_EQ(PixelFromValueY(-1, -1, 1, 200), 200);
  EXPECT_EQ(PixelFromValueY(0, -1, 1, 200), 100);
  EXPECT_FLOAT_EQ(ValueFromPixelY(0, -1, 1, 200), 1);
  EXPECT_FLOAT_EQ(ValueFromPixelY(200, -1, 1, 200), -1);
  EXPECT_EQ(ValueFromPixelY(201, -1, 1, 200), FLT_MAX);
  // Zero-width ranges and plots never divide by zero.
  EXPECT_EQ(PixelFromValueX(5, 5, 5, 400), 0);
  EXPECT_FLOAT_EQ(ValueFromPixelX(0, 5, 9, 0), 5);
  EXPECT_EQ(PixelFromValueX(0.0f / 0.0f, 0, 1, 400), -1);
}

}  // namespace
