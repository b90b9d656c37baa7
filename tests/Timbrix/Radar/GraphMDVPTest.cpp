// The radar of voice indices: the process-wide list, clamping of values, where the vertices go,
// what each target draws, and a rendered radar with the polygon where the values put it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "BitmapImage.h"
#include "CBitmap.h"
#include "GraphMDVP.h"
#include "WinGdi.h"

namespace {

using torvi::ui::DrawCall;
using torvi::ui::DrawingLog;

class GraphMDVPTest : public ::testing::Test {
 protected:
  void SetUp() override { GraphMDVP::ClearIndexList(); }
  void TearDown() override { GraphMDVP::ClearIndexList(); }

  // Four shown indices: two where larger is worse, one where larger is better, one without norm.
  static void AddFour() {
    GraphMDVP::AddIndex("jitter absolute", "Hz", 0.3, 4.0, 1);
    GraphMDVP::AddIndex("signal ratio", "%", 70, 0, 1);
    GraphMDVP::AddIndex("shimmer factor", "%", 0.99, 5, 1);
    GraphMDVP::AddIndex("A.P.Q", "-", 0.1, 0.3, 1);
  }

  static std::vector<DrawCall> Ellipses(const DrawingLog& log) { return log.Named("Ellipse"); }
};

TEST_F(GraphMDVPTest, ListAppendsNewNamesAndUpdatesExistingOnesKeepingTheirValue) {
  GraphMDVP radar;
  GraphMDVP::AddIndex("a rather long index name", "units-longer-than-fifteen", 1, 2, 1);
  GraphMDVP::AddIndex("b", "u", 3, 4, 0);
  radar.SetIndexValue("a rather long index name", 1.5);
  GraphMDVP::AddIndex("a rather long index name", "v", 5, 6, 2);
  ASSERT_EQ(GraphMDVP::GetIndexCount(), 2u);
  std::string name, unit;
  double normality = 0, maximum = 0;
  int display = -1;
  GraphMDVP::GetIndex(0, name, unit, &normality, &maximum, &display);
  EXPECT_EQ(name, "a rather long index name");
  EXPECT_EQ(unit, "v");
  EXPECT_EQ(normality, 5);
  EXPECT_EQ(maximum, 6);
  EXPECT_EQ(display, 2);
  EXPECT_EQ(GraphMDVP::GetIndexValue(0), 1.5);
  EXPECT_EQ(GraphMDVP::GetIndexValue(1), GraphMDVP::kNoValue);

  std::string key = "b";
  EXPECT_EQ(GraphMDVP::FindIndex(key, unit, &normality, &maximum, &display), 1);
  EXPECT_EQ(unit, "u");
  EXPECT_EQ(maximum, 4);
  key = "c";
  EXPECT_EQ(GraphMDVP::FindIndex(key, unit, &normality, &maximum, &display), 0);

  GraphMDVP::AddIndex("x", "units-longer-than-fifteen", 0, 1, 1);
  GraphMDVP::GetIndex(2, name, unit, nullptr, nullptr, nullptr);
  EXPECT_EQ(unit, "units-longer-th");  // fifteen characters and the terminator
  EXPECT_EQ(radar.SetIndexDisplay("nothing", 1), 0);
  GraphMDVP::ClearIndexList();
  EXPECT_EQ(GraphMDVP::GetIndexCount(), 0u);
}

TEST_F(GraphMDVPTest, SetIndexValueClampsToTheMaximumOnTheWorseSideAndShowsTheIndex) {
  struct Case {
    double normality, maximum, value, stored;
  };
  const Case cases[] = {
      {0.3, 4.0, 0.3, 0.3},   {0.3, 4.0, 4.0, 4.0},  {0.3, 4.0, 10.0, 4.0}, {0.3, 4.0, -1.0, -1.0},
      {70, 0, 80, 80},        {70, 0, -5, 0},        {70, 0, 0, 0},         {7.4, -10.0, -12, -10.0},
      {5, 5, 4, 5},           {5, 5, 6, 6},
  };
  GraphMDVP radar;
  for (const Case& c : cases) {
    GraphMDVP::ClearIndexList();
    GraphMDVP::AddIndex("i", "u", c.normality, c.maximum, 0);
    radar.SetIndexValue("i", c.value);
    EXPECT_EQ(GraphMDVP::GetIndexValue(0), c.stored) << c.normality << " " << c.maximum << " " << c.value;
    std::string name, unit;
    int display = 0;
    GraphMDVP::GetIndex(0, name, unit, nullptr, nullptr, &display);
    EXPECT_EQ(display, 1);  // a value shows a hidden index
  }
  // The no-value marker is stored as it is and leaves the display alone.
  radar.SetIndexDisplay("i", 0);
  radar.SetIndexValue("i", GraphMDVP::kNoValue);
  std::string name, unit;
  int display = -1;
  GraphMDVP::GetIndex(0, name, unit, nullptr, nullptr, &display);
  EXPECT_EQ(display, 0);
  EXPECT_EQ(GraphMDVP::GetIndexValue(0), GraphMDVP::kNoValue);
}

TEST_F(GraphMDVPTest, VertexDistanceTable) {
  const int R = 240, r = 80, c = 30;
  struct Case {
    double value, normality, maximum;
    int display, distance;
  };
  const Case cases[] = {
      {0.3, 0.3, 4.0, 1, r},                      // at the normality: the disc's rim
      {4.0, 0.3, 4.0, 1, R},                      // at the maximum: the outer circle
      {0.0, 0.3, 4.0, 1, c + 37},                 // better than normal moves inward: 50 - 160 * 0.3 / 3.7
      {-100.0, 0.3, 4.0, 1, c},                   // down to the centre circle
      {80, 70, 0, 1, c + 27},                     // larger is better: inside the disc, 50 - 160 / 7
      {35, 70, 0, 1, c + 50 + 80},                // halfway to the maximum
      {GraphMDVP::kNoValue, 0.3, 4.0, 1, c},      // no value
      {4.0, 0.3, 4.0, 2, c},                      // shown as not available
      {5, 5, 5, 1, R},                            // equal bounds: at the maximum
      {6, 5, 5, 1, c},                            // equal bounds: past it on the better side
  };
  for (const Case& k : cases)
    EXPECT_EQ(GraphMDVP::VertexDistance(k.value, k.normality, k.maximum, k.display, R, r, c), k.distance)
        << k.value << " " << k.normality << " " << k.maximum;
}

TEST_F(GraphMDVPTest, AllHiddenDrawsOnlyTheNormalDiscAndRestoresTheContext) {
  DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphMDVP::AddIndex("a", "u", 1, 2, 0);
  GraphMDVP::AddIndex("b", "u", 1, 2, 0);
  GraphMDVP::AddIndex("c", "u", 1, 2, 0);
  GraphMDVP radar;
  radar.SetRect(CRect(0, 0, 400, 300));
  radar.SetActive(TRUE);
  CPen* pen = dc->GetCurrentPen();
  CFont* font = dc->GetCurrentFont();
  radar.Draw(dc.get());
  auto ellipses = Ellipses(log);
  ASSERT_EQ(ellipses.size(), 1u) << log.ToString();
  EXPECT_EQ(ellipses[0].state.brush.color, RGB(0, 128, 0));
  EXPECT_EQ(ellipses[0].state.pen.style, PS_NULL);
  EXPECT_TRUE(log.Named("Polygon").empty());
  EXPECT_TRUE(log.Named("TextOut").empty());
  EXPECT_EQ(dc->GetCurrentPen(), pen);
  EXPECT_EQ(dc->GetCurrentFont(), font);
}

TEST_F(GraphMDVPTest, FewerThanThreeEntriesDrawNoPolygonButAxesNamesAndCentre) {
  DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphMDVP::AddIndex("first", "u", 1, 2, 1);
  GraphMDVP::AddIndex("second", "u", 1, 2, 2);
  GraphMDVP radar;
  radar.SetRect(CRect(0, 0, 400, 300));
  radar.SetActive(TRUE);
  radar.Draw(dc.get());
  EXPECT_TRUE(log.Named("Polygon").empty());
  EXPECT_EQ(Ellipses(log).size(), 3u);  // disc, its outline, centre
  auto first = log.TextCalls("first");
  auto second = log.TextCalls("second");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].state.textColor, RGB(0, 0, 0));
  // The second axis points left (angle pi): its end is not below the centre, so the name sits
  // above it; it is shown as not available: blue text on a dashed blue axis.
  EXPECT_EQ(second[0].state.textColor, RGB(128, 128, 255));
  EXPECT_EQ(second[0].state.textAlign, TA_CENTER | TA_BOTTOM);
  auto lines = log.Named("LineTo");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].state.pen.style, PS_DASH);
  EXPECT_EQ(lines[1].state.pen.color, RGB(128, 128, 255));
}

