// The vowel chart in a program without the images of the targets: each missing image is traced
// and leaves its target undrawn; the chart still draws its frame, scales and cross.
#include <gtest/gtest.h>

#include <memory>

#include "GraphF1F2.h"
#include "Trace.h"

namespace {

TEST(F1F2MissingImages, TargetsAreTracedAndLeftOutTheChartStillDraws) {
  torvi::TraceCapture trace;
  GraphF1F2 g;
  for (int row = 0; row < kVowelTargetCount; ++row) EXPECT_FALSE(g.HasTargetImage(row)) << row;
  EXPECT_TRUE(trace.Contains("no bitmap 16104"));
  EXPECT_TRUE(trace.Contains("no bitmap 16019"));
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  g.AttachDC(dc.get());
  g.SetRect(CRect(0, 0, 480, 400));
  g.SetActive(TRUE);
  g.SetPoint(684, 1256);
  g.Draw(dc.get());
  EXPECT_TRUE(log.Named("BitBlt").empty());
  EXPECT_EQ(log.TextCalls("Hz").size(), 2u);
  EXPECT_EQ(log.TextCalls("1500").size(), 1u);
  int solid = 0;
  for (const auto& c : log.Named("LineTo")) solid += c.state.pen.style == PS_SOLID;
  EXPECT_EQ(solid, 2);  // the cross
}

}  // namespace
