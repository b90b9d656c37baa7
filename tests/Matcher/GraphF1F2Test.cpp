// The F1/F2 vowel chart: its logarithmic mapping, ranges, layout from the measured font, the
// targets and the cross, and the scale layer ANDed over the targets in a window.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "CWnd.h"
#include "GraphF1F2.h"

namespace {

constexpr int kI = 0, kA = 3, kOpenO = 4, kU = 6;

// A chart drawn into a recording context (fixed text metrics).
struct Recorded {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc;
  GraphF1F2 g;
  explicit Recorded(CRect area, int dpi = 96) : dc(CDC::CreateRecording(&log, DT_RASDISPLAY, dpi)) {
    g.AttachDC(dc.get());
    g.SetRect(area);
    g.SetActive(TRUE);
  }
};

// A chart drawn directly into a 32-bit image.
struct Raster {
  CBitmap bitmap;
  CDC dc;
  CBitmap* old = nullptr;
  GraphF1F2 g;
  explicit Raster(CRect area) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, area.right, area.bottom);
    old = dc.SelectObject(&bitmap);
    dc.PatBlt(0, 0, area.right, area.bottom, WHITENESS);
    g.AttachDC(&dc);
    g.SetRect(area);
    g.SetActive(TRUE);
  }
  ~Raster() { dc.SelectObject(old); }
  void Draw() {
    dc.PatBlt(0, 0, bitmap.GetSize().cx, bitmap.GetSize().cy, WHITENESS);
    g.Draw(&dc);
  }
};

// Where the chart puts a target's image (at its size) in layout coordinates.
CRect TargetBox(GraphF1F2& g, int row) {
  CBitmap image;
  EXPECT_TRUE(image.LoadBitmap(VowelTargetTable[static_cast<size_t>(row)].bitmapId));
  const CSize size = image.GetSize();
  const CRect plot = *g.GetPlotRect();
  const int x = plot.left + g.PixelFromX(VowelTargetTable[static_cast<size_t>(row)].f2Mean);
  const int y = plot.top + g.PixelFromY(VowelTargetTable[static_cast<size_t>(row)].f1Mean);
  return CRect(x - size.cx / 2, y - size.cy / 2, x - size.cx / 2 + size.cx, y - size.cy / 2 + size.cy);
}

