// The sonagram graph: thresholds and colour tables, the level image (which frame lands in which
// column, interpolation, zoom, strips), a tone between silences, and the picture drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "DspTrnsform.h"
#include "GraphSona.h"
#include "SonaFixtures.h"
#include "SonaImage.h"

using torvi::graph::SonaLevel;
using torvi::graph::SonaLevelImage;
using torvi::graph::SonaPlot;
using torvi::graph::SonaThresholds;

namespace {

// The levels of a frame's first `bins` values spread over h pixels, as a column must show them.
std::vector<float> FrameValues(const cSonaCompute& s, int frame, int bins, int h) {
  std::vector<float> v(static_cast<size_t>(h));
  // Passing fewer bins than the frame holds spreads only the low frequencies over the height,
  // which is how the zoom test builds its expected column.
  ResampleFloatArray(s.GetFrame(frame), bins, v.data(), h);
  return v;
}

// Values are resampled first and turned into levels afterwards. Resampling levels instead would
// give other results at the thresholds.
std::vector<unsigned char> LevelsOf(const std::vector<float>& v, const std::vector<float>& t) {
  std::vector<unsigned char> l(v.size());
  for (size_t r = 0; r < v.size(); ++r) l[r] = static_cast<unsigned char>(SonaLevel(v[r], t.data()));
  return l;
}

// The image is stored column after column, h levels each, lowest frequency first. With h = 60,
// column 2 is the range from 120 up to 180.
std::vector<unsigned char> ColumnOf(const std::vector<unsigned char>& image, int x, int h) {
  return {image.begin() + static_cast<std::ptrdiff_t>(x) * h, image.begin() + static_cast<std::ptrdiff_t>(x + 1) * h};
}

// The default of 12 matches the shade count of a graph on which SetColours was not called, so the
// result can be compared with GetThresholds.
std::vector<float> ThresholdsOf(const cSonaCompute& s, int shades = 12) {
  return SonaThresholds(s.GetMean(), s.GetStdDev(), shades);
}

TEST(SonaTables, ThresholdsFromMeanAndDeviationWithNegativesRaisedToZero) {
  // mean 0.5, deviation 4, 12 shades: centre (0.5 + 3) x 1.33, step (7 / 11) x 1.33.
  const std::vector<float> t = SonaThresholds(0.5f, 4.0f, 12);
  ASSERT_EQ(t.size(), 13u);
  // The centre 4.655 is entry 6 and the step is 0.84636. Entry 1 is 4.655 - 5 x 0.84636 = 0.42318,
  // and entry 0 would be -0.42318, so it is raised to 0.
  const struct {
    int i;
    float value;
  } cases[] = {{0, 0.0f}, {1, 0.42318f}, {5, 3.80864f}, {6, 4.655f}, {11, 8.88682f}};
  for (const auto& c : cases) EXPECT_NEAR(t[static_cast<size_t>(c.i)], c.value, 1e-4) << c.i;
  // The last entry is a stop that finite values cannot exceed, so a search through the table ends
  // there.
  EXPECT_EQ(t[12], FLT_MAX);
  EXPECT_EQ(SonaLevel(0.0f, t.data()), 0);
  // A value equal to a threshold takes that threshold's index, and a slightly larger one takes the
  // next. Infinity exceeds even the last entry and still has to give 12, not an index beyond the
  // table.
  EXPECT_EQ(SonaLevel(4.655f, t.data()), 6);
  EXPECT_EQ(SonaLevel(4.7f, t.data()), 7);
  EXPECT_EQ(SonaLevel(1e30f, t.data()), 12);
  EXPECT_EQ(SonaLevel(INFINITY, t.data()), 12);
}

TEST(SonaTables, GreyAndColourTables) {
  COLORREF grey[64], colour[64];
  torvi::graph::SonaColours(1, 12, grey);
  torvi::graph::SonaColours(0, 12, colour);
  EXPECT_EQ(grey[0], RGB(255, 255, 255));
  // Greys follow 205 - trunc(level x 200 / (shades + 1)): with 12 shades level 1 gives 205 - 15 =
  // 190 and level 12 gives 205 - 184 = 21. Level 0 and entries above the shade count are white.
  EXPECT_EQ(grey[1], RGB(190, 190, 190));
  EXPECT_EQ(grey[12], RGB(21, 21, 21));
  EXPECT_EQ(grey[13], RGB(255, 255, 255));
  // The colours are aligned to the top level, so with 12 shades levels 0 to 4 have none left and
  // stay white like the background.
  for (int level = 0; level <= 4; ++level) EXPECT_EQ(colour[level], RGB(255, 255, 255)) << level;
  EXPECT_EQ(colour[5], RGB(128, 128, 128));
  EXPECT_EQ(colour[9], RGB(255, 255, 0));
  EXPECT_EQ(colour[12], RGB(255, 0, 0));
  // Fewer shades than colours: the top ones only.
  torvi::graph::SonaColours(0, 3, colour);
  EXPECT_EQ(colour[3], RGB(255, 0, 0));
  EXPECT_EQ(colour[1], RGB(255, 96, 0));
}

TEST(SonaTables, ShadeCountsAreKeptWhereTheTablesHoldThem) {
  GraphSona g(nullptr, 0, -1);
  // Requests are held between 2 and 63. Level 0 needs an entry too, so 63 shades fill a table of
  // 64.
  for (auto [asked, kept] : std::initializer_list<std::pair<int, int>>{{0, 2}, {1, 2}, {8, 8}, {64, 63}, {500, 63}}) {
    g.SetColours(1, asked);
    EXPECT_EQ(g.GetShadeCount(), kept) << asked;
  }
  EXPECT_EQ(g.GetLevelColour(63), RGB(9, 9, 9));  // 205 - trunc(63 x 200 / 64)
  // The step divides by shades - 1, so one shade is treated as two, which gives three thresholds.
  EXPECT_EQ(SonaThresholds(1, 1, 1).size(), 3u);  // no division by zero with one shade asked
}

TEST(SonaLevels, FourSecondsOnFiveHundredPixelsShowFrame4cPlus1InColumnC) {
  const int rate = 8000, H = 60;
  const auto x = torvi::test::GaussianNoise(5 * rate, 3000, 41);
  const auto s = torvi::test::ComputeSona(x, rate, 0, 4000);  // step 16 samples, span 32000: w = 0.25
  const auto t = ThresholdsOf(*s);
  // 32000 samples at 16 a step are 2000 frames on 500 columns. Column c covers frames 4c to 4c + 3
  // and shows the second of them: column 0 shows frame 1 and column 499 frame 1997.
  const auto image = SonaLevelImage(*s, SonaPlot{500, H, 1}, t, false);
  ASSERT_EQ(image.size(), 500u * H);
  int differs = 0;
  for (int c = 0; c < 500; ++c) {
    const auto column = ColumnOf(image, c, H);
    ASSERT_EQ(column, LevelsOf(FrameValues(*s, 4 * c + 1, s->GetBinCount(), H), t)) << c;
    // Comparing with the frame before shows that the noise tells neighbouring frames apart. If
    // they looked alike, the assertion above could not detect a shift by one frame.
    if (column != LevelsOf(FrameValues(*s, 4 * c, s->GetBinCount(), H), t)) ++differs;
  }
  EXPECT_GT(differs, 450);  // noise frames differ: the column is not its neighbour's frame
}

TEST(SonaLevels, HundredMillisecondsOnAThousandPixelsInterpolateTwentyColumnsPerFrame) {
  const int rate = 8000, H = 40;
  const auto x = torvi::test::GaussianNoise(rate, 3000, 42);
  const auto s = torvi::test::ComputeSona(x, rate, 200, 300);  // span 800 samples: w = 20
  const auto t = ThresholdsOf(*s);
  const auto image = SonaLevelImage(*s, SonaPlot{1000, H, 1}, t, false);
  ASSERT_EQ(image.size(), 1000u * H);
  // The 800 samples are 50 frames of 20 columns each. Frame 49 is the last one drawn and blends
  // towards frame 50, so the sonagram has to hold one frame beyond the span.
  for (int frame : {0, 1, 17, 49}) {
    const auto vb = FrameValues(*s, frame, s->GetBinCount(), H);
    const auto ve = FrameValues(*s, frame + 1, s->GetBinCount(), H);
    for (int j = 0; j < 20; ++j) {
      std::vector<float> v(H);
      // The blend is made on the values, before the levels are taken. For frame 17 and j = 5 this
      // is column 345, a quarter of the way to frame 18. The levels are compared exactly, so the
      // float arithmetic here matters.
      for (int r = 0; r < H; ++r) v[r] = vb[r] + static_cast<float>(j) * (ve[r] - vb[r]) / 20.0f;
      ASSERT_EQ(ColumnOf(image, 20 * frame + j, H), LevelsOf(v, t)) << frame << "+" << j;
    }
  }
}

TEST(SonaLevels, StripsGiveTheWholeImage) {
  const int rate = 8000;
  const auto x = torvi::test::GaussianNoise(3 * rate, 3000, 43);
  struct Case {
    float t0, t1;
    int W, H;
  };
  // The cases cover both directions: 60 ms on 1200 pixels stretches to 20 columns per millisecond,
  // while the other two put about 2 ms into a column. Heights and the odd width of 333 vary as
  // well.
  for (const Case& c : {Case{0, 2500, 1200, 50}, Case{100, 160, 1200, 30}, Case{0, 700, 333, 17}}) {
    const auto s = torvi::test::ComputeSona(x, rate, c.t0, c.t1);
    const auto t = ThresholdsOf(*s);
    const auto whole = SonaLevelImage(*s, SonaPlot{c.W, c.H, 1}, t, false);
    ASSERT_EQ(whole.size(), static_cast<size_t>(c.W) * c.H);
    EXPECT_EQ(SonaLevelImage(*s, SonaPlot{c.W, c.H, 1}, t, true), whole) << c.W;
    // A fractional zoom must choose the same bins in each strip as in the whole image.
    EXPECT_EQ(SonaLevelImage(*s, SonaPlot{c.W, c.H, 2.5f}, t, true), SonaLevelImage(*s, SonaPlot{c.W, c.H, 2.5f}, t, false));
  }
}

TEST(SonaLevels, EmptyPlotsSpansAndSonagramsGiveNoImage) {
  const int rate = 8000;
  const auto x = torvi::test::GaussianNoise(rate, 3000, 44);
  const auto s = torvi::test::ComputeSona(x, rate, 0, 500);
  const auto t = ThresholdsOf(*s);
  EXPECT_TRUE(SonaLevelImage(*s, SonaPlot{0, 100, 1}, t, false).empty());
  EXPECT_TRUE(SonaLevelImage(*s, SonaPlot{100, 0, 1}, t, true).empty());
  EXPECT_TRUE(SonaLevelImage(*s, SonaPlot{100, 100, 1}, {}, false).empty());
  // A span that starts and ends at 100 ms has no length, so the image is empty although the plot
  // and thresholds are valid.
  const auto empty = torvi::test::ComputeSona(x, rate, 100, 100);
  EXPECT_TRUE(SonaLevelImage(*empty, SonaPlot{100, 100, 1}, t, false).empty());
  // One pixel high: the lowest bin.
  const auto row = SonaLevelImage(*s, SonaPlot{50, 1, 1}, t, false);
  ASSERT_EQ(row.size(), 50u);
}

// A graph as the engine makes it for a window of a signal of that duration.
struct SonaGraph {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  GraphSona g{nullptr, 0, -1};
  // The time window is set before any data because changing it drops the sonagram. Tests therefore
  // call SetSonaData only on a finished graph.
  SonaGraph(float duration, float t0, float t1, CRect rect) {
    g.AttachDC(dc.get());
    g.SetTimeRange(0, duration);
    g.SetTimeWindow(t0, t1);
    g.SetRect(rect);
  }
};

TEST(SonaGraphTest, ZoomTwoShowsTheLowerHalfOfTheBinsOverTheFullHeight) {
  const int rate = 8000;
  const auto x = torvi::test::GaussianNoise(rate, 3000, 45);
  auto s = torvi::test::ComputeSona(x, rate, 0, 500);
  SonaGraph sg(1000, 0, 500, CRect(0, 0, 400, 300));
  sg.g.SetSonaData(s.get(), 2, 1);
  int id;
  float y0, y1;
  EXPECT_STREQ(sg.g.GetVerticalScale(id, y0, y1), "Hz");
  EXPECT_EQ(y0, 0);
  // At 8000 Hz the bins reach up to 4000 Hz, and zoom 2 keeps the lower half, so the scale ends at
  // 2000.
  EXPECT_EQ(y1, rate / 4);
  EXPECT_EQ(sg.g.GetThresholds(), ThresholdsOf(*s));
  const int W = sg.g.GetPlotRect()->Width(), H = sg.g.GetPlotRect()->Height();
  const auto image = sg.g.GetLevelImage();
  ASSERT_EQ(image.size(), static_cast<size_t>(W) * H);
  const int half = s->GetBinCount() / 2;
  // Column 0 is frame 0 unblended, so it can be compared directly with the lower half of that
  // frame's bins.
  EXPECT_EQ(ColumnOf(image, 0, H), LevelsOf(FrameValues(*s, 0, half, H), ThresholdsOf(*s)));
  // A zoom of 0 or a grey of -1 keep what was set.
  sg.g.SetSonaData(s.get(), 0, -1);
  EXPECT_EQ(sg.g.GetZoom(), 2);
  EXPECT_EQ(sg.g.IsGrey(), 1);
}

TEST(SonaGraphTest, ToneBetweenSilencesIsDarkestOnItsRowAndBackgroundInTheSilences) {
  const int rate = 8000;
  const auto x = torvi::test::ToneBetweenSilences(1000, rate, 1000, 300, 400);
  auto s = torvi::test::ComputeSona(x, rate, 0, 1000);
  SonaGraph sg(1000, 0, 1000, CRect(0, 0, 560, 260));
  sg.g.SetSonaData(s.get(), 1, 1);
  const CRect plot = *sg.g.GetPlotRect();
  const int W = plot.Width(), H = plot.Height();
  const auto image = sg.g.GetLevelImage();
  ASSERT_EQ(image.size(), static_cast<size_t>(W) * H);
  // Row 0 is 0 Hz and row H - 1 is 4000 Hz, so the tone lies a quarter of the way up: with H = 201
  // that would be row 50.
  const int toneRow = static_cast<int>(std::lround(1000.0 / 4000.0 * (H - 1)));
  // The time must stay below 1000 ms, since 1000 would give column W, one past the image.
  auto columnAt = [&](float ms) { return ColumnOf(image, static_cast<int>(ms / 1000 * W), H); };
  for (float ms : {350.0f, 500.0f, 650.0f}) {
    const auto c = columnAt(ms);
    EXPECT_EQ(c[static_cast<size_t>(toneRow)], 12) << ms;
    EXPECT_EQ(*std::max_element(c.begin(), c.end()), 12);
    EXPECT_EQ(c[static_cast<size_t>(H - 1)], 0);  // far from the tone
  }
  // The tone sounds from 300 to 700 ms. The probes at 280 and 720 stand 20 ms away from its edges,
  // so the analysis must not smear it that far.
  for (float ms : {20.0f, 200.0f, 280.0f, 720.0f, 900.0f, 990.0f}) {
    const auto c = columnAt(ms);
    EXPECT_EQ(*std::max_element(c.begin(), c.end()), 0) << ms;
  }
}

TEST(SonaGraphTest, DrawsEachRunOfALevelWithItsWidePenAndNothingWithoutData) {
  const int rate = 8000;
  const auto x = torvi::test::ToneBetweenSilences(1000, rate, 1000, 300, 400);
  auto s = torvi::test::ComputeSona(x, rate, 0, 1000);
  SonaGraph sg(1000, 0, 1000, CRect(0, 0, 300, 200));
  sg.g.SetActive(TRUE);
  sg.log.Clear();
  sg.g.Draw(sg.dc.get());
  // Before data is set only the scales and frame are drawn. None of their lines is 2 pixels wide,
  // which lets the loop below recognise the picture's strokes by pen width.
  for (const auto& l : sg.log.Named("LineTo")) EXPECT_NE(l.state.pen.width, 2);
  sg.g.SetSonaData(s.get(), 1, 0);
  sg.log.Clear();
  sg.g.Draw(sg.dc.get());
  const CRect plot = *sg.g.GetPlotRect();
  const auto lines = sg.log.Named("LineTo");
  size_t wide = 0;
  for (const auto& l : lines) {
    // Lines of other widths belong to the grid or frame and may lie on the plot's border, so they
    // are left out of the bounds check.
    if (l.state.pen.width != 2) continue;
    ++wide;
    EXPECT_EQ(l.state.pen.style, PS_INSIDEFRAME);
    EXPECT_GE(l.args[0], plot.left);
    EXPECT_LT(l.args[0], plot.right);
    EXPECT_GE(l.args[1], plot.top);
    EXPECT_LT(l.args[1], plot.bottom);
  }
  // Without this count the loop would also pass if no stroke had been drawn at all.
  EXPECT_GT(wide, 100u);
  // A window change drops the image.
  sg.g.SetTimeWindow(100, 600);
  // The sonagram was computed for 0 to 1000 ms and would be shown at the wrong times in a window
  // of 100 to 600, so new data has to be set after each change.
  EXPECT_FALSE(sg.g.HasSonaData());
  EXPECT_TRUE(sg.g.GetLevelImage().empty());
}

}  // namespace
