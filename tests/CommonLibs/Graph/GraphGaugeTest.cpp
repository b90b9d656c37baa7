// Bar gauge and level meter: thresholds, the clip lamp on a virtual clock, drawability.
#include <gtest/gtest.h>

#include "Clock.h"
#include "GraphBar.h"
#include "GraphVUMeter.h"

namespace {

// Bar gauges and level meters are fed 16-bit samples and checked through their getters and through
// the rectangles and texts they draw into a recording DC. The fixture replaces the program's clock
// with its own counter, so the clip lamp's one-second hold is tested without waiting. A test sets
// a rectangle first, because bar sizes follow from it, then a level, then moves the counter or
// draws.
class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source reads the member at each call, so adding to it is enough to advance time. It
    // captures this, which is why TearDown has to remove it before the fixture is destroyed.
    torvi::SetClockSource([this] { return now; });
  }
  void TearDown() override { torvi::SetClockSource({}); }
  // The start lies 1296 below 2^32, so a test crosses the wrap only if it advances by at least
  // that much.
  std::uint32_t now = 4294966000u;  // near the wrap of the 32-bit clock
};

using GraphBarTest = VirtualClock;
using GraphVUMeterTest = VirtualClock;

TEST_F(GraphBarTest, OneSidedBarFoldsNegativeSamplesAndLightsTheLampAboveThirtyThousand) {
  GraphBar bar(10.0, "l/s", 0);
  bar.SetRect(CRect(0, 0, 100, 120));  // bar 32 x 100
  ASSERT_TRUE(bar.IsDrawable());
  // -32768 has no positive counterpart in 16 bits, so folding has to stop at 32767; a plain
  // negation stored in a short would stay negative and leave the bar empty.
  bar.SetLevel(-32768);
  EXPECT_EQ(bar.GetBarHeight(), 100);
  EXPECT_TRUE(bar.IsClipLit());  // 32767 after folding
}

TEST_F(GraphBarTest, ClipLampGoesOutOnTheFirstIdlePassAfterOneSecond) {
  GraphBar bar(10.0, "l/s", 0);
  bar.SetRect(CRect(0, 0, 100, 120));
  bar.SetLevel(30000);
  EXPECT_FALSE(bar.IsClipLit());
  bar.SetLevel(30001);
  EXPECT_TRUE(bar.IsClipLit());
  // At exactly 1000 the lamp is still lit; at 1001 it goes out. The pass that puts it out still
  // returns TRUE and leaves an overlay request, and the pass after that returns FALSE.
  now += 1000;
  EXPECT_TRUE(bar.OnIdle());
  EXPECT_TRUE(bar.IsClipLit());
  bar.EndDraw();
  now += 1;
  EXPECT_TRUE(bar.OnIdle());
  EXPECT_FALSE(bar.IsClipLit());
  EXPECT_EQ(bar.NeedsRedraw() & Graph::kRedrawOverlay, Graph::kRedrawOverlay);
  EXPECT_FALSE(bar.OnIdle());
}

TEST_F(GraphBarTest, SymmetricBarDrawsBelowTheMiddleForNegativeLevels) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphBar bar(5.0, "hPa", 1);
  bar.SetRect(CRect(0, 0, 100, 120));  // bar (34, 10, 66, 110)
  bar.SetActive(TRUE);
  bar.SetLevel(-16384);
  bar.Draw(dc.get());
  auto rects = log.Named("Rectangle");
  ASSERT_EQ(rects.size(), 3u);  // background, bar, level
  // The middle is at y = 60 and each half is 50 high. -16384 is half of full scale, so the level
  // runs 25 pixels down, from 60 to 85.
  EXPECT_EQ(rects[2].args, (std::vector<int>{34, 60, 66, 60 + 25}));
  EXPECT_EQ(rects[2].state.brush.color, 0xFFFF00u);
  EXPECT_EQ(log.TextCalls("-5").size(), 1u);
  log.Clear();
  bar.SetLevel(0);
  bar.Draw(dc.get());
  // Level 0 still draws its rectangle, with no height, so index 2 stays valid.
  EXPECT_EQ(log.Named("Rectangle")[2].args, (std::vector<int>{34, 60, 66, 60}));
}

TEST_F(GraphBarTest, ValueDisplayDecimalsFollowTheMaximumAndNarrowAreasDrawOnlyTheBackground) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  // 16384 is half of full scale: 5.00 of 10 with two decimals, 55 of 110 with none.
  for (auto [maximum, text] : std::vector<std::pair<double, const char*>>{{10.0, "5.00"}, {110.0, "55"}}) {
    log.Clear();
    GraphBar bar(maximum, "V", 0);
    bar.SetRect(CRect(0, 0, 100, 120));
    bar.SwitchValueDisplay();
    bar.SetLevel(16384);
    bar.Draw(dc.get());
    EXPECT_EQ(log.TextCalls(text).size(), 1u) << log.ToString();
  }
  log.Clear();
  GraphBar narrow(1.0, "V", 0);
  narrow.SetRect(CRect(0, 0, 32, 100));
  narrow.SetActive(TRUE);
  narrow.Draw(dc.get());
  EXPECT_FALSE(narrow.IsDrawable());
  EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(GraphBarTest, BarStaysInsideItsRangeWhateverOrderRangeAndLevelArrive) {
  GraphBar bar(1.0, "V", 1);
  bar.SetRect(CRect(0, 0, 100, 120));
  bar.SetLevel(-32768);
  EXPECT_LE(bar.GetBarHeight(), 50);
  // The range turns one-sided while the old negative level is still held, so the height has to be
  // worked out again for the new range without waiting for another SetLevel.
  bar.SetRange(1.0, "V", 0);
  EXPECT_GE(bar.GetBarHeight(), 0);
  EXPECT_LE(bar.GetBarHeight(), 100);
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  bar.Draw(dc.get());
  auto rects = log.Named("Rectangle");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_GE(rects[1].args[1], bar.GetBarRect().top);
}