bool IsDark(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

TEST(F1F2Mapping, PixelsAndFrequenciesAreInverseWithinAPixelAtSeveralSizes) {
  for (const CRect area : {CRect(0, 0, 300, 200), CRect(10, 20, 570, 440), CRect(0, 0, 1600, 1200)}) {
    Recorded r(area);
    GraphF1F2& g = r.g;
    const int W = g.GetPlotRect()->Width(), H = g.GetPlotRect()->Height();
    SCOPED_TRACE(W);
    ASSERT_GT(W, 0);
    ASSERT_GT(H, 0);
    for (int x = 0; x <= W; x += 7) {
      const float f = g.XFromPixel(x);
      ASSERT_GE(f, 600 * 0.9999f);
      ASSERT_LE(f, 3500 * 1.0001f);
      EXPECT_NEAR(g.PixelFromX(std::clamp(f, 600.0f, 3500.0f)), x, 1) << x;
    }
    for (int y = 0; y <= H; y += 5) {
      const float f = g.YFromPixel(y);
      EXPECT_NEAR(g.PixelFromY(f), y, 1) << y;
    }
    // The limits at the edges: F2 3500 at the left, 600 at the right; F1 200 at the top, 850
    // at the bottom.
    EXPECT_EQ(g.PixelFromX(3500), 0);
    EXPECT_EQ(g.PixelFromX(600), W);
    EXPECT_EQ(g.PixelFromY(200), 0);
    EXPECT_NEAR(g.PixelFromY(850), H, 1);
    EXPECT_NEAR(g.XFromPixel(0), 3500, 0.5);
    EXPECT_NEAR(g.XFromPixel(W), 600, 0.5);
    EXPECT_NEAR(g.YFromPixel(H), 850, 0.5);
    // Out of range: -1 or FLT_MAX; F1 outside its range lies outside the plot.
    EXPECT_EQ(g.PixelFromX(3600), -1);
    EXPECT_EQ(g.PixelFromX(599), -1);
    EXPECT_EQ(g.XFromPixel(-1), FLT_MAX);
    EXPECT_EQ(g.XFromPixel(W + 1), FLT_MAX);
    EXPECT_EQ(g.YFromPixel(-1), FLT_MAX);
    EXPECT_EQ(g.YFromPixel(H + 1), FLT_MAX);
    EXPECT_GT(g.PixelFromY(1000), H);
    EXPECT_LT(g.PixelFromY(100), -1);
    // No logarithm of what is not a positive number.
    for (float bad : {0.0f, -100.0f, NAN, INFINITY, -INFINITY}) {
      EXPECT_EQ(g.PixelFromX(bad), -1) << bad;
      EXPECT_EQ(g.PixelFromY(bad), -1) << bad;
    }
    // The largest float is far below the plot, not an overflow.
    EXPECT_GT(g.PixelFromY(FLT_MAX), H);
  }
}

TEST(F1F2Mapping, RangesRefuseNonPositiveEqualAndNonFiniteLimits) {
  GraphF1F2 g;
  float upper, lower;
  g.GetF2Range(&upper, &lower);
  EXPECT_EQ(upper, 3500);
  EXPECT_EQ(lower, 600);
  g.GetF1Range(&upper, &lower);
  EXPECT_EQ(upper, 850);
  EXPECT_EQ(lower, 200);
  int unit;
  float a, b;
  EXPECT_STREQ(g.GetHorizontalScale(unit, a, b), "Hz");
  EXPECT_STREQ(g.GetVerticalScale(unit, a, b), "Hz");
  const struct {
    float upper, lower;
  } refused[] = {{0, 200}, {900, 0}, {-5, 100}, {300, 300}, {NAN, 100}, {INFINITY, 100}};
  for (const auto& c : refused) {
    EXPECT_FALSE(g.SetF1Range(c.upper, c.lower)) << c.upper << " " << c.lower;
    EXPECT_FALSE(g.SetF2Range(c.upper, c.lower)) << c.upper << " " << c.lower;
  }
  g.GetF1Range(&upper, &lower);
  EXPECT_EQ(upper, 850);
  EXPECT_EQ(lower, 200);
  g.GetF2Range(&upper, &lower);
  EXPECT_EQ(upper, 3500);
  EXPECT_EQ(lower, 600);
  // Given the other way round, the higher limit is the upper one.
  EXPECT_TRUE(g.SetF2Range(500, 4000));
  g.GetF2Range(&upper, &lower);
  EXPECT_EQ(upper, 4000);
  EXPECT_EQ(lower, 500);
  EXPECT_STREQ(g.GetRuntimeClassName(), "GraphF1F2");
  EXPECT_TRUE(g.IsKindOf("Graph2D"));
  EXPECT_EQ(g.GetType(), 20);
}

TEST(F1F2Layout, StripsFollowTheMeasuredFontAndResizingMeasuresItAgain) {
  // Before any context: the scroll-bar sizes.
  GraphF1F2 bare;
  bare.SetRect(CRect(0, 0, 400, 300));
  EXPECT_EQ(*bare.GetPlotRect(), CRect(17, 17, 383, 283));

  Recorded r(CRect(0, 0, 400, 300));
  const int cw = r.g.GetCharWidth(), th = r.g.GetTextHeight();
  ASSERT_GT(cw, 0);
  ASSERT_GT(th, 0);
  EXPECT_EQ(*r.g.GetPlotRect(), CRect(5 * cw, th * 3 / 2, 400 - 5 * cw, 300 - th * 3 / 2));
  EXPECT_EQ(r.g.GetF1Strip(), CRect(0, 0, 5 * cw, 300));
  EXPECT_EQ(r.g.GetF2Strip(), CRect(5 * cw, 300 - th * 3 / 2, 400, 300));

  // Resized on a context of twice the resolution: the font is made and measured anew.
  torvi::ui::DrawingLog fine;
  auto dc2 = CDC::CreateRecording(&fine, DT_RASPRINTER, 192);
  r.g.AttachDC(dc2.get());
  r.g.SetRect(CRect(0, 0, 800, 600));
  const int cw2 = r.g.GetCharWidth(), th2 = r.g.GetTextHeight();
  EXPECT_NEAR(th2, 2 * th, 2);
  EXPECT_NEAR(cw2, 2 * cw, 1);
  EXPECT_EQ(*r.g.GetPlotRect(), CRect(5 * cw2, th2 * 3 / 2, 800 - 5 * cw2, 600 - th2 * 3 / 2));
  // The scales are drawn in the new font.
  r.g.Draw(dc2.get());
  const auto labels = fine.TextCalls("500");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].state.font.face, "Courier New");
}

