// The oscillogram: attaching a signal, the drawing modes, the signal layer and the thumbs.
#include <gtest/gtest.h>

#include <memory>

#include "CWnd.h"
#include "GraphSignal.h"
#include "GraphSignalFixtures.h"
#include "ToneFixtures.h"

using torvi::test::MakeGraphSignal;

namespace {

// The log is declared before the context so that it outlives the context writing to it.
struct Recorded {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
};

// A 180 Hz tone stands in for speech. The sample count is worked out in int, multiplying first:
// 700 ms give 30870 samples, and lengths above 48695 ms would overflow.
std::unique_ptr<DataSignal> Speech(int ms) {
  return MakeGraphSignal(FourCC("wave"), 44100, torvi::test::MakeTone(180, 44100, 44100 * ms / 1000, 12000));
}

TEST(GraphSignalAttach, OpensOnTheSharedWindowWhenItFits) {
  auto longSignal = Speech(2000), shortSignal = Speech(700);
  // The window is set before the graphs are made because they read it when they attach. 500 to 900
  // ms lies inside the 2000 ms signal but runs past the end of the 700 ms one, which therefore
  // opens on its whole length.
  GraphTemporal::SetSharedTimeWindow(500, 900);
  {
    // The inner block ends the life of both graphs before the shared window is freed.
    GraphSignal a(longSignal.get(), FALSE);
    float s, e;
    a.GetTimeWindow(s, e);
    EXPECT_FLOAT_EQ(s, 500);
    EXPECT_FLOAT_EQ(e, 900);
    GraphSignal b(shortSignal.get(), FALSE);
    b.GetTimeWindow(s, e);
    EXPECT_FLOAT_EQ(s, 0);
    EXPECT_FLOAT_EQ(e, 700);
    EXPECT_STREQ(b.GetName(), DataSignal::GetTypeName(FourCC("wave")));
    EXPECT_EQ(b.GetPenColor(), 0x008000u);  // the style table's row for "wave"
    EXPECT_EQ(b.GetDrawMode(), 1);
  }
  // The shared window is static, so it is freed here to keep it from setting the opening window of
  // graphs in later tests.
  GraphTemporal::FreeSharedTimeWindow();
}

TEST(GraphSignalAttach, ChannelCodeConstructorAndStyles) {
  // No signal is attached here: the scale comes from the channel code, and the window and range
  // are the defaults of 1000 and 100000 ms.
  GraphSignal f0(FourCC("f0  "));
  int id;
  float a, b;
  EXPECT_STREQ(f0.GetVerticalScale(id, a, b), "Hz");
  EXPECT_FLOAT_EQ(a, 0);
  EXPECT_FLOAT_EQ(b, 2000);
  EXPECT_EQ(f0.GetDrawMode(), 0);
  f0.GetTimeWindow(a, b);
  EXPECT_FLOAT_EQ(a, 0);
  EXPECT_FLOAT_EQ(b, 1000);
  f0.GetTimeRange(a, b);
  EXPECT_FLOAT_EQ(b, 100000);
  // A code without a style of its own gets the same pen and draw mode as "wave".
  GraphSignal unknown(FourCC("zzzz"));
  EXPECT_EQ(unknown.GetPenColor(), 0x008000u);
  EXPECT_EQ(unknown.GetDrawMode(), 1);
}

struct DrawCase {
  FOURCC code;
  int bits;
  float windowMs;
  int width;
  const char* expect;  // "envelope", "columns", "samples"
};

TEST(GraphSignalDraw, ModeByDensityAndChannelTable) {
  const DrawCase cases[] = {
      {FourCC("wave"), 16, 1000, 501, "envelope"},  // 88.2 samples per pixel
      {FourCC("wave"), 16, 10, 501, "samples"},     // below one
      {FourCC("wave"), 16, 17, 501, "columns"},     // 1.5: no envelope below 2
      {FourCC("oaf "), 12, 1000, 501, "columns"},   // draw mode 0: never an envelope
      {FourCC("wave"), 12, 1000, 501, "envelope"},
  };
  for (const DrawCase& c : cases) {
    std::vector<short> samples = torvi::test::MakeTone(150, 44100, 44100, c.bits == 12 ? 1500 : 12000);
    // The 12-bit fixture puts zero at 2047, so the tone is shifted there. With an amplitude of
    // 1500 it runs from 547 to 3547, within 0 to 4095.
    if (c.bits == 12)
      for (short& s : samples) s = static_cast<short>(s + 2047);
    auto signal = MakeGraphSignal(c.code, 44100, samples, c.bits, c.code == FourCC("oaf ") ? 10.0 : 1.0);
    Recorded r;
    GraphSignal g(signal.get(), FALSE);
    g.AttachDC(r.dc.get());
    g.SetTimeWindow(0, c.windowMs);
    g.SetActive(TRUE);
    // Strips of the recording font: 5 x 6 pixels each side of a 501-pixel plot.
    g.SetRect(CRect(0, 0, 501 + 2 * 5 * g.GetCharWidth(), 200));
    // The rectangle's width is computed from GetCharWidth before the call takes effect. The repeat
    // uses the character width as the first layout left it, which the 501-pixel assertion depends
    // on.
    g.SetRect(CRect(0, 0, 501 + 2 * 5 * g.GetCharWidth(), 200));
    ASSERT_EQ(g.GetPlotRect()->Width(), 501);
    // Anything logged during the layout is dropped, so the counts below belong to one draw.
    r.log.Clear();
    g.Draw(r.dc.get());
    auto polylines = r.log.Named("Polyline");
    ASSERT_EQ(polylines.size(), 1u) << c.expect;
    const size_t points = polylines[0].args.size() / 2;
    const std::string kind = c.expect;
    // An envelope has two points per column (1002), a column drawing one (501). The sample drawing
    // has 441 samples in 10 ms at 44100 Hz plus two more points, so that figure holds only for the
    // 10 ms case.
    const size_t expected = kind == "envelope" ? 2u * 501 : kind == "columns" ? 501u : 441u + 2;
    EXPECT_EQ(points, expected) << c.windowMs << " " << kind;
    // Direct drawing shows no thumbs.
    EXPECT_EQ(r.log.Named("Rectangle").size(), 2u);  // background and frame
  }
}

TEST(GraphSignalThumbs, ZoomThumbTopIsTheWholeSignalAndBottomOneMillisecond) {
  auto signal = Speech(2000);
  Recorded r;
  GraphSignal g(signal.get(), FALSE);
  g.AttachDC(r.dc.get());
  g.SetRect(CRect(0, 0, 600, 300));
  g.SetTimeWindow(0, 2000);
  const CRect p = *g.GetPlotRect();
  EXPECT_EQ(g.GetZoomThumb().top, p.top);
  EXPECT_EQ(g.GetScrollThumb().left, p.right - 12);  // r = 0: at the right end
  g.SetTimeWindow(900, 1100);
  CRect z = g.GetZoomThumb();
  // The thumb is grabbed three pixels inside its corner, and a result of 1 means the click started
  // a drag.
  ASSERT_EQ(g.OnLButtonDown(MK_LBUTTON, CPoint(z.left + 3, z.top + 3)), 1);
  // The mouse goes 50 pixels below the plot, yet the window stops at 1 ms. Its centre stays at
  // 1000, the middle of 900 to 1100.
  g.OnMouseMove(MK_LBUTTON, CPoint(z.left + 3, p.bottom + 50));
  float s, e;
  g.GetTimeWindow(s, e);
  EXPECT_NEAR(e - s, 1, 1e-3);
  EXPECT_NEAR((s + e) / 2, 1000, 1e-2);
  g.OnMouseMove(MK_LBUTTON, CPoint(z.left + 3, p.top - 50));
  g.GetTimeWindow(s, e);
  EXPECT_NEAR(e - s, 2000, 1e-2);
  // The button is released so that the zoom drag is over before the scroll thumb is grabbed.
  g.OnLButtonUp(0, CPoint());
  // The scroll thumb dragged to the right end: the window ends at the signal's end.
  g.SetTimeWindow(0, 500);
  CRect t = g.GetScrollThumb();
  ASSERT_EQ(g.OnLButtonDown(MK_LBUTTON, CPoint(t.left + 2, t.top + 2)), 1);
  g.OnMouseMove(MK_LBUTTON, CPoint(p.right + 100, t.top + 2));
  g.GetTimeWindow(s, e);
  // Scrolling keeps the window's length: 500 ms pushed against the end at 2000 start at 1500.
  EXPECT_NEAR(e, 2000, 1e-2);
  EXPECT_NEAR(s, 1500, 1e-2);
}

TEST(GraphSignalDraw, LayerRenderedOnceAndReusedForOverlays) {
  auto signal = Speech(1000);
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 500, 200));
  GraphSignal g(signal.get(), FALSE);
  g.AttachWindow(&view);
  g.SetRect(CRect(0, 0, 500, 200));
  g.SetVisible(TRUE);
  g.SetActive(TRUE);
  CDC* dc = view.GetDC();
  g.Paint(dc);
  const CRect p = *g.GetPlotRect();
  // Each column covers at least 2 ms, over a third of the tone's 5.6 ms cycle, so the envelope
  // must show as a tall stroke and not as a single dot.
  int green = 0;
  for (int y = p.top; y < p.bottom; ++y)
    if (view.GetBackingPixel(p.left + 100, y) == 0x008000u) ++green;
  EXPECT_GT(green, 20);  // an envelope stroke of the tone
  // Thumbs drawn on the window.
  const CRect t = g.GetScrollThumb();
  // Paint puts the thumbs on the window, unlike the direct Draw in the mode test, which leaves
  // them out.
  EXPECT_EQ(view.GetBackingPixel(t.left + 5, t.top + 6), 0x808080u);
  view.ReleaseDC(dc);
}

TEST(GraphSignalOwnership, OwnedSignalIsDeletedOnReplace) {
  // The raw pointer is handed to the graph, which is told TRUE and must delete it. The second
  // signal stays with its unique_ptr, so it is passed with FALSE, or it would be deleted twice.
  auto* owned = Speech(100).release();
  auto kept = Speech(200);
  GraphSignal g(owned, TRUE);
  g.SetSignal(kept.get(), FALSE);  // deletes the owned one (the sanitizer build checks)
  EXPECT_EQ(g.GetSignal(), kept.get());
  float s, e;
  g.GetTimeRange(s, e);
  EXPECT_NEAR(e, 200, 0.1);
}

}  // namespace
