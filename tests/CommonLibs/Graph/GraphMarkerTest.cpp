// Cursors, labelled cursors and zones: where they show, hit tests, dragging, drawing.
#include <gtest/gtest.h>

#include <memory>

#include "CWnd.h"
#include "Graph2D.h"
#include "GraphCursor.h"
#include "GraphLabelledCursor.h"
#include "GraphZone.h"

namespace {

// Cursors and zones are placed on plain graphs to check where they show, what a press hits, how a
// drag moves them and what they draw. Markers are not handed to a graph: they register themselves
// when constructed, and graphs find them by unit, range and owner. The last graph to go deletes
// the markers still registered, so a marker on the stack has to be declared after a graph that
// outlives it. Graphs supplies the recording DC, the window and ready-made 400 x 200 graphs.
struct Graphs {
  torvi::ui::DrawingLog log;
  // The log is declared before the DC that records into it, so it is built first and destroyed
  // last.
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  CWnd view;
  Graphs() { view.Create(nullptr, 400, 200); }
  // Paints every graph, so that only later requests show in their flags.
  void PaintAll(std::initializer_list<Graph2D*> graphs) {
    CDC* w = view.GetDC();
    for (Graph2D* g : graphs) g->Paint(w);
    view.ReleaseDC(w);
  }
  // Tests that look at redraw flags ask for the window; the others draw straight into the
  // recording DC.
  std::unique_ptr<Graph2D> Make(const char* unit, float x0, float x1, bool window = false) {
    auto g = std::make_unique<Graph2D>();
    if (window)
      g->AttachWindow(&view);
    else
      g->AttachDC(dc.get());
    g->SetHorizontalScale(unit, x0, x1);
    g->SetVerticalScale("V", 0, 1);
    g->SetRect(CRect(0, 0, 400, 200));
    return g;
  }
};

TEST(GraphMarkerVisibility, UnitOwnerAndRangeTable) {
  Graphs s;
  auto ms1 = s.Make("ms", 0, 1000), ms2 = s.Make("ms", 500, 600), hz = s.Make("Hz", 0, 1000);
  GraphCursor free(550, "ms");
  GraphCursor owned(550, "ms", ms1.get());
  struct Case {
    GraphMarker* marker;
    Graph2D* graph;
    BOOL visible;
  } cases[] = {
      {&free, ms1.get(), TRUE},  {&free, ms2.get(), TRUE},  {&free, hz.get(), FALSE},
      {&owned, ms1.get(), TRUE}, {&owned, ms2.get(), FALSE}, {&owned, hz.get(), FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.marker->IsVisibleOn(c.graph), c.visible);
  free.SetX(700);
  EXPECT_FALSE(free.IsVisibleOn(ms2.get()));
  // Visibility at the former position, 550, is remembered after the move to 700. A graph the
  // cursor has just left can so be told to erase it.
  EXPECT_TRUE(free.WasVisibleOn(ms2.get()));
  int units, values;
  EXPECT_EQ(free.Describe(units, values), GraphMarker::kTypeCursor);
  EXPECT_EQ(units, 1);
  EXPECT_EQ(values, 1);
}

TEST(GraphMarkerVisibility, AnOwnerThatDiedMatchesNoNewerGraph) {
  Graphs s;
  auto keep = s.Make("ms", 0, 1000);  // keeps the registry and the marker alive
  auto owner = s.Make("ms", 0, 1000);
  GraphCursor c(10, "ms", owner.get());
  Graph2D* old = owner.get();
  owner.reset();
  // The new graph may get the address just freed, and it has the same unit and range. An owner
  // compared by address alone could then match the wrong graph.
  auto newer = s.Make("ms", 0, 1000);
  EXPECT_FALSE(c.IsVisibleOn(newer.get()));
  EXPECT_FALSE(c.IsVisibleOn(keep.get()));
  (void)old;
}

TEST(GraphMarkerVisibility, MovingACursorAcrossViewsRedrawsBoth) {
  Graphs s;
  auto a = s.Make("ms", 0, 100, true), b = s.Make("ms", 100, 200, true), c = s.Make("ms", 300, 400, true);
  GraphCursor cursor(50, "ms");
  // Setting up a graph leaves redraw requests behind; painting clears them, so the flags read
  // below come from SetX alone.
  s.PaintAll({a.get(), b.get(), c.get()});
  cursor.SetX(150);
  // The move from 50 to 150 leaves the first view and enters the second, so both have to be
  // redrawn. The third, 300 to 400, shows neither position.
  EXPECT_EQ(a->NeedsRedraw(), 2u);
  EXPECT_EQ(b->NeedsRedraw(), 2u);
  EXPECT_EQ(c->NeedsRedraw(), 0u);
}

TEST(GraphMarkerHits, TwoPixelsHitThreeMiss) {
  Graphs s;
  auto g = s.Make("ms", 0, 1000);
  const int w = g->GetPlotRect()->Width();
  GraphCursor c(500, "ms");
  const int p = g->PixelFromX(500);
  EXPECT_TRUE(c.HitTest(g.get(), g->XFromPixel(p + 2), 0));
  EXPECT_FALSE(c.HitTest(g.get(), g->XFromPixel(p + 3), 0));
  // A zone is hit near its start only.
  GraphZone z("z", 100, 300, "ms");
  EXPECT_TRUE(z.HitTest(g.get(), 100, 0));
  // The third argument of a zone is its length, not its end: 100 + 300 puts the end at 400, and a
  // press there does not hit.
  EXPECT_FALSE(z.HitTest(g.get(), 400, 0));
  (void)w;
}

TEST(GraphMarkerDrag, PressPicksTheFirstMarkerAndMoveDragsIt) {
  Graphs s;
  auto g = s.Make("ms", 0, 1000);
  GraphCursor first(500, "ms"), second(500, "ms");
  const CRect p = *g->GetPlotRect();
  // One pixel beside both cursors is within the two-pixel reach, so the order of construction
  // decides which is taken.
  const CPoint at(p.left + g->PixelFromX(500) + 1, p.top + 10);
  EXPECT_EQ(g->OnLButtonDown(MK_LBUTTON, at), 1);
  EXPECT_EQ(Graph2D::GetDraggedMarker(), &first);
  EXPECT_TRUE(first.IsSelected());
  EXPECT_EQ(g->OnMouseMove(MK_LBUTTON, CPoint(p.left + 100, p.top + 10)), 1);
  // The cursor jumps to the pointer's own position; the one-pixel offset of the press is not kept.
  EXPECT_FLOAT_EQ(first.GetX(), g->XFromPixel(100));
  EXPECT_FLOAT_EQ(second.GetX(), 500);
  // A press elsewhere drops the drag and is not taken.
  EXPECT_EQ(g->OnLButtonDown(MK_LBUTTON, CPoint(p.left + 300, p.top + 10)), 0);
  // The dragged marker is shared by all graphs, so it has to be released before the cursor on this
  // stack goes away.
  EXPECT_EQ(Graph2D::GetDraggedMarker(), nullptr);
  EXPECT_FALSE(first.IsSelected());
  EXPECT_EQ(g->OnMouseMove(MK_LBUTTON, CPoint(p.left + 200, p.top + 10)), 0);
}

TEST(GraphMarkerDraw, CursorAtTheViewsEndAndSelectedHandles) {
  Graphs s;
  auto g = s.Make("ms", 0, 1000);
  const CRect p = *g->GetPlotRect();
  GraphCursor c(1000, "ms");
  s.log.Clear();
  c.Draw(g.get(), s.dc.get());
  auto lines = s.log.Named("LineTo");
  ASSERT_EQ(lines.size(), 1u);
  // The view's end value maps to the plot's right edge, one past its last column, and the cursor
  // is still drawn there.
  EXPECT_EQ(lines[0].args, (std::vector<int>{p.left + p.Width(), p.bottom - 1, p.left + p.Width(), p.top}));
  EXPECT_EQ(lines[0].state.pen.color, 255u);
  c.SetSelected(TRUE);
  s.log.Clear();
  c.Draw(g.get(), s.dc.get());
  EXPECT_EQ(s.log.Named("Rectangle").size(), 2u);
  c.SetShown(FALSE);
  s.log.Clear();
  c.Draw(g.get(), s.dc.get());
  EXPECT_TRUE(s.log.calls.empty());
}

TEST(GraphMarkerDraw, LabelledCursorBoxColours) {
  Graphs s;
  auto g = s.Make("ms", 0, 1000);
  GraphLabelledCursor c("F0", 500, "ms");
  s.log.Clear();
  c.Draw(g.get(), s.dc.get());
  auto text = s.log.TextCalls("F0");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].state.bkColor, 0xFFFFFFu);
  EXPECT_EQ(text[0].state.font.face, "Arial");
  EXPECT_EQ(s.log.Named("Rectangle").size(), 0u);
  c.SetSelected(TRUE);
  c.SetText("%d Hz", 120);
  s.log.Clear();
  c.Draw(g.get(), s.dc.get());
  text = s.log.TextCalls("120 Hz");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].state.bkColor, 0x00FFFFu);
  auto frames = s.log.Named("Rectangle");
  // The handles come before the label's box in the log, so index 2 is the frame. An unselected
  // cursor has neither.
  ASSERT_EQ(frames.size(), 3u);  // two handles and the box's frame
  EXPECT_EQ(frames[2].state.pen.color, 0u);
  EXPECT_EQ(s.dc->GetBkColor(), 0xFFFFFFu);
}