TEST(F1F2Draw, ScalesTicksInsideThePlotDottedUnderTheMaskPen) {
  Recorded r(CRect(0, 0, 480, 400));
  const CRect p = *r.g.GetPlotRect();
  r.log.Clear();
  r.g.Draw(r.dc.get());
  // The framed white plot.
  auto rects = r.log.Named("Rectangle");
  ASSERT_GE(rects.size(), 2u);
  EXPECT_EQ(rects[1].args, (std::vector<int>{p.left, p.top, p.right, p.bottom}));
  EXPECT_EQ(rects[1].state.brush.color, 0xFFFFFFu);
  // F1 100 and 1000 lie outside 200..850 and are not drawn; the others are.
  for (const char* drawn : {"250", "350", "500", "800", "1000", "1500", "2000", "3000"})
    EXPECT_EQ(r.log.TextCalls(drawn).size(), 1u) << drawn;
  EXPECT_TRUE(r.log.TextCalls("100").empty());
  EXPECT_EQ(r.log.TextCalls("Hz").size(), 2u);
  // The F2 label 1000 (the only "1000") is centred just below the plot at its line.
  const auto label = r.log.TextCalls("1000")[0];
  EXPECT_EQ(label.args[0], p.left + r.g.PixelFromX(1000));
  EXPECT_EQ(label.args[1], p.bottom + 1);
  EXPECT_EQ(label.state.textAlign, static_cast<UINT>(TA_CENTER | TA_TOP));
  EXPECT_EQ(label.state.bkMode, TRANSPARENT);
  // The F1 label 500 right-aligned left of the plot, centred on its line.
  const auto f1 = r.log.TextCalls("500")[0];
  EXPECT_EQ(f1.args[0], p.left - 2);
  EXPECT_EQ(f1.args[1], p.top + r.g.PixelFromY(500) - r.g.GetTextHeight() / 2);
  EXPECT_EQ(f1.state.textAlign, static_cast<UINT>(TA_RIGHT | TA_TOP));
  int dotted = 0;
  for (const auto& c : r.log.Named("LineTo")) {
    if (c.state.pen.style != PS_DOT) continue;
    ++dotted;
    EXPECT_EQ(c.state.rop2, R2_MASKPEN);
    EXPECT_EQ(c.state.pen.color, 0u);
  }
  EXPECT_EQ(dotted, 4 + 4);
  // State restored afterwards.
  EXPECT_EQ(r.dc->GetROP2(), R2_COPYPEN);
  EXPECT_EQ(r.dc->GetTextAlign(), static_cast<UINT>(TA_LEFT | TA_TOP));
  // A plot of no width or height draws no scale and maps nothing.
  Recorded tiny(CRect(0, 0, 40, 30));
  ASSERT_LE(tiny.g.GetPlotRect()->Width(), 0);
  tiny.log.Clear();
  tiny.g.SetPoint(500, 1500);
  tiny.g.Draw(tiny.dc.get());
  EXPECT_TRUE(tiny.log.Named("TextOut").empty());
  EXPECT_EQ(tiny.g.PixelFromX(1500), -1);
  EXPECT_EQ(tiny.g.XFromPixel(0), FLT_MAX);
  EXPECT_EQ(tiny.g.YFromPixel(0), FLT_MAX);
}

