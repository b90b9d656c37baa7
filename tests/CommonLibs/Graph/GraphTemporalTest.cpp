// The temporal graph: its window within the total range, the shared window between graphs, and
// the zoom, scroll and pan of the mouse.
#include <gtest/gtest.h>

#include <memory>

#include "Clock.h"
#include "GraphTemporal.h"

namespace {

struct Recorded {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  std::unique_ptr<GraphTemporal> Make(float t0, float t1) {
    auto g = std::make_unique<GraphTemporal>(t0, t1);
    g->AttachDC(dc.get());
    g->SetRect(CRect(0, 0, 520, 200));
    return g;
  }
};

void ExpectWindow(const GraphTemporal& g, float a, float b) {
  float s, e;
  g.GetTimeWindow(s, e);
  EXPECT_NEAR(s, a, 1e-2);
  EXPECT_NEAR(e, b, 1e-2);
}

TEST(GraphTemporalWindow, RangeAndWindowRules) {
  Recorded r;
  auto g = r.Make(0, 1000);
  g->SetTimeWindow(500, 0);  // reversed ends are ordered
  ExpectWindow(*g, 0, 500);
  g->SetTimeWindow(600, 1200);  // after the total end: refused
  ExpectWindow(*g, 0, 500);
  g->SetTimeRange(100, 2000);
  ExpectWindow(*g, 100, 500);
  g->SetTimeRange(600, 900);  // misses the window: a valid window, the whole range
  ExpectWindow(*g, 600, 900);
  float a, b;
  EXPECT_TRUE(GraphTemporal::GetSharedTimeWindow(a, b));
}

TEST(GraphTemporalWindow, TwoGraphsShareTheWindowAtTheirNextIdlePass) {
  Recorded r;
  auto first = r.Make(0, 1000), second = r.Make(0, 500);
  second->SetTimeWindow(0, 500);
  first->SetTimeWindow(600, 900);
  second->OnIdle();
  ExpectWindow(*second, 0, 500);  // cannot hold 600 to 900
  first->SetTimeWindow(100, 300);
  ExpectWindow(*second, 0, 500);  // not before its idle pass
  EXPECT_TRUE(second->OnIdle());
  ExpectWindow(*second, 100, 300);
  GraphTemporal::SetSharedTimeWindow(200, 400);  // the engine's way
  first->OnIdle();
  second->OnIdle();
  ExpectWindow(*first, 200, 400);
  ExpectWindow(*second, 200, 400);
}

TEST(GraphTemporalMouse, BandsZoomScrollAndPan) {
  Recorded r;
  auto g = r.Make(0, 1000);
  g->SetTimeWindow(0, 1000);
  const CRect p = *g->GetPlotRect();
  const int mid = p.left + p.Width() / 2;
  // Zoom in at the middle: 900 ms with the same middle.
  EXPECT_EQ(g->OnLButtonDown(MK_LBUTTON, CPoint(mid, p.bottom - 2)), 1);
  EXPECT_EQ(g->GetAction(), GraphTemporal::kZoomIn);
  ExpectWindow(*g, 50, 950);
  g->OnLButtonUp(0, CPoint(mid, p.bottom - 2));
  EXPECT_EQ(g->GetAction(), GraphTemporal::kNone);
  // Scroll left twice from 50: to 0, then nothing more.
  g->OnLButtonDown(MK_LBUTTON, CPoint(p.left + 1, p.top + 50));
  ExpectWindow(*g, 0, 900);
  g->OnLButtonUp(0, CPoint());
  // Pan: the grabbed time follows the mouse.
  g->SetTimeWindow(200, 400);
  const float grabbed = g->XFromPixel(100);
  g->OnLButtonDown(MK_LBUTTON, CPoint(p.left + 100, p.top + 50));
  EXPECT_EQ(g->GetAction(), GraphTemporal::kPan);
  g->OnMouseMove(MK_LBUTTON, CPoint(p.left + 200, p.top + 50));
  EXPECT_NEAR(g->XFromPixel(200), grabbed, 0.5);
  g->OnLButtonUp(0, CPoint());
  // A 9 ms window is not narrowed: a press inside the plot in the band pans instead.
  g->SetTimeWindow(100, 109);
  g->OnLButtonDown(MK_LBUTTON, CPoint(mid, p.bottom - 2));
  EXPECT_EQ(g->GetAction(), GraphTemporal::kPan);
  ExpectWindow(*g, 100, 109);
}

TEST(GraphTemporalMouse, HeldBandRepeatsEvery250MsAndFollowsThePoint) {
  std::uint32_t now = 1000;
  torvi::SetClockSource([&now] { return now; });
  {
    Recorded r;
    auto g = r.Make(0, 1000);
    const CRect p = *g->GetPlotRect();
    const int mid = p.left + p.Width() / 2;
    g->OnLButtonDown(MK_LBUTTON, CPoint(mid, p.bottom - 2));
    ExpectWindow(*g, 50, 950);
    now += 200;
    EXPECT_TRUE(g->OnIdle());
    ExpectWindow(*g, 50, 950);  // not yet
    now += 60;
    g->OnIdle();
    ExpectWindow(*g, 95, 905);
    // Moving into the zoom-out band switches to zooming out.
    g->OnMouseMove(MK_LBUTTON, CPoint(mid, p.top + 1));
    now += 300;
    g->OnIdle();
    EXPECT_EQ(g->GetAction(), GraphTemporal::kZoomOut);
    float a, b;
    g->GetTimeWindow(a, b);
    EXPECT_NEAR(b - a, 891, 0.1);  // 1.1 x 810
    // Out of every band: the action ends at the next repeat.
    g->OnMouseMove(MK_LBUTTON, CPoint(mid, p.top + 60));
    now += 300;
    g->OnIdle();
    EXPECT_EQ(g->GetAction(), GraphTemporal::kNone);
  }
  torvi::SetClockSource({});
}

}  // namespace