TEST(GraphMarkerDraw, ZoneAcrossTheViewAndLabelPushedInside) {
  Graphs s;
  auto g = s.Make("ms", 100, 200);
  const CRect p = *g->GetPlotRect();
  GraphZone across("all", 0, 1000, "ms");
  s.log.Clear();
  across.Draw(g.get(), s.dc.get());
  auto lines = s.log.Named("LineTo");
  // Start 0 and end 1000 both lie outside the view 100 to 200, so no edge is drawn. The bars run
  // just outside the plot, two pixels above its top and one below its bottom edge.
  ASSERT_EQ(lines.size(), 2u);  // no edge, two bars across the plot
  EXPECT_EQ(lines[0].args, (std::vector<int>{p.left, p.top - 2, p.right, p.top - 2}));
  EXPECT_EQ(lines[1].args, (std::vector<int>{p.left, p.bottom + 1, p.right, p.bottom + 1}));
  // A zone whose middle lies left of the view: label at the view's start, box inside the plot.
  GraphZone left("zone label", 50, 60, "ms");
  s.log.Clear();
  left.Draw(g.get(), s.dc.get());
  auto text = s.log.TextCalls("zone label");
  ASSERT_EQ(text.size(), 1u);
  // The seven values are the text's x and y, the options, then the box's left, top, right and
  // bottom.
  ASSERT_EQ(text[0].args.size(), 7u);
  EXPECT_GE(text[0].args[3], p.left);  // the box's left edge
  EXPECT_GT(text[0].args[0], p.left);
  lines = s.log.Named("LineTo");
  // The zone runs from 50 to 110 with its middle at 80, before the view's start at 100; only the
  // end edge falls inside.
  ASSERT_EQ(lines.size(), 3u);  // the end edge at 110 and both bars from the plot's left
}

}  // namespace