TEST(F1F2Draw, TargetsLieAsInTheVowelQuadrilateralAndTheCrossOnTheA) {
  Raster r(CRect(0, 0, 560, 440));
  GraphF1F2& g = r.g;
  const CRect p = *g.GetPlotRect();
  for (int row = 0; row < kVowelTargetCount; ++row) EXPECT_TRUE(g.HasTargetImage(row)) << row;
  const CPoint i = TargetBox(g, kI).CenterPoint(), a = TargetBox(g, kA).CenterPoint(),
               u = TargetBox(g, kU).CenterPoint();
  const int W = p.Width(), H = p.Height();
  // "i" top left, "a" bottom middle, "u" top right.
  EXPECT_LT(i.x - p.left, W / 3);
  EXPECT_LT(i.y - p.top, H / 3);
  EXPECT_GT(a.x - p.left, W / 3);
  EXPECT_LT(a.x - p.left, 2 * W / 3);
  EXPECT_GT(a.y - p.top, 2 * H / 3);
  EXPECT_GT(u.x - p.left, 2 * W / 3);
  EXPECT_LT(u.y - p.top, H / 3);
  r.Draw();
  // Each symbol is there: dark ink inside its box, centred in it.
  for (int row = 0; row < kVowelTargetCount; ++row) {
    const CRect box = TargetBox(g, row);
    long count = 0, sx = 0, sy = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (IsDark(r.dc.GetPixel(x, y)) && x != p.left + g.PixelFromX(1000)) {
          ++count;
          sx += x;
          sy += y;
        }
    ASSERT_GT(count, 6) << row;
    EXPECT_NEAR(static_cast<double>(sx) / count, box.CenterPoint().x, 3.0) << row;
    EXPECT_NEAR(static_cast<double>(sy) / count, box.CenterPoint().y, 3.5) << row;
  }
  // No point yet: the row through the centre of the "a" is not a solid line.
  auto crossRow = [&] {
    int black = 0;
    for (int x = a.x - g.GetCharWidth(); x <= a.x + g.GetCharWidth(); ++x) black += r.dc.GetPixel(x, a.y) == 0;
    return black;
  };
  const int arm = 2 * g.GetCharWidth() + 1;
  EXPECT_LT(crossRow(), arm);
  g.SetPoint(684, 1256);
  r.Draw();
  EXPECT_EQ(crossRow(), arm);
  for (int y = a.y - g.GetTextHeight(); y <= a.y + g.GetTextHeight(); ++y) EXPECT_EQ(r.dc.GetPixel(a.x, y), 0u) << y;
  // FLT_MAX in either value hides the cross.
  for (const auto& point : {std::pair<float, float>{FLT_MAX, 1256}, {684, FLT_MAX}}) {
    g.SetPoint(point.first, point.second);
    r.Draw();
    EXPECT_LT(crossRow(), arm);
  }
}

TEST(F1F2Draw, ACrossOutsideTheRangesLiesBeyondThePlotOnItsOwnSideAndWithinTheArea) {
  Recorded r(CRect(0, 0, 480, 400));
  const CRect p = *r.g.GetPlotRect();
  const CRect area = r.g.GetRect();
  struct Case {
    float f1, f2;
    bool right, below;
  };
  // A low F2 (a back vowel of a low voice) right of the plot, never at the front vowels' side.
  for (const Case& c : {Case{300, 560, true, false}, Case{900, 1000, false, true}, Case{100, 5000, false, false}}) {
    r.g.SetPoint(c.f1, c.f2);
    r.log.Clear();
    r.g.Draw(r.dc.get());
    for (const auto& line : r.log.Named("LineTo")) {
      if (line.state.pen.style == PS_DOT) continue;
      for (int k = 0; k < 4; k += 2) {
        EXPECT_GE(line.args[k], area.left);
        EXPECT_LE(line.args[k], area.right);
        EXPECT_GE(line.args[k + 1], area.top);
        EXPECT_LE(line.args[k + 1], area.bottom);
      }
      if (c.right) {
        EXPECT_GE(line.args[0], p.right - 8) << c.f2;
      }
      if (c.below) {
        EXPECT_GE(line.args[1], p.bottom - r.g.GetTextHeight() - 1) << c.f1;
      }
    }
  }
}

