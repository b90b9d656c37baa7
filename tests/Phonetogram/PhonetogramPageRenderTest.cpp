// The voice range profile as a clinician sees it in a window: a generated profile with its grey
// classes, contours and centroid, a trail and a target cursor, note labels, then Hz labels, and
// the piano. TORVI_GRAPH_PNG names a file to save the window to (the Hz labels go beside it, the
// name ending in "-hz.png"), for a look at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "CWnd.h"
#include "DspUnitConv.h"
#include "GraphCursor.h"
#include "GraphPhonetogram.h"
#include "NoteRecorder.h"

using torvi::test::NoteRecorder;

namespace {

// A singer's profile from G2 to G5: softest levels rising towards both ends of the range, loudest
// levels falling, 40 points per semitone scattered between them.
void AddGeneratedProfile(GraphPhonetogram& g, unsigned seed) {
  std::mt19937 random(seed);
  cUnitConverter semitones(2, 1, 0);
  for (int s = 19; s <= 55; ++s) {
    const float d = static_cast<float>(s - 36);
    const float softest = 55 + 0.04f * d * d, loudest = 96 - 0.05f * d * d;
    const float f = std::round(semitones.Convert(static_cast<float>(s)));
    std::uniform_real_distribution<float> level(softest, loudest);
    g.AddPoint(f, softest);
    g.AddPoint(f, loudest);
    for (int i = 0; i < 38; ++i) g.AddPoint(f, level(random));
  }
}

std::string Beside(const std::string& png, const char* suffix) {
  const size_t dot = png.rfind(".png");
  return (dot == std::string::npos ? png : png.substr(0, dot)) + suffix;
}

TEST(PhonetogramPageRender, ProfileTrailLabelsAndPiano) {
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 900, 560));
  NoteRecorder notes;
  GraphPhonetogram g(&notes, 0, 1, 1, 9);
  g.AttachWindow(&view);
  g.SetRect(CRect(0, 0, 900, 560));
  g.SetVisible(TRUE);
  g.SetActive(TRUE);
  AddGeneratedProfile(g, 59);
  for (int i = 0; i < 3; ++i) g.AddPoint(294, 71);  // D4 at 71 dB, clear of every grid line
  g.SetTarget(220);
  auto* target = new GraphCursor(220, "Hz", &g);
  for (float f : {300.0f, 290.0f, 275.0f, 262.0f, 247.0f, 233.0f, 226.0f, 221.0f}) g.AddTrailPoint(f, 84);
  CDC* dc = view.GetDC();
  g.Paint(dc);
  view.ReleaseDC(dc);
  const char* png = std::getenv("TORVI_GRAPH_PNG");
  if (png != nullptr) view.SaveClientImage(png);

  const CRect plot = *g.GetPlotRect();
  auto pixel = [&](float f, float level) {
    return view.GetBackingPixel(plot.left + g.PixelFromX(f), plot.top + g.PixelFromY(level));
  };
  EXPECT_EQ(pixel(294, 71), GraphPhonetogram::kClassColor);
  EXPECT_EQ(pixel(221, 84), GraphPhonetogram::kOnTargetColor) << "the newest trail point, on target";
  EXPECT_EQ(pixel(300, 84), GraphPhonetogram::kTrailColor);
  // A grid line over the classes darkens them and leaves them seen between its dots: the C3 line
  // crosses the classes of 262 Hz (the A2 line lies under the target's cursor).
  const int gridX = plot.left + g.PixelFromX(g.GetTickFrequency(10));
  int darkened = 0, between = 0;
  for (int y = plot.top; y < plot.bottom; ++y) {
    if (view.GetBackingPixel(gridX + 1, y) != GraphPhonetogram::kClassColor) continue;  // no class there
    darkened += view.GetBackingPixel(gridX, y) == GraphPhonetogram::kGridColor ? 1 : 0;
    between += view.GetBackingPixel(gridX, y) == GraphPhonetogram::kClassColor ? 1 : 0;
  }
  EXPECT_GT(darkened, 20);
  EXPECT_GT(between, 20);
  // The contours and the centroid's cross.
  int contour = 0;
  for (int x = plot.left; x < plot.right; ++x)
    for (int y = plot.top; y < plot.bottom; ++y) contour += view.GetBackingPixel(x, y) == GraphPhonetogram::kContourColor ? 1 : 0;
  EXPECT_GT(contour, 3 * (g.PixelFromX(784) - g.PixelFromX(98)) / 2);
  CPoint centroid;
  ASSERT_TRUE(g.GetCentroid(&centroid));
  EXPECT_EQ(view.GetBackingPixel(centroid.x + 1, centroid.y), GraphPhonetogram::kContourColor);
  float f0, f1, l0, l1;
  g.GetProfileRanges(&f0, &f1, &l0, &l1);
  EXPECT_EQ(f0, 98);
  EXPECT_EQ(f1, 784);
  EXPECT_GE(l0, 55);
  EXPECT_LE(l1, 96);
  // Piano: G#1 black over its upper part, A1 white below; a click on A3 plays it.
  const CRect keys = g.GetPianoRect();
  int left = 0, right = 0;
  ASSERT_TRUE(g.GetKeySpan(8, &left, &right));
  EXPECT_EQ(view.GetBackingPixel((left + right) / 2, keys.top + keys.Height() / 3), 0x000000u);
  ASSERT_TRUE(g.GetKeySpan(9, &left, &right));
  EXPECT_EQ(view.GetBackingPixel((left + right) / 2, keys.top + keys.Height() / 3), 0xFFFFFFu);
  g.OnLButtonDown(0, CPoint(plot.left + g.PixelFromX(220), keys.top + keys.Height() / 2));
  EXPECT_EQ(notes.played, std::vector<int>{33});

  // Hz labels: only the static layer changes.
  g.SetNoteNames(0);
  dc = view.GetDC();
  g.Paint(dc);
  view.ReleaseDC(dc);
  if (png != nullptr) view.SaveClientImage(Beside(png, "-hz.png"));
  EXPECT_EQ(pixel(294, 71), GraphPhonetogram::kClassColor);
  delete target;
}

}  // namespace