struct TargetCase {
  int technology;
  bool merges;
  COLORREF zone, polygon;
};

TEST_F(GraphMDVPTest, ScreenMergesTheDiscWhilePrintersAndPicturesOutlineIt) {
  const TargetCase cases[] = {
      {DT_RASDISPLAY, true, RGB(0, 128, 0), RGB(0, 0, 128)},
      {DT_RASPRINTER, false, RGB(32, 32, 32), RGB(180, 180, 180)},
      {DT_METAFILE, false, RGB(0, 128, 0), RGB(0, 0, 128)},
  };
  AddFour();
  for (const TargetCase& t : cases) {
    DrawingLog log;
    auto dc = CDC::CreateRecording(&log, t.technology);
    GraphMDVP radar;
    radar.SetRect(CRect(0, 0, 400, 300));
    radar.SetActive(TRUE);
    radar.Draw(dc.get());
    auto polygons = log.Named("Polygon");
    ASSERT_EQ(polygons.size(), t.merges ? 2u : 1u) << t.technology;
    EXPECT_EQ(polygons[0].state.brush.color, t.polygon);
    EXPECT_EQ(polygons[0].state.pen.style, PS_INSIDEFRAME);
    auto ellipses = Ellipses(log);
    EXPECT_EQ(ellipses.front().state.brush.color, t.zone);
    int merged = 0;
    for (const DrawCall& e : ellipses) merged += e.state.rop2 == R2_MERGEPEN ? 1 : 0;
    EXPECT_EQ(merged, t.merges ? 1 : 0) << t.technology;
    EXPECT_EQ(ellipses.back().state.brush.color, RGB(255, 255, 255));  // centre disc last
    EXPECT_EQ(log.Named("TextOut").size(), 4u);
    EXPECT_EQ(dc->GetROP2(), R2_COPYPEN);
  }
}

