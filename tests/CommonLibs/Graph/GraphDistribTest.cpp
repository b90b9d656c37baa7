// Distribution graphs: values from signals and curves, scales, statistics, text, read-out.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "DecimalSeparator.h"
#include "GraphDistrib.h"
#include "GraphSignalFixtures.h"

using torvi::test::MakeGraphSignal;

namespace {

TEST(GraphDistribValues, CurveWindowStatisticsAndScales) {
  DataCurve f0;
  const float values[] = {150.5f, 0, 151, 153.9f, 157, 300};
  for (int i = 0; i < 6; ++i) f0.AddPoint(static_cast<float>(i * 10), values[i], 0);
  GraphDistrib g;
  g.SetCurve(&f0, FourCC("f0  "), 0, 40, 2, 10);  // x 50 (value 300) is outside; 0 skipped
  EXPECT_EQ(g.GetValueCount(), 4u);
  EXPECT_NEAR(g.GetMean(), 153.1, 1e-4);
  EXPECT_NEAR(g.GetStandardDeviation(), 2.599, 1e-3);
  EXPECT_DOUBLE_EQ(g.GetMode(), 150);
  EXPECT_FLOAT_EQ(g.GetMinimum(), 150.5f);
  EXPECT_FLOAT_EQ(g.GetMaximum(), 157);
  int id;
  float a, b;
  EXPECT_STREQ(g.GetHorizontalScale(id, a, b), DataSignal::GetTypeUnit(FourCC("f0  ")));
  EXPECT_NEAR(a, 153.1f * 0.9f, 1e-3);
  EXPECT_NEAR(b, 153.1f * 1.1f, 1e-3);
  EXPECT_STREQ(g.GetVerticalScale(id, a, b), "%");
  EXPECT_FLOAT_EQ(b, 50);  // the mode bar reaches the top
  DataCurve pauses;
  pauses.AddPoint(0, 200, 0);
  g.SetCurve(&pauses, FourCC("paus"), 0, 10, 2, 10);
  EXPECT_STREQ(g.GetUnit(), "ms.");
}

TEST(GraphDistribValues, F0WindowOfZerosHasNoValues) {
  std::vector<short> zeros(1000, 0);
  auto f0 = MakeGraphSignal(FourCC("f0  "), 1000, zeros, 16, 2000.0);
  GraphDistrib g;
  g.SetSignal(f0.get(), 0, 500, 2, 20);
  EXPECT_EQ(g.GetValueCount(), 0u);
  std::string text;
  EXPECT_FALSE(g.GetText(text));
  int id;
  float a, b;
  g.GetHorizontalScale(id, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 100);
  // A window beyond the signal's samples reads only the samples there are.
  g.SetSignal(f0.get(), 900, 5000, 2, 20);
  EXPECT_EQ(g.GetValueCount(), 0u);
  std::vector<short> ones(1000, 1000);
  auto wave = MakeGraphSignal(FourCC("wave"), 1000, ones);
  g.SetSignal(wave.get(), 900, 5000, 2, 20);
  EXPECT_EQ(g.GetValueCount(), 100u);
}

TEST(GraphDistribDraw, BarsBandsMeanAndReadOut) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  DataCurve c;
  const float values[] = {190, 195, 199, 200, 200, 201, 205, 210};
  for (int i = 0; i < 8; ++i) c.AddPoint(static_cast<float>(i), values[i], 0);
  GraphDistrib g;
  g.AttachDC(dc.get());
  g.SetRect(CRect(0, 0, 400, 300));
  g.SetCurve(&c, FourCC("f0  "), 0, 10, 2, 10);
  log.Clear();
  g.Draw(dc.get());
  int bars = 0, mode = 0, bands = 0, mean = 0;
  for (const auto& r : log.Named("Rectangle")) {
    if (r.state.brush.color == 0x800000u) ++bars;
    if (r.state.brush.color == 0x000080u) ++mode;
    if (r.state.brush.color == 0x808000u || r.state.brush.color == 0x008000u) ++bands;
  }
  for (const auto& l : log.Named("LineTo"))
    if (l.state.pen.width == 3) ++mean;
  EXPECT_EQ(mode, 1);
  EXPECT_GE(bars, 4);
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(mean, 1);
  const CRect p = *g.GetPlotRect();
  EXPECT_EQ(g.OnLButtonDown(MK_LBUTTON, CPoint(p.left + 100, p.top + 50)), 0);
  float x, y;
  ASSERT_TRUE(g.GetCursorValue(&x, &y));
  EXPECT_FLOAT_EQ(x, g.XFromPixel(100));
  log.Clear();
  g.Draw(dc.get());
  EXPECT_EQ(log.Named("ExtTextOut").size(), 1u);
  g.OnMouseMove(MK_LBUTTON, CPoint(p.right + 20, p.top + 50));  // dragged out: cleared
  EXPECT_FALSE(g.GetCursorValue(&x, &y));
}

TEST(GraphDistribText, DecimalSeparatorAndClassTableGuard) {
  // The process's provider comes back: the other graphs of the program read theirs from it.
  auto previous = torvi::ui::SetDecimalSeparatorProvider([] { return ','; });
  GraphDistrib first;  // the first graph reads the separator once; the test may not be first
  torvi::ui::SetDecimalSeparatorProvider(std::move(previous));
  ASSERT_NE(GraphDistrib::GetDecimalSeparator(), '?');
  DataCurve c;
  const float values[] = {150.5f, 151, 153.9f, 157};
  for (int i = 0; i < 4; ++i) c.AddPoint(static_cast<float>(i), values[i], 0);
  GraphDistrib g;
  g.SetCurve(&c, FourCC("int "), 0, 10, 2, 20);
  std::string text;
  ASSERT_TRUE(g.GetText(text));
  // Read once per process: ',' when this test made the first graph, else what the first read.
  EXPECT_EQ(text.substr(0, 12), std::string("0\t50") + GraphDistrib::GetDecimalSeparator() + "000000\n");
  // Long pauses with a one-unit class: the table is never written beyond its end.
  DataCurve pauses;
  for (int i = 0; i < 50; ++i) pauses.AddPoint(static_cast<float>(i), static_cast<float>(i * 997), 0);
  g.SetCurve(&pauses, FourCC("paus"), 0, 100, 1, 20);
  EXPECT_EQ(g.GetValueCount(), 50u);
  EXPECT_LT(g.GetHistogram().GetHighestClass(), 2000u);
  g.SetWidthAndStep(0, 1000, TRUE);
  EXPECT_EQ(g.GetHistogram().OverflowCount(), 0u);
}

}  // namespace
