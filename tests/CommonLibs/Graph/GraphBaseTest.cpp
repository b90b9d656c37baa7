// Redraw flags, the registry and mouse dispatch of the graph base class.
#include <gtest/gtest.h>

#include <memory>

#include "GraphBase.h"

namespace {

struct MouseCountingGraph : Graph {
  using Graph::Graph;
  int presses = 0;
  int moves = 0;
  // Counts the press, then still runs the base handler and passes its result on.
  BOOL OnLButtonDown(UINT flags, CPoint p) override {
    ++presses;
    return Graph::OnLButtonDown(flags, p);
  }
  // Replaces the base handler entirely, so moves are counted without any other effect.
  BOOL OnMouseMove(UINT, CPoint) override {
    ++moves;
    return 0;
  }
};

TEST(GraphRedrawFlags, InvalidateLevelsCombineAsAFullRedrawIncludesTheOverlay) {
  struct Case {
    std::vector<int> levels;
    UINT expected;
  };
  // Once level 1 is pending, level 2 adds nothing, in either order. Level 3 is not a third state:
  // it reads back as 1.
  for (const Case& c : std::vector<Case>{{{1}, 1}, {{2}, 2}, {{3}, 1}, {{1, 2}, 1}, {{2, 1}, 1}, {{2, 2}, 2}}) {
    Graph g;
    for (int level : c.levels) g.Invalidate(level);
    EXPECT_EQ(g.NeedsRedraw(), c.expected);
  }
  CWnd view;
  view.Create(nullptr, 50, 50);
  Graph g(CRect(0, 0, 10, 10));
  g.AttachWindow(&view);
  g.Invalidate(2);
  CDC* dc = view.GetDC();
  // The graph was never made visible or active, yet painting it still clears the pending flag.
  g.Paint(dc);  // BeginDraw, Draw, EndDraw
  view.ReleaseDC(dc);
  EXPECT_EQ(g.NeedsRedraw(), 0u);
}

TEST(GraphBaseDraw, InactiveGraphDrawsNothingAndActiveFillsItsBackground) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  Graph g(CRect(5, 6, 30, 40));
  // A new graph starts out inactive, so this call must leave the log empty.
  g.Draw(dc.get());
  EXPECT_TRUE(log.calls.empty());
  g.SetActive(TRUE);
  g.Draw(dc.get());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].name, "Rectangle");
  EXPECT_EQ(log.calls[0].args, (std::vector<int>{5, 6, 30, 40}));
  EXPECT_EQ(log.calls[0].state.pen.color, 0xFFFFFFu);
  EXPECT_EQ(log.calls[0].state.brush.color, 0xFFFFFFu);
  // Only the fill takes this colour; the outline stays white, as the pixel test below shows at
  // (10, 10).
  g.SetBackgroundColor(0x123456);
  g.Draw(dc.get());
  EXPECT_EQ(log.calls.back().state.brush.color, 0x123456u);
  // The context's own objects come back.
  EXPECT_EQ(dc->GetCurrentPen(), GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc->GetCurrentBrush(), GetStockObject(WHITE_BRUSH));
}

TEST(GraphBaseDraw, PaintCopiesTheBufferToTheWindowAtTheArea) {
  CWnd view;
  view.Create(nullptr, 60, 60);
  Graph g(CRect(10, 10, 30, 20));
  g.AttachWindow(&view);
  g.SetVisible(TRUE);
  g.SetActive(TRUE);
  g.SetBackgroundColor(0x00FF00);
  CDC* dc = view.GetDC();
  g.Paint(dc);
  view.ReleaseDC(dc);
  EXPECT_EQ(view.GetBackingPixel(11, 11), 0x00FF00u);
  EXPECT_EQ(view.GetBackingPixel(10, 10), 0xFFFFFFu);  // the white outline
  // The right edge is exclusive: the last column of the area is 29, so the green must not reach x
  // = 30.
  EXPECT_EQ(view.GetBackingPixel(30, 15), 0xFFFFFFu);
  EXPECT_EQ(view.GetBackingPixel(5, 5), 0xFFFFFFu);
}

TEST(GraphRegistry, DeletingTheLastGraphDeletesTheRegistry) {
  // The focus is shared by the whole process, so none may be left over from an earlier test.
  ASSERT_EQ(Graph::GetFocusGraph(), nullptr);
  auto a = std::make_unique<Graph>();
  auto b = std::make_unique<Graph>();
  // Kept as a bare address because it is looked up after the graph is deleted; it must never be
  // dereferenced.
  const void* pa = a.get();
  EXPECT_TRUE(Graph::IsRegistered(pa));
  Graph::SetFocusGraph(b.get());
  // A mark on this registry: if it survived the deletion of both graphs, the fresh graph at the
  // end would read 7 instead of 0.
  Graph::GetRegistry()->lastFlags = 7;
  EXPECT_EQ(Graph::GetRegistry()->Count(), 2);
  a.reset();
  EXPECT_FALSE(Graph::IsRegistered(pa));
  EXPECT_EQ(Graph::GetFocusGraph(), b.get());
  b.reset();
  EXPECT_EQ(Graph::GetFocusGraph(), nullptr);
  EXPECT_FALSE(Graph::IsRegistered(pa));
  Graph fresh;
  EXPECT_EQ(Graph::GetRegistry()->lastFlags, 0u);
  EXPECT_EQ(Graph::GetRegistry()->Count(), 1);
}

class MouseDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Create(nullptr, 200, 200);
    // Dispatch serves the graphs attached to the active view, so without this call the two graphs
    // would get no events.
    SetMainFrameActiveView(&view);
    for (MouseCountingGraph* g : {&first, &second}) {
      g->AttachWindow(&view);
      g->SetVisible(TRUE);
      g->SetActive(TRUE);
    }
  }
  // Runs before the members are destroyed, so the main frame never keeps a pointer to a dead view.
  void TearDown() override { SetMainFrameActiveView(nullptr); }
  // Declared ahead of the graphs, so it is destroyed after them and outlives their attachment.
  CWnd view;
  // Declaration order matters: this graph is constructed, and so registered, before the other,
  // which makes it the older one. The two overlap from 50 to 100 in both directions.
  MouseCountingGraph first{CRect(0, 0, 100, 100)};
  MouseCountingGraph second{CRect(50, 50, 150, 150)};
};

TEST_F(MouseDispatch, OverlapGoesToTheOlderGraphUnlessTheOtherHoldsTheFocus) {
  Graph::DispatchLButtonDown(MK_LBUTTON, CPoint(60, 60));
  EXPECT_EQ(first.presses, 1);
  EXPECT_EQ(second.presses, 0);
  EXPECT_EQ(Graph::GetFocusGraph(), &first);
  // (120, 120) lies in the second graph only, so the press moves the focus there; the next move,
  // back in the overlap, then goes to it.
  Graph::DispatchLButtonDown(MK_LBUTTON, CPoint(120, 120));
  EXPECT_EQ(Graph::GetFocusGraph(), &second);
  Graph::DispatchMouseMove(0, CPoint(60, 60));
  EXPECT_EQ(second.moves, 1);
  EXPECT_EQ(first.moves, 0);
  // The right edge is outside.
  Graph::DispatchMouseMove(0, CPoint(150, 60));
  // The second graph holds the focus, but that does not extend its area: x = 150 is already
  // outside. The registry records the point even though no graph takes the event.
  EXPECT_EQ(second.moves, 1);
  EXPECT_EQ(Graph::GetRegistry()->lastPoint, CPoint(150, 60));
}

TEST_F(MouseDispatch, FocusGraphGetsEventsWhateverItsFlags) {
  Graph::SetFocusGraph(&second);
  second.SetActive(TRUE);
  // Inactive graphs take no events, except the focus graph.
  first.SetActive(FALSE);
  Graph::DispatchMouseMove(0, CPoint(60, 60));
  EXPECT_EQ(second.moves, 1);
  // Hiding the focus graph makes it give up the focus at once, with no further event needed.
  second.SetVisible(FALSE);
  EXPECT_EQ(Graph::GetFocusGraph(), nullptr);
  Graph::SetFocusGraph(&second);
  second.SetActive(FALSE);
  EXPECT_EQ(Graph::GetFocusGraph(), nullptr);
}

TEST_F(MouseDispatch, LeftPressOutsideClearsTheFocusRightPressKeepsIt) {
  Graph::DispatchLButtonDown(MK_LBUTTON, CPoint(10, 10));
  ASSERT_EQ(Graph::GetFocusGraph(), &first);
  // (190, 190) is outside both graphs. Of the events sent there, only the left press clears the
  // focus; the right press, the move and the left release keep it.
  Graph::DispatchRButtonDown(MK_RBUTTON, CPoint(190, 190));
  EXPECT_EQ(Graph::GetFocusGraph(), &first);
  Graph::DispatchMouseMove(0, CPoint(190, 190));
  Graph::DispatchLButtonUp(0, CPoint(190, 190));
  EXPECT_EQ(Graph::GetFocusGraph(), &first);
  Graph::DispatchLButtonDown(MK_LBUTTON, CPoint(190, 190));
  EXPECT_EQ(Graph::GetFocusGraph(), nullptr);
  // Graphs of another window take nothing.
  CWnd other;
  other.Create(nullptr, 10, 10);
  // The active view is still the fixture's, so the press at (10, 10) no longer reaches this graph
  // and its count stays at the 1 from the start of the test.
  first.AttachWindow(&other);
  Graph::DispatchLButtonDown(MK_LBUTTON, CPoint(10, 10));
  EXPECT_EQ(first.presses, 1);
}

TEST(GraphIdle, OnlyVisibleGraphsGetIdleTime) {
  struct Busy : Graph {
    int calls = 0;
    // The comma expression counts the call and reports TRUE, which DispatchIdle hands back to its
    // caller.
    BOOL OnIdle() override { return ++calls, TRUE; }
  };
  Busy a, b;
  // Only a is shown; b keeps its initial hidden state and must not be called.
  a.SetVisible(TRUE);
  EXPECT_TRUE(Graph::DispatchIdle());
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
}

}  // namespace
