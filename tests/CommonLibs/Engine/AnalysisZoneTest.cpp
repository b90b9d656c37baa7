// The analysis zone of a signal page: one live zone at most, made again after a rebuild of the
// graphs took it, and a zone from a document made to fit the speech.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "AnalysisZone.h"
#include "Graph2D.h"
#include "GraphZone.h"

TEST(AnalysisZone, ClampKeepsOnlyWhatLiesWithinTheSignal) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float start, width;
    bool kept;
    float keptStart, keptWidth;
  };
  const Case cases[] = {
      {100, 500, true, 100, 500},   {-200, 700, true, 0, 500},   {800, 500, true, 800, 200},
      {-50, 5000, true, 0, 1000},   {100, 0, false, 0, 0},       {100, -20, false, 0, 0},
      {nan, 100, false, 0, 0},      {100, inf, false, 0, 0},     {1200, 100, false, 0, 0},
      {-300, 200, false, 0, 0},
  };
  for (const Case& c : cases) {
    float start = c.start, width = c.width;
    EXPECT_EQ(AnalysisZone::Clamp(1000, &start, &width), c.kept) << c.start << " " << c.width;
    if (!c.kept) continue;
    EXPECT_FLOAT_EQ(start, c.keptStart);
    EXPECT_FLOAT_EQ(width, c.keptWidth);
  }
}

TEST(AnalysisZone, OneZoneAtMostAndItSurvivesARebuild) {
  AnalysisZone zone;
  EXPECT_EQ(zone.Get(), nullptr);
  auto graph = std::make_unique<Graph2D>();
  const int markers = Graph2D::GetMarkerCount();
  GraphZone* first = zone.Make("Zone", 100, 300);
  ASSERT_EQ(zone.Get(), first);
  zone.Make("Zone", 200, 300);
  EXPECT_EQ(Graph2D::GetMarkerCount(), markers + 1) << "the first zone was deleted";
  EXPECT_FLOAT_EQ(zone.Get()->GetX(), 200);
  zone.SetAutomatic(true);

  // The last two-dimensional graph takes its markers with it; the saved zone comes back.
  const AnalysisZone::Saved saved = zone.Save();
  graph.reset();
  EXPECT_EQ(zone.Get(), nullptr);
  graph = std::make_unique<Graph2D>();
  zone.Restore(saved);
  ASSERT_NE(zone.Get(), nullptr);
  EXPECT_STREQ(zone.Get()->GetText(), "Zone");
  EXPECT_FLOAT_EQ(zone.Get()->GetX(), 200);
  EXPECT_FLOAT_EQ(zone.Get()->GetWidth(), 300);
  EXPECT_TRUE(zone.IsAutomatic());
  zone.Delete();
  EXPECT_EQ(zone.Get(), nullptr);
  zone.Restore(AnalysisZone::Saved());
  EXPECT_EQ(zone.Get(), nullptr);
}
