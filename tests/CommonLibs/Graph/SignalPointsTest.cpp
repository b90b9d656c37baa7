#include "SignalPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GraphSignalFixtures.h"
#include "ToneFixtures.h"

using namespace torvi::graph;
using torvi::test::MakeGraphSignal;

namespace {

TEST(SignalPoints, RowsMapTheVisibleRangeOntoThePlot) {
  auto s = MakeGraphSignal(FourCC("wave"), 1000, {0, 100, -100});
  SignalRows rows = MakeSignalRows(*s, -1, 1, 10, 100);
  EXPECT_EQ(rows.c0, -32767);
  EXPECT_EQ(rows.c1, 32767);
  EXPECT_EQ(rows.Row(32767), 10);       // top row
  EXPECT_EQ(rows.Row(-32767), 110);     // one below the bottom
  EXPECT_EQ(rows.Row(-32768), 110);     // clamped
  EXPECT_EQ(rows.Row(0), 60);
  // A range narrower than the samples draws codes beyond it on the edges.
  SignalRows narrow = MakeSignalRows(*s, -0.001f, 0.001f, 0, 100);
  EXPECT_EQ(narrow.Row(20000), 0);
  EXPECT_EQ(narrow.Row(-20000), 100);
  // An empty range falls back to the acquisition's largest code.
  SignalRows flat = MakeSignalRows(*s, 0, 0, 0, 100);
  EXPECT_EQ(flat.c1, 32767);
}

TEST(SignalPoints, TwelveBitCodes) {
  auto s = MakeGraphSignal(FourCC("oaf "), 1000, {2047, 4095, 0}, 12, 10.0);
  SignalRows rows = MakeSignalRows(*s, -10, 10, 0, 200);
  EXPECT_EQ(rows.c0, -1);
  EXPECT_EQ(rows.c1, 4095);
  EXPECT_EQ(rows.Row(4095), 0);
  EXPECT_EQ(rows.Row(2047), 100);
}

TEST(SignalPoints, ScaleWiderThanTheSignalsFullScaleKeepsTrueProportions) {
  // An F0 signal whose full-scale code 32767 stands for 140 Hz, shown on a 0..2000 Hz scale.
  auto s = MakeGraphSignal(FourCC("f0  "), 1000, {0, 30000}, 16, 140.0);
  SignalRows rows = MakeSignalRows(*s, 0, 2000, 0, 200);
  EXPECT_EQ(rows.c0, 0);
  EXPECT_NEAR(rows.c1, 2000.0 / 140.0 * 32767, 1);
  // 30000 is 128.2 Hz: 12.8 rows above the bottom of a 200-row plot, not near the top.
  EXPECT_NEAR(rows.Row(30000), 200 - 128.2 / 2000 * 200, 1);
}

TEST(SignalPoints, EnvelopeOfALongSpeechWindow) {
  // 44.1 kHz, 1000 ms in 501 columns: 88.2 samples per pixel.
  auto tone = torvi::test::MakeTone(200, 44100, 44100, 16000);
  auto s = MakeGraphSignal(FourCC("wave"), 44100, tone);
  SignalRows rows = MakeSignalRows(*s, -1, 1, 0, 100);
  const int W = 501;
  const float spp = static_cast<float>(s->MsToIndex(1000)) / (W - 1);
  EXPECT_FLOAT_EQ(spp, 88.2f);
  std::vector<CPoint> slow(2 * W + 2), fast(2 * W + 2);
  EXPECT_EQ(BuildEnvelopePoints(*s, rows, 0, W, 0, spp, slow.data()), 2 * W);
  SignalEnvelope env;
  env.Build(s->GetData(), s->GetSampleCount());
  BuildEnvelopePoints(*s, rows, 0, W, 0, spp, fast.data(), &env);
  EXPECT_EQ(slow, fast);
  // Amplitude 16000 of 32767 in 100 rows: the tallest strokes span about 49 rows, none more.
  int tallest = 0;
  for (int i = 0; i < W; ++i) tallest = std::max(tallest, slow[2 * i].y - slow[2 * i + 1].y);
  EXPECT_GE(tallest, 45);
  EXPECT_LE(tallest, 50);
}

TEST(SignalPoints, WholeSignalEnvelopeHasNoFullHeightLastColumn) {
  std::vector<short> samples(1000, 0);
  auto s = MakeGraphSignal(FourCC("wave"), 1000, samples);
  SignalRows rows = MakeSignalRows(*s, -1, 1, 0, 100);
  const int W = 300;
  const float spp = 1000.0f / (W - 1);
  std::vector<CPoint> p(2 * W + 2);
  BuildEnvelopePoints(*s, rows, 0, W, 0, spp, p.data());
  for (int i = 0; i < W; ++i) {
    EXPECT_EQ(p[2 * i].y, 50) << i;
    EXPECT_EQ(p[2 * i + 1].y, 50) << i;
  }
}

TEST(SignalPoints, ColumnsAndSamples) {
  std::vector<short> ramp(441);
  for (int i = 0; i < 441; ++i) ramp[i] = static_cast<short>(i * 70);
  auto s = MakeGraphSignal(FourCC("wave"), 44100, ramp);
  SignalRows rows = MakeSignalRows(*s, -1, 1, 0, 100);
  std::vector<CPoint> p(2 * 501 + 2);
  // A 10 ms window in 501 columns: 441 samples, one point each plus interpolated ends.
  int n = BuildSamplePoints(*s, rows, 5, 501, 0, 10, p.data(), static_cast<int>(p.size()));
  EXPECT_EQ(n, 441 + 1);  // samples 1..440 plus both ends (sample 0 is the start point)
  EXPECT_EQ(p[0].x, 5);
  EXPECT_EQ(p[n - 1].x, 5 + 500);
  for (int i = 1; i < n; ++i) EXPECT_GE(p[i].x, p[i - 1].x);
  // A window past the signal's end reads no sample beyond it.
  n = BuildSamplePoints(*s, rows, 0, 501, 20, 30, p.data(), static_cast<int>(p.size()));
  EXPECT_EQ(n, 2);
  // Columns: one sample per column.
  n = BuildColumnPoints(*s, rows, 0, 100, 0, 3.0f, p.data());
  EXPECT_EQ(n, 100);
  EXPECT_EQ(p[1].y, rows.Row(ramp[3]));
  EXPECT_EQ(p[99].y, rows.Row(ramp[297]));
  n = BuildColumnPoints(*s, rows, 0, 100, 400, 3.0f, p.data());
  EXPECT_EQ(p[99].y, rows.Row(ramp[440]));  // clamped to the last sample
}

}  // namespace