TEST_F(GraphVUMeterTest, SegmentsLightFromTheLevelDown) {
  GraphVUMeter meter(1);
  EXPECT_NEAR(meter.GetThreshold(1), 0.89286, 1e-5);
  EXPECT_NEAR(meter.GetThreshold(8), 0.23077, 1e-5);
  EXPECT_NEAR(meter.GetThreshold(14), 0.00023, 1e-5);
  struct Case {
    short sample;
    int segment;
    bool clip;
  };
  // 29000 is 0.885 of full scale, under threshold 1 (0.893), so segment 1 is the highest lit;
  // 29500 is 0.900 and reaches segment 0. The clip limit falls between 32439 and 32440, about 0.99
  // of 32767.
  for (Case c : std::vector<Case>{{0, GraphVUMeter::kNoSegment, false}, {29000, 1, false}, {29500, 0, false},
                                  {32439, 0, false}, {32440, 0, true}, {-32768, 0, true}}) {
    // A new meter for each case keeps a lit lamp or an earlier level from carrying over.
    GraphVUMeter m(0);
    m.SetLevel(c.sample);
    EXPECT_EQ(m.GetCurrentSegment(), c.segment) << c.sample;
    EXPECT_EQ(m.IsClipLit() != 0, c.clip) << c.sample;
  }
}

TEST_F(GraphVUMeterTest, ColumnWidthFollowsNarrowAreasAndLitColours) {
  GraphVUMeter meter(1);
  meter.SetRect(CRect(0, 0, 20, 100));
  EXPECT_TRUE(meter.IsDrawable());
  EXPECT_EQ(meter.GetBarRect().Width(), 12);
  GraphVUMeter tiny(1);
  tiny.SetRect(CRect(0, 0, 10, 100));
  EXPECT_FALSE(tiny.IsDrawable());

  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphVUMeter lit(1);
  lit.SetRect(CRect(0, 0, 60, 160));  // bar height 140: 10 pixels a segment
  lit.SetLevel(29000);  // segments 1 to 13
  lit.Draw(dc.get());
  auto rects = log.Named("Rectangle");
  // Unlit segments are drawn too, in a dark colour, so there are 14 rectangles for 13 lit
  // segments. They are logged from the top down, which lets the index serve as the segment number.
  ASSERT_EQ(rects.size(), 14u);
  EXPECT_EQ(rects[0].state.brush.color, 0x000080u);  // segment 0 dark red
  EXPECT_EQ(rects[1].state.brush.color, 0x0000FFu);  // segment 1 red
  EXPECT_EQ(rects[3].state.brush.color, 0x00FFFFu);
  EXPECT_EQ(rects[13].state.brush.color, 0x00FF00u);
  EXPECT_EQ(rects[13].args[3], lit.GetBarRect().bottom);
  EXPECT_EQ(log.TextCalls("-60").size(), 1u);
  EXPECT_EQ(log.TextCalls("dB").size(), 1u);
}

// A label per segment where they fit; on a shorter meter the top and bottom ones and, between
// them, only those that clear the one above.
TEST(GraphVUMeterScale, LabelsNeverOverlapWhateverTheHeight) {
  for (int height : {400, 160, 100, 60}) {
    torvi::ui::DrawingLog log;
    auto dc = CDC::CreateRecording(&log);
    GraphVUMeter meter(1);
    meter.SetRect(CRect(0, 0, 60, height));
    meter.Draw(dc.get());
    std::vector<int> tops;
    for (const auto& call : log.Named("TextOut"))
      if (call.text != "dB") tops.push_back(call.args[1]);
    ASSERT_FALSE(tops.empty()) << height;
    EXPECT_EQ(log.TextCalls("3").size(), 1u) << height;
    EXPECT_EQ(log.TextCalls("-60").size(), 1u) << height;
    // Label height depends on the font, so the fixed font is selected for measuring and the former
    // one put back before the DC is used again.
    CGdiObject* old = dc->SelectStockObject(ANSI_FIXED_FONT);
    const int lh = dc->GetTextExtent("xxx").cy;
    dc->SelectObject(old);
    for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_GE(tops[i], tops[i - 1] + lh) << height;
    if (height == 400) {
      EXPECT_EQ(tops.size(), static_cast<std::size_t>(GraphVUMeter::kSegments));
    } else if (height == 60) {
      EXPECT_LT(tops.size(), static_cast<std::size_t>(GraphVUMeter::kSegments));
    }
  }
}

}  // namespace
