#include <gtest/gtest.h>

#include <cfloat>

#include "SharedTimeWindow.h"
#include "TimeWindowMoves.h"

using namespace torvi::graph;

namespace {

struct ZoomCase {
  TimeWindow window;
  TimeWindow total;
  float t;
  float factor;
  bool acts;
  TimeWindow result;
};

TEST(TimeWindowMoves, ZoomTable) {
  const ZoomCase cases[] = {
      {{0, 1000}, {0, 2000}, 500, 0.9f, true, {50, 950}},     // middle stays
      {{0, 1000}, {0, 2000}, 0, 0.9f, true, {0, 900}},        // left edge stays
      {{100, 109}, {0, 2000}, 105, 0.9f, false, {100, 109}},  // never below 10 ms
      {{0, 1000}, {0, 1000}, 500, 1.1f, false, {0, 1000}},    // already the whole range
      {{100, 600}, {0, 1000}, 350, 1.1f, true, {75, 625}},
      {{0, 600}, {0, 1000}, 300, 1.1f, true, {0, 630}},       // clipped at the total start
  };
  for (const ZoomCase& c : cases) {
    TimeWindow w = c.window;
    EXPECT_EQ(ZoomTimeWindow(w, c.t, c.factor, c.total), c.acts);
    EXPECT_NEAR(w.start, c.result.start, 1e-3);
    EXPECT_NEAR(w.end, c.result.end, 1e-3);
  }
}

TEST(TimeWindowMoves, ScrollPanAndFit) {
  TimeWindow total{0, 1000};
  TimeWindow w{100, 500};
  ScrollTimeWindow(w, -1, total);
  EXPECT_FLOAT_EQ(w.start, 0);
  EXPECT_FLOAT_EQ(w.end, 400);
  ScrollTimeWindow(w, -1, total);
  EXPECT_FLOAT_EQ(w.start, 0);
  EXPECT_FLOAT_EQ(w.end, 400);
  w = {500, 900};
  ScrollTimeWindow(w, 1, total);
  EXPECT_FLOAT_EQ(w.start, 600);
  EXPECT_FLOAT_EQ(w.end, 1000);
  // Panning: the grabbed time follows the mouse until the window meets the range's edge.
  w = {200, 400};
  EXPECT_TRUE(PanTimeWindow(w, 300, 250, total));
  EXPECT_FLOAT_EQ(w.start, 250);
  EXPECT_FLOAT_EQ(w.end, 450);
  EXPECT_TRUE(PanTimeWindow(w, 300, 800, total));
  EXPECT_FLOAT_EQ(w.start, 0);
  EXPECT_FLOAT_EQ(w.end, 200);
  EXPECT_FALSE(PanTimeWindow(w, 300, 300, total));
  // A new range that misses the window leaves a valid window.
  w = {0, 500};
  FitTimeWindow(w, {600, 2000});
  EXPECT_FLOAT_EQ(w.start, 600);
  EXPECT_FLOAT_EQ(w.end, 2000);
  w = {0, 500};
  FitTimeWindow(w, {100, 2000});
  EXPECT_FLOAT_EQ(w.start, 100);
  EXPECT_FLOAT_EQ(w.end, 500);
}

TEST(SharedTimeWindowTest, LifecycleAndFirstJoin) {
  SharedTimeWindow::Free();
  float t0, t1;
  EXPECT_FALSE(SharedTimeWindow::Get(t0, t1));
  ASSERT_NE(SharedTimeWindow::Find(), nullptr);  // the query made it
  EXPECT_EQ(t0, -FLT_MAX);
  auto* a = reinterpret_cast<GraphTemporal*>(0x10);
  auto* b = reinterpret_cast<GraphTemporal*>(0x20);
  SharedTimeWindow::Join(a, 100, 300);
  EXPECT_TRUE(SharedTimeWindow::Get(t0, t1));
  EXPECT_EQ(t0, 100);
  EXPECT_EQ(t1, 300);
  SharedTimeWindow::Join(b, 0, 50);  // not the first: the window stays
  SharedTimeWindow::Get(t0, t1);
  EXPECT_EQ(t0, 100);
  SharedTimeWindow::Set(900, 200);  // stored as given
  SharedTimeWindow::Get(t0, t1);
  EXPECT_EQ(t0, 900);
  EXPECT_EQ(SharedTimeWindow::Find()->GraphCount(), 2);
  SharedTimeWindow::Leave(a);
  EXPECT_NE(SharedTimeWindow::Find(), nullptr);
  SharedTimeWindow::Leave(b);
  EXPECT_EQ(SharedTimeWindow::Find(), nullptr);  // the last one left
  SharedTimeWindow::Leave(b);                    // freed already: nothing
}

}  // namespace