// Renders a radar into an image and finds its polygon's edge along each axis.
TEST_F(GraphMDVPTest, RenderedRadarPutsTheVerticesWhereTheValuesSay) {
  AddFour();
  GraphMDVP radar;
  radar.SetIndexValue("jitter absolute", 4.0);   // axis 0 (right): outer circle
  radar.SetIndexValue("signal ratio", 35);       // axis 1 (down): halfway beyond the disc
  radar.SetIndexValue("shimmer factor", 0.99);   // axis 2 (left): on the disc's rim
  // axis 3 (up): no value, on the centre circle
  // Wide enough that the height sets the radius, whatever the longest name of the process.
  const CRect area(0, 0, 1000, 500);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, area.Width(), area.Height()));
  dc.SelectObject(&bitmap);
  radar.SetRect(area);
  radar.SetActive(TRUE);
  radar.Draw(&dc);
  if (const char* out = std::getenv("TORVI_RADAR_PNG")) bitmap.Image()->image.save(out);

  CFont font;
  font.CreatePointFont(80, "Arial", &dc);
  CFont* oldFont = dc.SelectObject(&font);
  const int cy = dc.GetTextExtent("Z").cy;
  dc.SelectObject(oldFont);
  int m = area.Height() - 2 * cy;
  const int R = m / 2, r = R / 3, c = R / 8;
  const CPoint o(500, 250);
  auto colour = [&](int x, int y) { return dc.GetPixel(x, y); };
  const COLORREF navy = RGB(0, 0, 128), merged = RGB(0, 128, 128), white = RGB(255, 255, 255);
  // Right: the polygon reaches the outer circle; inside the disc both colours merge.
  EXPECT_EQ(colour(o.x + (r + R) / 2, o.y + 3), navy);
  EXPECT_EQ(colour(o.x + r - 6, o.y + 3), merged);
  EXPECT_EQ(colour(o.x + R + 4, o.y + 3), white);
  // Down: halfway between the disc and the outer circle.
  const int down = c + (r - c) + (R - r) / 2;
  EXPECT_EQ(colour(o.x + 3, o.y + down - 8), navy);
  EXPECT_EQ(colour(o.x + 3, o.y + down + 8), white);
  // Left: the vertex sits on the disc's rim, nothing of the polygon outside it.
  EXPECT_EQ(colour(o.x - r + 6, o.y + 1), merged);
  EXPECT_EQ(colour(o.x - r - 8, o.y + 1), white);
  // Up: no value, the vertex on the centre circle; the disc there is plain green.
  EXPECT_EQ(colour(o.x - 1, o.y - c - 10), RGB(0, 128, 0));
  // The centre disc is white.
  EXPECT_EQ(colour(o.x + c / 2, o.y + c / 2), white);
}

}  // namespace
