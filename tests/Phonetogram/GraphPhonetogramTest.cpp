// The voice range profile graph without a window: what a point does to its cell, the trail ring,
// directed mode, clearing, the conversions between values and pixels, the level step, the piano
// and what a drawing puts on a recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "CDC.h"
#include "CFont.h"
#include "GraphPhonetogram.h"
#include "NoteRecorder.h"
#include "Trace.h"

using torvi::test::NoteRecorder;

namespace {

// A graph drawing into a recording, laid out on an area of 800 x 500 pixels.
class GraphPhonetogramTest : public ::testing::Test {
 protected:
  // log_ is declared ahead of dc_, so it is built first and destroyed last, and the context never
  // points at a log that does not exist. Keep that order of the members.
  GraphPhonetogramTest() : dc_(CDC::CreateRecording(&log_)) {}
  // The graph gets plain pointers to notes_ and dc_. Both belong to the fixture, so they outlive a
  // graph held in a test body.
  std::unique_ptr<GraphPhonetogram> Make(int piano = 1, int noteNames = 1, CRect area = CRect(0, 0, 800, 500)) {
    auto g = std::make_unique<GraphPhonetogram>(&notes_, 0, piano, noteNames, 7);
    g->AttachDC(dc_.get());
    g->SetRect(area);
    g->SetActive(TRUE);
    // Reading the flag also resets it, so each test starts at 0 whatever the set-up calls left in
    // it.
    g->TestAndClearChanged();
    return g;
  }
  std::pair<float, float> Cell(GraphPhonetogram& g, int f) {
    // An unused cell reads (0, 0). Starting from -1 shows up a GetCell that writes nothing, which
    // could otherwise pass for an unused cell.
    float lo = -1, hi = -1;
    g.GetCell(f, &lo, &hi);
    return {lo, hi};
  }
  // The lines drawn in a pen of that colour: from the current position to the end point.
  std::vector<std::pair<CPoint, CPoint>> Lines(COLORREF color) const {
    std::vector<std::pair<CPoint, CPoint>> lines;
    // A logged LineTo holds the start in arguments 0 and 1 and the end in 2 and 3, together with
    // the pen selected when it was drawn. The order of the drawing is kept, so callers may index
    // the result.
    for (const auto& c : log_.Named("LineTo"))
      if (c.state.pen.color == color) lines.emplace_back(CPoint(c.args[0], c.args[1]), CPoint(c.args[2], c.args[3]));
    return lines;
  }
  torvi::ui::DrawingLog log_;
  std::unique_ptr<CDC> dc_;
  NoteRecorder notes_;
};

TEST_F(GraphPhonetogramTest, AddPointFillsTheCellOfItsWholeHertz) {
  auto g = Make();
  // The range starts out ending at G6, near 1568 Hz. It is widened here so that the rows at 1999
  // Hz fall inside it.
  ASSERT_TRUE(g->SetFrequencyRange(49, 1999));
  // The rows run in order on one graph, so each expectation includes what the rows above it left
  // behind. A row that is refused names a cell whose earlier contents must still be there.
  struct Step {
    float f, level;
    int cell;            // the cell looked at afterwards
    float min, max;      // its extent (0, 0: unused)
    int countLevel, count;
    int changed;
  };
  // The first point of a cell only sets its extent: 80 dB at 219.9 Hz gives 80 to 80 with a count
  // of 0 and no change reported. From then on accepted points are counted under their level
  // rounded down, so 75.9 and 75.5 both go to entry 75. The flag rises when a class is new or the
  // extent moves, which is why 75.5 reports a change although class 75 already had a count.
  const Step steps[] = {
      {219.9f, 80.0f, 219, 80, 80, 80, 0, 0},   // first point: extent only, not counted
      {219.2f, 80.0f, 219, 80, 80, 80, 1, 1},   // a new class
      {219.5f, 80.0f, 219, 80, 80, 80, 2, 0},   // the same class again
      {219.0f, 85.0f, 219, 80, 85, 85, 1, 1},   // the maximum moves
      {219.0f, 82.0f, 219, 80, 85, 82, 1, 1},   // a new class inside the extent
      {219.0f, 75.9f, 219, 75.9f, 85, 75, 1, 1},  // the minimum moves, as given; its class is 75 dB
      {219.0f, 75.5f, 219, 75.5f, 85, 75, 2, 1},  // the same class, a softer minimum
      {48.5f, 80.0f, 48, 0, 0, 80, 0, 0},       // below G1
      {300.0f, 39.9f, 300, 0, 0, 39, 0, 0},     // below 40 dB
      {300.0f, 40.0f, 300, 40, 40, 40, 0, 0},   // 40 dB is recorded
      {219.0f, 110.0f, 219, 75.5f, 110, 110, 1, 1},  // the top level has its own entry
      {219.0f, 110.5f, 219, 75.5f, 110, 110, 1, 0},  // above the range
      {1999.0f, 110.0f, 1999, 110, 110, 110, 0, 0},
      {1999.9f, 110.0f, 1999, 110, 110, 110, 1, 1},  // the last entry of the last cell
      {2000.0f, 60.0f, 1999, 110, 110, 60, 0, 0},    // above the range
      {1e30f, 60.0f, 1999, 110, 110, 60, 0, 0},
      {-1e30f, 60.0f, 219, 75.5f, 110, 60, 0, 0},
      {NAN, 60.0f, 219, 75.5f, 110, 60, 0, 0},
      {219.0f, NAN, 219, 75.5f, 110, 60, 0, 0},
  };
  for (const Step& s : steps) {
    g->AddPoint(s.f, s.level);
    const auto [lo, hi] = Cell(*g, s.cell);
    EXPECT_EQ(lo, s.min) << s.f << " Hz, " << s.level << " dB";
    EXPECT_EQ(hi, s.max) << s.f << " Hz, " << s.level << " dB";
    EXPECT_EQ(g->GetCount(s.cell, s.countLevel), s.count) << s.f << " Hz, " << s.level << " dB";
    // This also resets the flag, so the next row sees only its own effect. It has to run once for
    // every row.
    EXPECT_EQ(g->TestAndClearChanged(), s.changed) << s.f << " Hz, " << s.level << " dB";
  }
  // 110 dB at 219 Hz touched nothing of the next cell.
  EXPECT_EQ(Cell(*g, 220), std::make_pair(0.0f, 0.0f));
  for (int k = 0; k < GraphPhonetogram::kCellEntries; ++k) EXPECT_EQ(g->GetCount(220, k), 0) << k;
  // Frequencies outside the cells are kept to them.
  EXPECT_EQ(Cell(*g, 5000), std::make_pair(110.0f, 110.0f));
}

TEST_F(GraphPhonetogramTest, TheTrailKeepsTheLatestDistinctPoints) {
  auto g = Make();
  using Trail = std::vector<std::pair<float, float>>;
  // All cases share one graph. Setting the length also empties the trail, even when the length
  // stays the same, and without that the points of one case would appear in the next.
  auto run = [&](int length, const Trail& points) {
    g->SetTrailLength(length);
    for (const auto& [f, level] : points) g->AddTrailPoint(f, level);
    return g->GetTrail();
  };
  struct Case {
    const char* what;
    int length;
    Trail points;
    Trail expected;
  };
  // A length of n shows at most n - 1 points: 9 keeps 8, 4 keeps 3, and 0 is raised to 2 and keeps
  // 1. A length of 20 behaves like 12 and keeps 11, so of 100 to 112 Hz the first two points drop
  // out. In the wrap-around case 102, 103 and 104 remain after five points, the silence removes
  // 102, and 106 later pushes out 103.
  const Case cases[] = {
      {"length 9 keeps 8", 9,
       {{100, 60}, {101, 60}, {102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60}},
       {{102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60}}},
      {"a repeated point does not extend it", 9,
       {{100, 60}, {100, 60}, {100, 60}, {101, 61}, {101, 61}},
       {{100, 60}, {101, 61}}},
      {"the same frequency at another level is a new point", 4, {{100, 60}, {100, 61}}, {{100, 60}, {100, 61}}},
      {"no voice shortens it from its oldest end", 9,
       {{100, 60}, {101, 60}, {102, 60}, {0, 0}},
       {{101, 60}, {102, 60}}},
      {"until it is empty", 9, {{100, 60}, {101, 60}, {0, 0}, {0, 0}, {0, 0}}, {}},
      {"and starts again", 9, {{100, 60}, {0, 0}, {0, 0}, {120, 70}}, {{120, 70}}},
      {"wrap-around", 4,
       {{100, 60}, {101, 60}, {102, 60}, {103, 60}, {104, 60}, {0, 0}, {105, 60}, {106, 60}},
       {{104, 60}, {105, 60}, {106, 60}}},
      {"length 12", 12,
       {{100, 60}, {101, 60}, {102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60},
        {110, 60}, {111, 60}, {112, 60}},
       {{102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60}, {110, 60}, {111, 60},
        {112, 60}}},
      {"longer than the ring is kept to it", 20,
       {{100, 60}, {101, 60}, {102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60},
        {110, 60}, {111, 60}, {112, 60}},
       {{102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60}, {110, 60}, {111, 60},
        {112, 60}}},
      {"shorter than two is two", 0, {{100, 60}, {101, 60}}, {{101, 60}}},
      {"a level above the range is ignored", 9, {{100, 60}, {101, 110.5f}, {102, 60}}, {{100, 60}, {102, 60}}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.length, c.points), c.expected) << c.what;
  // The value comes from the last row of the table, so a row added at the end with another length
  // changes it.
  EXPECT_EQ(g->GetTrailLength(), 9);
  // The level above the range was not recorded either; the others were.
  EXPECT_EQ(Cell(*g, 101).first, 60);
  g->SetTrailLength(9);
  // No case above uses 130 Hz, so its cell can only be filled by this point.
  g->AddTrailPoint(130, 110.5f);
  EXPECT_EQ(Cell(*g, 130), std::make_pair(0.0f, 0.0f));
  EXPECT_TRUE(g->GetTrail().empty());
}

TEST_F(GraphPhonetogramTest, DirectedModeRecordsAtTheTargetAndClearingSetsTheChangedFlag) {
  auto g = Make();
  // Zero selects directed mode: the level goes to the cell of the target, not to that of the
  // frequency sung. The three points below therefore give cell 220 an extent of 70 to 74 dB.
  g->SetFree(0);
  g->SetTarget(220);
  g->AddTrailPoint(230, 70);
  g->AddTrailPoint(232, 72);
  g->AddTrailPoint(209.5f, 74);
  EXPECT_EQ(Cell(*g, 220), std::make_pair(70.0f, 74.0f));
  EXPECT_EQ(Cell(*g, 230), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(Cell(*g, 232), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(Cell(*g, 209), std::make_pair(0.0f, 0.0f));
  // The trail keeps the frequencies as they were sung, including the fraction of 209.5, even
  // though the levels went to the target's cell.
  EXPECT_EQ(g->GetTrail(), (std::vector<std::pair<float, float>>{{230, 70}, {232, 72}, {209.5f, 74}}));
  // Without a target nothing is recorded in directed mode.
  g->SetTarget(0);
  g->AddTrailPoint(300, 70);
  EXPECT_EQ(Cell(*g, 300), std::make_pair(0.0f, 0.0f));
  g->SetFree(1);
  // Cell 232 was still empty after the directed part, so an extent of exactly 70 to 70 shows that
  // free mode writes to the cell of the frequency itself.
  g->AddTrailPoint(232, 70);
  EXPECT_EQ(Cell(*g, 232), std::make_pair(70.0f, 70.0f));

  for (int f : {99, 100, 150, 199, 200, 1999}) g->AddPoint(static_cast<float>(f), 60);
  // 1999 Hz lies above the range in force during the loop, so the range is widened and the point
  // given again. Otherwise the later checks of cell 1999 would have nothing to see cleared.
  ASSERT_TRUE(g->SetFrequencyRange(49, 1999));
  g->AddPoint(1999, 60);
  // The points above may have raised the flag. It is reset so that the next reading reports
  // ClearCells alone.
  g->TestAndClearChanged();
  // The upper bound is exclusive: 100 and 199 are emptied, while 99 and 200 keep their 60 dB.
  g->ClearCells(100, 200);
  EXPECT_EQ(g->TestAndClearChanged(), 1);
  for (int f : {100, 150, 199}) EXPECT_EQ(Cell(*g, f).first, 0) << f;
  for (int f : {99, 200, 1999}) EXPECT_EQ(Cell(*g, f).first, 60) << f;
  g->ClearCells(1990, 5000);  // kept to the cells: up to 1999
  EXPECT_EQ(Cell(*g, 1999).first, 0);
  // A start of -1 empties every cell, whatever the second argument. Cell 220 still held the levels
  // of the directed part until here.
  g->ClearCells(-1, 0);
  EXPECT_EQ(g->TestAndClearChanged(), 1);
  for (int f : {99, 200, 220}) EXPECT_EQ(Cell(*g, f).first, 0) << f;
}

TEST_F(GraphPhonetogramTest, PixelConversionsRoundTripAndRefuseOutsideValues) {
  auto g = Make();
  const CRect plot = *g->GetPlotRect();
  const int w = plot.Width(), h = plot.Height();
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  float lo, hi;
  g->GetFrequencyRange(&lo, &hi);
  EXPECT_NEAR(lo, 49.0f, 0.01f);  // G1
  EXPECT_NEAR(hi, 1568.0f, 0.05f);  // G6
  // Pixels are counted from the edge of the plot, not of the graph, and both ends are valid. The
  // axis therefore has w + 1 positions, from 0 to w, and the first ones refused are -1 and w + 1.
  EXPECT_EQ(g->PixelFromX(lo), 0);
  EXPECT_EQ(g->PixelFromX(hi), w);
  // The axis is logarithmic, so this is the natural logarithm of the frequency ratio that one
  // pixel covers, not a number of hertz. 1568 / 49 is 32, or five octaves, spread over w pixels.
  const double hzPerPixel = std::log(hi / lo) / w;
  for (float f : {50.0f, 110.0f, 220.0f, 440.0f, 1000.0f, 1560.0f}) {
    const int x = g->PixelFromX(f);
    ASSERT_GE(x, 0) << f;
    // Going to a whole pixel and back may lose up to one pixel, with one percent allowed for
    // rounding in float.
    EXPECT_LE(std::fabs(std::log(g->XFromPixel(x) / f)), hzPerPixel * 1.01) << f;
    // The frequency of a pixel may come back a hair too low in float and convert to the pixel
    // before it. The factor lifts it by about a millionth, far less than a pixel.
    EXPECT_EQ(g->PixelFromX(g->XFromPixel(x) * (1 + 1e-6f)), x) << f;
  }
  const double dbPerPixel = 70.0 / h;
  // Pixels run downwards, so the highest level is at 0 and the lowest at h.
  EXPECT_EQ(g->PixelFromY(110), 0);
  EXPECT_EQ(g->PixelFromY(40), h);
  for (float level : {40.5f, 55.0f, 72.3f, 109.9f}) {
    const int y = g->PixelFromY(level);
    ASSERT_GE(y, 0) << level;
    EXPECT_LE(std::fabs(g->YFromPixel(y) - level), dbPerPixel * 1.01) << level;
  }
  // Values outside the range give -1, which is no valid pixel, and NAN is refused the same way.
  // The opposite direction reports a refusal with FLT_MAX.
  for (float f : {48.9f, 1570.0f, 0.0f, -10.0f, NAN}) EXPECT_EQ(g->PixelFromX(f), -1) << f;
  for (float level : {39.9f, 110.1f, NAN}) EXPECT_EQ(g->PixelFromY(level), -1) << level;
  for (int x : {-1, w + 1}) EXPECT_EQ(g->XFromPixel(x), FLT_MAX) << x;
  for (int y : {-1, h + 1}) EXPECT_EQ(g->YFromPixel(y), FLT_MAX) << y;
  // One semitone by one dB.
  const CSize box = g->GetClassBoxSize();
  // From 208 to 220 Hz is about one semitone. The extra pixel makes neighbouring boxes share an
  // edge instead of leaving a gap.
  EXPECT_EQ(box.cx, g->PixelFromX(220) - g->PixelFromX(208) + 1);
  EXPECT_EQ(box.cy, g->PixelFromY(89) - g->PixelFromY(90) + 1);
  // Five octaves hold 60 semitones and the level range 70 dB, so the box can also be worked out
  // from the size of the plot, to within a pixel.
  EXPECT_NEAR(box.cx, w / 60.0 + 1, 1.0);
  EXPECT_NEAR(box.cy, h / 70.0 + 1, 1.0);
}

TEST_F(GraphPhonetogramTest, RangesAreKeptWithinTheCellsAndTheLevelsTheyCount) {
  auto g = Make();
  float lo, hi;
  // Bounds given the wrong way round are swapped and then limited to the cells, so 3000 and 100
  // become 100 to 1999.
  EXPECT_TRUE(g->SetFrequencyRange(3000, 100));
  g->GetFrequencyRange(&lo, &hi);
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 1999);
  EXPECT_FALSE(g->SetFrequencyRange(2500, 2000));  // nothing left within the cells
  EXPECT_FALSE(g->SetFrequencyRange(NAN, 200));
  // A refused call leaves the earlier range as it was.
  g->GetFrequencyRange(&lo, &hi);
  EXPECT_EQ(lo, 100);
  EXPECT_TRUE(g->SetLevelRange(120, 0));
  g->GetLevelRange(&lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 110);
  EXPECT_FALSE(g->SetLevelRange(50, 50));
  EXPECT_FALSE(g->SetLevelRange(INFINITY, 50));
  // Levels down to 3 dB are counted in their own entries, clear of the extent.
  g->AddPoint(300, 3);
  g->AddPoint(300, 3);
  g->AddPoint(300, 4);
  EXPECT_EQ(Cell(*g, 300), std::make_pair(3.0f, 4.0f));
  // The first 3 dB point only sets the extent, the second is counted, and the 4 dB point moves the
  // maximum and goes to entry 4. That leaves one count here out of two points.
  EXPECT_EQ(g->GetCount(300, 3), 1);
}

TEST_F(GraphPhonetogramTest, TheLevelStepCoversTheSpanWithTheTicksThatFit) {
  auto g = Make(0);
  const int th = g->GetTextHeight();
  ASSERT_GT(th, 0);
  struct Case {
    float lower, upper;
    int plotHeight;
    float step;
  };
  // The heights are given in text heights because the labels must not run into each other. With 4
  // * th + 2 pixels for 70 dB, steps of 10 dB would lie (4 * th + 2) / 7 pixels apart, less than a
  // text height, while 20 dB gives a little more than one. On 8 pixels the step grows to the whole
  // span of 70 dB.
  const Case cases[] = {
      {40, 110, 400, 10}, {40, 110, 100, 10}, {40, 110, 4 * th + 2, 20}, {40, 110, 8, 70},
      {60, 70, 400, 1},   {60, 70, 4 * th + 2, 5},
      {60, 62, 400, 0.2f}, {60, 62, 2 * th, 1},
      {60, 60.5f, 400, 0.1f}, {60, 60.5f, 2 * th + 1, 0.5f},
  };
  for (const Case& c : cases) {
    // Without the piano, the plot is the area less a margin of th * 3 / 2 at the top and at the
    // bottom. The integer division comes before the doubling, as an odd text height would
    // otherwise put the plot one pixel off.
    g->SetRect(CRect(0, 0, 800, c.plotHeight + 2 * (th * 3 / 2)));
    ASSERT_TRUE(g->SetLevelRange(c.lower, c.upper));
    ASSERT_EQ(g->GetPlotRect()->Height(), c.plotHeight);
    EXPECT_NEAR(g->GetLevelStep(), c.step, c.step * 1e-5f) << c.lower << " to " << c.upper << " dB on " << c.plotHeight;
  }
  // Labels carry the decimals the step needs.
  g->SetRect(CRect(0, 0, 800, 400 + 2 * (th * 3 / 2)));
  log_.Clear();
  g->Draw(dc_.get());
  EXPECT_FALSE(log_.TextCalls("60.1").empty());
  EXPECT_FALSE(log_.TextCalls("60.5").empty());
}

TEST_F(GraphPhonetogramTest, AClickUnderANoteLabelPlaysThatNote) {
  auto g = Make();
  const CRect keys = g->GetPianoRect();
  ASSERT_FALSE(keys.IsRectEmpty());
  EXPECT_EQ(keys.top, g->GetPlotRect()->bottom);
  const int y = (keys.top + keys.bottom) / 2;
  torvi::TraceCapture trace;
  for (int i = 0; i < GraphPhonetogram::kTickCount; ++i) {
    const int x = g->GetPlotRect()->left + g->PixelFromX(g->GetTickFrequency(i));
    // Emptied before each click, so that the comparison also fails when one click plays two notes.
    notes_.played.clear();
    g->OnLButtonDown(0, CPoint(x, y));
    EXPECT_EQ(notes_.played, std::vector<int>{GraphPhonetogram::kTickSemitones[i]}) << g->GetTickLabel(i);
  }
  // Checked before any other click, since the capture goes on until the end of the test. The notes
  // are numbered in semitones above C1: G1 is 7, and G6, five octaves higher, is 67.
  ASSERT_EQ(trace.Texts().size(), static_cast<size_t>(GraphPhonetogram::kTickCount));
  EXPECT_EQ(trace.Texts().front(), "Note #7\n");
  EXPECT_EQ(trace.Texts().back(), "Note #67\n");
  // Every key answers over its whole width, the half keys beyond the plot's ends included.
  for (int s = GraphPhonetogram::kLowestKey; s <= GraphPhonetogram::kHighestKey; ++s) {
    int left = 0, right = 0;
    ASSERT_TRUE(g->GetKeySpan(s, &left, &right)) << s;
    EXPECT_EQ(g->KeyAt(CPoint(left, y)), s);
    // The span excludes its right end, so right - 1 is the last pixel of the key. The lowest and
    // highest keys are centred on the ends of the plot and reach past the piano rectangle, and
    // KeyAt must accept those parts too.
    EXPECT_EQ(g->KeyAt(CPoint(right - 1, y)), s);
  }
  int left = 0, right = 0;
  g->GetKeySpan(GraphPhonetogram::kLowestKey, &left, nullptr);
  g->GetKeySpan(GraphPhonetogram::kHighestKey, nullptr, &right);
  EXPECT_LT(left, keys.left);
  EXPECT_GT(right, keys.right);
  notes_.played.clear();
  // One point just past each side. The right and bottom bounds are exclusive, so those two points
  // lie exactly on them.
  for (CPoint outside : {CPoint(left - 1, y), CPoint(right, y), CPoint(400, keys.top - 1), CPoint(400, keys.bottom)})
    g->OnLButtonDown(0, outside);
  EXPECT_TRUE(notes_.played.empty());
  // Without the piano, the plot takes its place and a click plays nothing.
  g->SetPiano(0);
  EXPECT_TRUE(g->GetPianoRect().IsRectEmpty());
  EXPECT_GT(g->GetPlotRect()->bottom, keys.top);
  g->OnLButtonDown(0, CPoint(400, y));
  EXPECT_TRUE(notes_.played.empty());
}

TEST_F(GraphPhonetogramTest, TheKeysFollowTheOctaveFromG) {
  auto g = Make();
  log_.Clear();
  g->Draw(dc_.get());
  const CRect keys = g->GetPianoRect();
  // A black key is recognised by a black rectangle that starts at the top of the keys, and is kept
  // by its left edge. The set merges rectangles drawn twice at the same place.
  std::set<int> blackFills;
  for (const auto& c : log_.Named("FillSolidRect"))
    if (c.args[4] == 0 && c.args[1] == keys.top) blackFills.insert(c.args[0]);
  int blackLines = 0;
  for (int s = GraphPhonetogram::kLowestKey; s <= GraphPhonetogram::kHighestKey; ++s) {
    int left = 0, right = 0;
    ASSERT_TRUE(g->GetKeySpan(s, &left, &right));
    // Semitones count from C1, so the remainder is 0 for C, 4 for E and 11 for B.
    const int note = s % 12;
    const bool black = note == 1 || note == 3 || note == 6 || note == 8 || note == 10;
    EXPECT_EQ(blackFills.count(left), black ? 1u : 0u) << s;
    const bool meeting = note == 4 || note == 11;  // E-F and B-C
    // Each key is checked by the line at its right edge, from top to bottom of the keys: black
    // where two white keys meet, grey everywhere else, and never both.
    const auto edge = std::make_pair(CPoint(right, keys.top), CPoint(right, keys.bottom));
    const auto blackEdges = Lines(RGB(0, 0, 0)), greyEdges = Lines(GraphPhonetogram::kClassColor);
    EXPECT_EQ(std::count(blackEdges.begin(), blackEdges.end(), edge), meeting ? 1 : 0) << s;
    EXPECT_EQ(std::count(greyEdges.begin(), greyEdges.end(), edge), meeting ? 0 : 1) << s;
    blackLines += meeting ? 1 : 0;
  }
  // Five octaves have five black keys each, and below them ten black lines, two to an octave. The
  // closing G adds to neither.
  EXPECT_EQ(blackFills.size(), 25u);
  EXPECT_EQ(blackLines, 10);
}

TEST_F(GraphPhonetogramTest, LabelsAreNoteNamesOrWholeHertz) {
  auto g = Make(1, 1);
  log_.Clear();
  g->Draw(dc_.get());
  int shown = 0;
  for (int i = 0; i < GraphPhonetogram::kTickCount; ++i) shown += log_.TextCalls(g->GetTickLabel(i)).empty() ? 0 : 1;
  EXPECT_EQ(shown, GraphPhonetogram::kTickCount);
  EXPECT_TRUE(log_.TextCalls("49").empty());
  g->SetNoteNames(0);
  // G1 is slightly under 49 Hz and C4 is about 261.6 Hz, so the labels are rounded to the nearest
  // hertz; cutting off the decimals would give 48 and 261.
  EXPECT_EQ(g->GetTickLabel(0), "49");
  EXPECT_EQ(g->GetTickLabel(GraphPhonetogram::kTickCount - 1), "1568");
  EXPECT_EQ(g->GetTickLabel(10), "262");  // C4, 36 semitones above C1
  log_.Clear();
  g->Draw(dc_.get());
  for (const char* label : {"49", "55", "65", "220", "440", "1568", "Hz", "dB"})
    EXPECT_FALSE(log_.TextCalls(label).empty()) << label;
}

// The unit of the level axis stays clear of every level label, the highest (110) included, on a
// screen-sized graph as on a page-sized or a small one; and it stays within the graph.
TEST_F(GraphPhonetogramTest, TheLevelUnitCoversNoLevelLabel) {
  for (const CRect area : {CRect(0, 0, 800, 500), CRect(0, 0, 2400, 1600), CRect(0, 0, 400, 260)}) {
    auto g = Make(1, 1, area);
    log_.Clear();
    g->Draw(dc_.get());
    const int th = g->GetTextHeight();
    // Each text measured in the font it was drawn in.
    auto box = [&](const torvi::ui::DrawCall& call) {
      CFont font;
      font.CreateFromDesc(call.state.font);
      CFont* oldFont = dc_->SelectObject(&font);
      const int w = dc_->GetTextExtent(call.text).cx;
      // The old font must be back in the context before the local one is destroyed at the end of
      // the lambda.
      dc_->SelectObject(oldFont);
      const int x = call.args[0], y = call.args[1];
      // TA_CENTER contains the bit of TA_RIGHT, and TA_LEFT is zero. The masked value is therefore
      // compared as a whole; testing single bits would take centred text for right-aligned.
      const UINT horizontal = call.state.textAlign & (TA_LEFT | TA_RIGHT | TA_CENTER);
      const int left = horizontal == TA_RIGHT ? x - w : horizontal == TA_CENTER ? x - w / 2 : x;
      return CRect(left, y, left + w, y + th);
    };
    const auto units = log_.TextCalls("dB");
    // An ASSERT, because units[0] is read on the next line.
    ASSERT_EQ(units.size(), 1u) << area.Width();
    const CRect unit = box(units[0]);
    EXPECT_GE(unit.top, area.top) << area.Width();
    int labels = 0;
    for (const auto& call : log_.Named("TextOut")) {
      // Level labels are the texts that start with a digit and are placed left of the plot. The
      // cast is needed because isdigit is undefined for negative char values.
      if (call.text.empty() || !std::isdigit(static_cast<unsigned char>(call.text[0])) ||
          call.args[0] >= g->GetPlotRect()->left)
        continue;
      ++labels;
      CRect both;
      EXPECT_FALSE(both.IntersectRect(unit, box(call))) << area.Width() << ": \"dB\" over \"" << call.text << "\"";
    }
    // Keeps the loop from passing merely because the filter matched nothing.
    EXPECT_GT(labels, 3) << area.Width();
    EXPECT_FALSE(log_.TextCalls("110").empty()) << area.Width();
  }
}

TEST_F(GraphPhonetogramTest, ADrawingShowsClassesContoursCentroidAndTrail) {
  auto g = Make();
  g->SetTarget(220);
  g->AddTrailPoint(300, 75);
  g->AddTrailPoint(221, 75);
  g->AddTrailPoint(440, 120);  // above the range: not in the trail
  // Trail points are also recorded in the cells. Clearing afterwards removes them from the profile
  // but leaves the trail, so the drawing shows both with separate data.
  g->ClearCells(-1, 0);
  // 200 Hz: 60 to 62 dB, both counted; 210 Hz: one point; 220 Hz: 64 to 70 dB, 64 counted.
  for (auto [f, level] : std::vector<std::pair<float, float>>{{200, 60}, {200, 60}, {200, 62}, {210, 61}, {220, 70}, {220, 64}})
    g->AddPoint(f, level);
  // The ranges are the profile's before any drawing (a print from the command line asks first).
  float before[4] = {};
  g->GetProfileRanges(&before[0], &before[1], &before[2], &before[3]);
  EXPECT_EQ(std::vector<float>(before, before + 4), (std::vector<float>{200, 220, 60, 70}));
  log_.Clear();
  g->Draw(dc_.get());
  const CRect plot = *g->GetPlotRect();
  const CSize box = g->GetClassBoxSize();
  auto boxAt = [&](float f, float level) {
    const int x = plot.left + g->PixelFromX(f) - box.cx / 2, y = plot.top + g->PixelFromY(level) - box.cy / 2;
    return std::vector<int>{x, y, x + box.cx, y + box.cy};
  };
  std::vector<std::vector<int>> grey, red, blue;
  for (const auto& c : log_.Named("FillSolidRect")) {
    const std::vector<int> r(c.args.begin(), c.args.begin() + 4);
    if (static_cast<COLORREF>(c.args[4]) == GraphPhonetogram::kClassColor) grey.push_back(r);
    if (static_cast<COLORREF>(c.args[4]) == GraphPhonetogram::kOnTargetColor) red.push_back(r);
    if (static_cast<COLORREF>(c.args[4]) == GraphPhonetogram::kTrailColor) blue.push_back(r);
  }
  // Only counted classes get a box. The single point at 210 Hz and the first one at 220 Hz, 70 dB,
  // set extents without a count and so have none. The vectors also fix the order: by frequency,
  // then by level.
  EXPECT_EQ(grey, (std::vector<std::vector<int>>{boxAt(200, 60), boxAt(200, 62), boxAt(220, 64)}));
  // 221 Hz is less than a tenth of a semitone from the target of 220 Hz, so that trail point takes
  // the on-target colour while 300 Hz keeps the trail colour.
  EXPECT_EQ(red, (std::vector<std::vector<int>>{boxAt(221, 75)}));
  EXPECT_EQ(blue, (std::vector<std::vector<int>>{boxAt(300, 75)}));

  auto at = [&](float f, float level) { return CPoint(plot.left + g->PixelFromX(f), plot.top + g->PixelFromY(level)); };
  const auto lines = Lines(GraphPhonetogram::kContourColor);
  ASSERT_EQ(lines.size(), 5u);  // three contour segments and the two arms of the cross
  // One contour joins the minima of neighbouring used cells, the other the maxima. The lower step
  // from 61 to 64 dB is drawn, while the upper one of 9 dB is left open.
  EXPECT_EQ(lines[0], std::make_pair(at(200, 60), at(210, 61)));  // lower
  EXPECT_EQ(lines[1], std::make_pair(at(200, 62), at(210, 61)));  // upper
  EXPECT_EQ(lines[2], std::make_pair(at(210, 61), at(220, 64)));  // lower; the upper 61 to 70 is a gap
  CPoint centroid;
  ASSERT_TRUE(g->GetCentroid(&centroid));
  // The centroid is the mean of the minimum and maximum of each used cell, six values for three
  // cells. 210 Hz has both at 61 dB and so counts twice, and each x counts twice as well. The
  // counts per class carry no weight.
  const int sumY = (at(200, 60).y + at(200, 62).y + 2 * at(210, 61).y + at(220, 64).y + at(220, 70).y) - 6 * plot.top;
  EXPECT_EQ(centroid.x, plot.left + (2 * (at(200, 0 + 60).x + at(210, 61).x + at(220, 64).x) - 6 * plot.left) / 6);
  EXPECT_EQ(centroid.y, plot.top + sumY / 6);
  const int arm = g->GetCharWidth();
  // LineTo leaves out its end point, so the + 1 makes both halves of the cross equally long.
  EXPECT_EQ(lines[3], std::make_pair(CPoint(centroid.x - arm, centroid.y), CPoint(centroid.x + arm + 1, centroid.y)));
  EXPECT_EQ(lines[4], std::make_pair(CPoint(centroid.x, centroid.y - arm), CPoint(centroid.x, centroid.y + arm + 1)));
  float f0, f1, l0, l1;
  g->GetProfileRanges(&f0, &f1, &l0, &l1);
  EXPECT_EQ(f0, 200);
  EXPECT_EQ(f1, 220);
  EXPECT_EQ(l0, 60);
  EXPECT_EQ(l1, 70);
}

TEST_F(GraphPhonetogramTest, AssignTakesTheAreaAndRangesOfAnotherProfile) {
  auto a = Make();
  ASSERT_TRUE(a->SetLevelRange(50, 100));
  ASSERT_TRUE(a->SetFrequencyRange(100, 1000));
  auto b = Make(1, 1, CRect(0, 0, 300, 200));
  b->Assign(a.get());
  float lo, hi;
  b->GetFrequencyRange(&lo, &hi);
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 1000);
  b->GetLevelRange(&lo, &hi);
  EXPECT_EQ(lo, 50);
  // b was laid out on 300 x 200 pixels, so equal plots show that the area was taken over along
  // with the ranges.
  EXPECT_EQ(*b->GetPlotRect(), *a->GetPlotRect());
  std::string dump;
  b->Dump(dump);
  EXPECT_NE(dump.find("Horizontal scale { Hz, 100.000000, 1000.000000 }\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Vertical scale { dB, 50.000000, 100.000000 }\n"), std::string::npos) << dump;
}

}  // namespace