TEST(F1F2Paint, TheScaleLayerIsANDedOverTheTargetsAndMadeAnewWhenResized) {
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 700, 560));
  GraphF1F2 g;
  g.AttachWindow(&view);
  g.SetRect(CRect(0, 0, 480, 400));
  g.SetVisible(TRUE);
  g.SetActive(TRUE);
  CDC* dc = view.GetDC();
  g.Paint(dc);
  CRect p = *g.GetPlotRect();
  // The 1000 Hz and 500 Hz lines run through the open o (F2 998 Hz, F1 510 Hz): where they meet
  // it the pixels are the AND of both (a dot black, a gap the image's own colour); beside the
  // lines the image is untouched.
  const CRect box = TargetBox(g, kOpenO);
  const int lineX = p.left + g.PixelFromX(1000), lineY = p.top + g.PixelFromY(500);
  ASSERT_GT(lineX, box.left);
  ASSERT_LT(lineX, box.right - 1);
  ASSERT_GT(lineY, box.top);
  ASSERT_LT(lineY, box.bottom - 1);
  CBitmap image;
  ASSERT_TRUE(image.LoadBitmap(VowelTargetTable[kOpenO].bitmapId));
  CDC source;
  source.CreateCompatibleDC(nullptr);
  CBitmap* old = source.SelectObject(&image);
  int dots = 0, gapsOnInk = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const COLORREF own = source.GetPixel(x - box.left, y - box.top) & 0xFFFFFF;
      const COLORREF shown = view.GetBackingPixel(x, y);
      if (x != lineX && y != lineY) {
        EXPECT_EQ(shown, own) << x << "," << y;
      } else if (shown == 0 && own != 0) {
        ++dots;
      } else {
        EXPECT_EQ(shown, own) << y;
        if (IsDark(own)) ++gapsOnInk;
      }
    }
  }
  source.SelectObject(old);
  EXPECT_GT(dots, 2);       // the line crosses the symbol
  EXPECT_GT(gapsOnInk, 0);  // and the symbol's ink still shows between its dots
  // Labels and frame come from the layer.
  EXPECT_EQ(view.GetBackingPixel(p.left, p.top + 30), 0u);

  // Larger: the layer covers the new area, so the frame is there at the new bottom right.
  g.SetRect(CRect(0, 0, 680, 540));
  g.Paint(dc);
  p = *g.GetPlotRect();
  EXPECT_GT(p.right, 480);
  EXPECT_EQ(view.GetBackingPixel(p.right - 1, p.bottom - 10), 0u);
  EXPECT_EQ(view.GetBackingPixel(p.right - 20, p.bottom - 1), 0u);
  // An overlay redraw (a new point) keeps the layer and adds the cross.
  g.SetPoint(684, 1256);
  EXPECT_EQ(g.NeedsRedraw(), 2u);
  g.Paint(dc);
  const CPoint a = TargetBox(g, kA).CenterPoint();
  EXPECT_EQ(view.GetBackingPixel(a.x - g.GetCharWidth(), a.y), 0u);
  EXPECT_EQ(view.GetBackingPixel(p.right - 1, p.bottom - 10), 0u);
  view.ReleaseDC(dc);
}

TEST(F1F2Assign, TakesTheAreaAndLaysTheChartOutForIt) {
  Recorded r(CRect(0, 0, 480, 400));
  GraphF1F2 copy;
  copy.SetF2Range(3000, 700);
  copy.Assign(&r.g);
  EXPECT_EQ(copy.GetRect(), r.g.GetRect());
  EXPECT_EQ(*copy.GetPlotRect(), *r.g.GetPlotRect());
  float upper, lower;
  copy.GetF2Range(&upper, &lower);
  EXPECT_EQ(upper, 3000);  // only the Graph part is copied
  std::string dump;
  copy.Dump(dump);
  EXPECT_NE(dump.find("F1F2 { F2 3000, 700; F1 850, 200"), std::string::npos) << dump;
}

}  // namespace
