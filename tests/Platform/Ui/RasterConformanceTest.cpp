// The raster target follows the Windows pixel rules the graphs are written for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>

#include "CDC.h"
#include "CPen.h"
#include "PainterBackEnd.h"
#include "PpmImage.h"
#include "PrinterJob.h"
#include "TestHome.h"
#include "CWnd.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGray = 0x808080;

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 40, 40));
    old = dc.SelectObject(&bitmap);
  }
  void TearDown() override { dc.SelectObject(old); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  // True when some pixel in the rectangle is darker than mid grey.
  bool AnyDark(int l, int t, int r, int b) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        COLORREF c = At(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) return true;
      }
    return false;
  }

  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

struct PixelCase {
  int x, y;
  COLORREF expected;
};

TEST_F(RasterTest, LinesLeaveOutTheirEndPoint) {
  dc.MoveTo(2, 5);
  dc.LineTo(10, 5);
  dc.MoveTo(20, 2);
  dc.LineTo(20, 9);
  dc.MoveTo(0, 20);
  dc.LineTo(5, 25);
  dc.MoveTo(30, 10);
  dc.LineTo(25, 10);  // right to left
  for (PixelCase c : std::initializer_list<PixelCase>{{2, 5, kBlack}, {9, 5, kBlack}, {10, 5, kWhite}, {1, 5, kWhite},
                                                      {20, 2, kBlack}, {20, 8, kBlack}, {20, 9, kWhite},
                                                      {0, 20, kBlack}, {4, 24, kBlack}, {5, 25, kWhite},
                                                      {30, 10, kBlack}, {26, 10, kBlack}, {25, 10, kWhite}})
    EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(RasterTest, RectangleWithPenCoversLeftToRightMinusOne) {
  CBrush gray(kGray);
  dc.SelectObject(&gray);
  dc.Rectangle(2, 2, 10, 8);
  for (PixelCase c : std::initializer_list<PixelCase>{{2, 2, kBlack}, {9, 2, kBlack}, {9, 7, kBlack}, {2, 7, kBlack},
                                                      {10, 5, kWhite}, {5, 8, kWhite}, {1, 5, kWhite},
                                                      {3, 3, kGray}, {8, 6, kGray}})
    EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(RasterTest, RectangleWithNullPenFillsOnePixelLess) {
  CBrush gray(kGray);
  dc.SelectObject(&gray);
  dc.SelectStockObject(NULL_PEN);
  dc.Rectangle(2, 2, 10, 8);
  for (PixelCase c : std::initializer_list<PixelCase>{{2, 2, kGray}, {8, 6, kGray}, {9, 5, kWhite}, {5, 7, kWhite}})
    EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(RasterTest, ClipRectangleExcludesRightAndBottom) {
  dc.IntersectClipRect(CRect(5, 5, 10, 10));
  CBrush black(kBlack);
  dc.FillRect(CRect(0, 0, 40, 40), &black);
  for (PixelCase c : std::initializer_list<PixelCase>{{5, 5, kBlack}, {9, 9, kBlack}, {10, 9, kWhite}, {9, 10, kWhite},
                                                      {4, 5, kWhite}, {5, 4, kWhite}})
    EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
  dc.SelectClipRgn(nullptr);
  dc.FillRect(CRect(0, 0, 1, 1), &black);
  EXPECT_EQ(At(0, 0), kBlack);
}

TEST_F(RasterTest, TextIsPlacedByTheTopOfItsCell) {
  CFont font;
  font.CreatePointFont(100, "Arial", &dc);
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  CSize size = dc.GetTextExtent("HHj");
  ASSERT_GT(size.cx, 10);
  ASSERT_GT(size.cy, 8);
  dc.TextOut(4, 10, "HHj");
  EXPECT_FALSE(AnyDark(0, 0, 40, 10));
  EXPECT_TRUE(AnyDark(4, 10, 4 + size.cx, 10 + size.cy));
  EXPECT_FALSE(AnyDark(0, 10 + size.cy, 40, 40));
  EXPECT_FALSE(AnyDark(0, 10, 4, 10 + size.cy));
}

TEST_F(RasterTest, RightAndCentreAlignmentEndAndCentreOnThePosition) {
  CFont font;
  font.CreatePointFont(80, "Arial", &dc);
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  CSize size = dc.GetTextExtent("HH");
  EXPECT_EQ(dc.SetTextAlign(TA_RIGHT | TA_TOP), TA_LEFT | TA_TOP);
  dc.TextOut(30, 2, "HH");
  EXPECT_TRUE(AnyDark(30 - size.cx, 2, 30, 2 + size.cy));
  EXPECT_FALSE(AnyDark(30, 0, 40, 20));
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.TextOut(20, 22, "HH");
  EXPECT_TRUE(AnyDark(20 - size.cx / 2, 22, 20, 22 + size.cy));
  EXPECT_TRUE(AnyDark(20, 22, 20 + size.cx / 2 + 1, 22 + size.cy));
  EXPECT_FALSE(AnyDark(0, 22, 20 - size.cx / 2 - 1, 40));
}

TEST_F(RasterTest, OpaqueClippedTextFillsTheWholeRectangleAndNothingOutside) {
  dc.SetBkColor(0x00FF00);
  CRect box(5, 5, 15, 12);
  dc.ExtTextOut(6, 6, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWWWWWW");
  EXPECT_EQ(At(5, 5), 0x00FF00u);
  EXPECT_EQ(At(14, 11) == 0x00FF00u || At(14, 11) != kWhite, true);
  EXPECT_EQ(At(15, 8), kWhite);
  EXPECT_EQ(At(10, 12), kWhite);
  EXPECT_FALSE(AnyDark(15, 0, 40, 40));
}

TEST_F(RasterTest, MaskPenAndsAndNotXorInverts) {
  CBrush green(0x00FF00);
  dc.FillRect(CRect(0, 0, 20, 40), &green);
  CPen red(PS_SOLID, 1, 0x0000FF);
  dc.SelectObject(&red);
  EXPECT_EQ(dc.SetROP2(R2_MASKPEN), R2_COPYPEN);
  dc.MoveTo(0, 5);
  dc.LineTo(40, 5);
  EXPECT_EQ(At(3, 5), 0x000000u);   // green AND red
  EXPECT_EQ(At(30, 5), 0x0000FFu);  // white AND red

  dc.SetROP2(R2_NOTXORPEN);
  dc.SelectStockObject(BLACK_BRUSH);
  dc.SelectStockObject(NULL_PEN);
  dc.Rectangle(10, 10, 31, 21);
  EXPECT_EQ(At(12, 12), 0xFF00FFu);  // inverted green
  EXPECT_EQ(At(25, 12), kBlack);     // inverted white
  dc.Rectangle(10, 10, 31, 21);
  EXPECT_EQ(At(12, 12), 0x00FF00u);
  EXPECT_EQ(At(25, 12), kWhite);
}

TEST_F(RasterTest, SourceAndBlitDarkensWithTheLayerAndWhitenessFills) {
  CDC layerDc;
  layerDc.CreateCompatibleDC(&dc);
  CBitmap layer;
  layer.CreateCompatibleBitmap(&dc, 40, 40);
  CBitmap* oldLayer = layerDc.SelectObject(&layer);
  layerDc.PatBlt(0, 0, 40, 40, WHITENESS);
  layerDc.MoveTo(0, 3);
  layerDc.LineTo(40, 3);
  CBrush green(0x00FF00);
  dc.FillRect(CRect(0, 0, 40, 40), &green);
  dc.BitBlt(0, 0, 40, 40, &layerDc, 0, 0, SRCAND);
  EXPECT_EQ(At(5, 3), kBlack);
  EXPECT_EQ(At(5, 4), 0x00FF00u);
  dc.PatBlt(0, 0, 10, 10, WHITENESS);
  EXPECT_EQ(At(9, 9), kWhite);
  EXPECT_EQ(At(10, 4), 0x00FF00u);
  layerDc.SelectObject(oldLayer);
}

TEST_F(RasterTest, DottedPenDrawsThreeOnThreeOff) {
  CPen dot(PS_DOT, 1, kBlack);
  dc.SelectObject(&dot);
  dc.MoveTo(0, 1);
  dc.LineTo(13, 1);
  std::string pattern;
  for (int x = 0; x < 14; ++x) pattern += At(x, 1) == kBlack ? '#' : '.';
  EXPECT_EQ(pattern, "###...###...#.");
}

TEST_F(RasterTest, ViewportOriginShiftsLogicalCoordinates) {
  EXPECT_EQ(dc.SetViewportOrg(-10, -10), CPoint(0, 0));
  dc.SelectStockObject(BLACK_BRUSH);
  dc.Rectangle(10, 10, 12, 12);
  EXPECT_EQ(At(10, 10), kBlack);  // GetPixel is logical too
  dc.SetViewportOrg(0, 0);
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(At(2, 2), kWhite);
}

TEST(DrawingContext, FreshContextHasTheWindowsDefaults) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  EXPECT_EQ(dc->GetTextAlign(), TA_LEFT | TA_TOP);
  EXPECT_EQ(dc->GetBkMode(), OPAQUE);
  EXPECT_EQ(dc->GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(dc->GetTextColor(), 0u);
  EXPECT_EQ(dc->GetROP2(), R2_COPYPEN);
  EXPECT_EQ(dc->GetViewportOrg(), CPoint(0, 0));
  EXPECT_EQ(dc->GetCurrentPen(), GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc->GetCurrentBrush(), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc->GetCurrentFont(), GetStockObject(SYSTEM_FONT));
  CGdiObject* old = dc->SelectStockObject(LTGRAY_BRUSH);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc->State().brush.color, 0xC0C0C0u);
  EXPECT_EQ(static_cast<CBrush*>(GetStockObject(GRAY_BRUSH))->Desc().color, 0x808080u);
  EXPECT_EQ(static_cast<CBrush*>(GetStockObject(HOLLOW_BRUSH))->Desc().style, BS_HOLLOW);
  EXPECT_EQ(static_cast<CPen*>(GetStockObject(NULL_PEN))->Desc().style, PS_NULL);
}

TEST(DrawingContext, RecordingKeepsEachCallWithItsState) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log, DT_RASPRINTER, 300);
  dc->SetTextColor(0x0000FF);
  dc->SetViewportOrg(-5, -6);
  dc->TextOut(10, 20, "abc");
  dc->SetTextColor(0);
  dc->Rectangle(1, 2, 3, 4);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].name, "TextOut");
  EXPECT_EQ(log.calls[0].text, "abc");
  EXPECT_EQ(log.calls[0].state.textColor, 0x0000FFu);
  EXPECT_EQ(log.calls[0].state.viewportOrg, CPoint(-5, -6));
  EXPECT_EQ(log.calls[1].args, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(log.calls[1].state.textColor, 0u);
  EXPECT_TRUE(dc->IsPrinting());
  // Fixed metrics: half the em per character.
  CFont font;
  font.CreatePointFont(80, "Arial", dc.get());
  EXPECT_EQ(font.Desc().height, -33);  // 8 points at 300 dpi
  dc->SelectObject(&font);
  EXPECT_EQ(dc->GetTextExtent("abcd"), CSize(4 * 16, 33 + 8));
}

TEST(DrawingContext, PointFontsFollowTheTargetResolution) {
  CFont screen;
  screen.CreatePointFont(80, "Arial");
  EXPECT_EQ(screen.Desc().height, -10);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&memory, 200, 50);
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.SelectObject(&screen);
  CSize small = memory.GetTextExtent("Liberation");
  CFont large;
  large.CreatePointFont(160, "Arial");
  memory.SelectObject(&large);
  CSize big = memory.GetTextExtent("Liberation");
  EXPECT_NEAR(big.cx, 2 * small.cx, small.cx / 10);
  EXPECT_NEAR(big.cy, 2 * small.cy, 3);
  memory.SelectObject(old);
}

TEST(WindowBacking, GetDcDrawsIntoTheBackingImageAndPaintCallsOnPaint) {
  struct View : CWnd {
    int paints = 0;
    bool partial = false;
    void OnPaint(CDC* pDC) override {
      ++paints;
      EXPECT_TRUE(pDC->RectVisible(CRect(0, 0, 5, 5)));
      if (partial) {
        EXPECT_FALSE(pDC->RectVisible(CRect(50, 50, 60, 60)));
      }
      pDC->FillSolidRect(CRect(0, 0, 5, 5), 0x0000FF);
    }
  } view;
  ASSERT_TRUE(view.Create(nullptr, 100, 80));
  view.UpdateWindow();
  view.paints = 0;
  view.partial = true;
  CDC* dc = view.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(view.LentContextCount(), 1);
  dc->FillSolidRect(CRect(10, 10, 20, 20), 0x00FF00);
  view.ReleaseDC(dc);
  EXPECT_EQ(view.LentContextCount(), 0);
  EXPECT_EQ(view.GetBackingPixel(15, 15), 0x00FF00u);
  CRect r(0, 0, 10, 10);
  view.InvalidateRect(&r, FALSE);
  view.UpdateWindow();
  EXPECT_EQ(view.paints, 1);
  EXPECT_EQ(view.GetBackingPixel(2, 2), 0x0000FFu);
  EXPECT_EQ(view.GetBackingPixel(15, 15), 0x00FF00u);
  CRect client;
  view.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 100, 80));
}

// A context that drew shows only what it drew: the screen repaints that part of the view, and a
// context that drew nothing repaints nothing (an idle pass that only looks).
TEST(WindowBacking, ReleasingAContextRepaintsOnlyWhatItDrew) {
  struct PaintAreas : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints, painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  };
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, 200, 150));
  view.ShowWindow(SW_SHOW);
  QCoreApplication::processEvents();
  PaintAreas areas;
  view.Widget()->installEventFilter(&areas);
  struct Case {
    const char* what;
    std::function<void(CDC*)> draw;
    QRect within;  // empty: no paint at all
  };
  const Case cases[] = {
      {"nothing", [](CDC*) {}, QRect()},
      {"a filled box", [](CDC* dc) { dc->FillSolidRect(CRect(10, 10, 30, 20), 0x00FF00); }, QRect(8, 8, 24, 14)},
      {"a wide line, moved by the origin",
       [](CDC* dc) {
         CPen pen(PS_SOLID, 3, 0);
         CPen* old = dc->SelectObject(&pen);
         dc->SetViewportOrg(100, 50);
         dc->MoveTo(0, 0);
         dc->LineTo(20, 0);
         dc->SelectObject(old);
       },
       QRect(95, 45, 30, 10)},
  };
  for (const Case& c : cases) {
    areas.painted = QRegion();
    areas.paints = 0;
    CDC* dc = view.GetDC();
    ASSERT_NE(dc, nullptr);
    c.draw(dc);
    view.ReleaseDC(dc);
    QCoreApplication::processEvents();
    if (c.within.isEmpty()) {
      EXPECT_EQ(areas.paints, 0) << c.what;
      continue;
    }
    EXPECT_GT(areas.paints, 0) << c.what;
    EXPECT_TRUE(QRegion(c.within).contains(areas.painted.boundingRect())) << c.what;
  }
  view.Widget()->removeEventFilter(&areas);
}

// Two-pixel round-capped lines along an axis cover the same pixels as a stroked line would: the
// column or row before the line and one pixel past each end (the sonagram draws its shades so).
TEST_F(RasterTest, TwoPixelLinesAlongAnAxisCoverTheStrokedBox) {
  struct Case {
    CPoint from, to;
    CRect box;
  };
  for (int style : {PS_SOLID, PS_INSIDEFRAME}) {
    for (const Case& c : std::initializer_list<Case>{{{10, 20}, {10, 12}, {9, 11, 11, 21}},
                                                     {{10, 12}, {10, 20}, {9, 11, 11, 21}},
                                                     {{5, 30}, {15, 30}, {4, 29, 16, 31}},
                                                     {{15, 30}, {5, 30}, {4, 29, 16, 31}},
                                                     {{0, 3}, {0, 0}, {0, 0, 1, 4}}}) {
      dc.PatBlt(0, 0, 40, 40, WHITENESS);
      CPen pen(style, 2, kGray);
      CPen* oldPen = dc.SelectObject(&pen);
      dc.MoveTo(c.from);
      dc.LineTo(c.to);
      dc.SelectObject(oldPen);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(At(x, y), c.box.PtInRect(CPoint(x, y)) ? kGray : kWhite)
              << style << ": " << c.from.x << "," << c.from.y << " at " << x << "," << y;
    }
  }
}

}  // namespace

namespace {

// A page at 300 dpi shown at a tenth of its size, as a print preview does: how many of the
// lines drawn (solid and dotted, across and along) leave a dark pixel where they should.
int LinesSeenInAScaledPreview(bool preview) {
  QImage screen(120, 120, QImage::Format_RGB32);
  screen.fill(Qt::white);
  QPainter painter(&screen);
  painter.scale(0.1, 0.1);
  CDC dc(torvi::ui::MakeDeviceBackEnd(&painter, &screen, DT_RASPRINTER, 300, CSize(1200, 1200), preview));
  int seen = 0;
  for (int style : {PS_SOLID, PS_DOT}) {
    CPen pen(style, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    for (int at = 103; at < 1100; at += 97) {
      dc.MoveTo(50, at);
      dc.LineTo(1150, at);  // across
      dc.MoveTo(at, 50);
      dc.LineTo(at, 1150);  // along
    }
    dc.SelectObject(old);
    dc.BackEnd()->Flush();
    painter.end();
    for (int at = 103; at < 1100; at += 97) {
      const int y = at / 10, x = at / 10;
      bool across = false, along = false;
      for (int d = -1; d <= 1; ++d) {
        across = across || qGray(screen.pixel(30, y + d)) < 160 || qGray(screen.pixel(31, y + d)) < 160 ||
                 qGray(screen.pixel(32, y + d)) < 160 || qGray(screen.pixel(33, y + d)) < 160;
        along = along || qGray(screen.pixel(x + d, 30)) < 160 || qGray(screen.pixel(x + d, 31)) < 160 ||
                qGray(screen.pixel(x + d, 32)) < 160 || qGray(screen.pixel(x + d, 33)) < 160;
      }
      seen += across + along;
    }
    screen.fill(Qt::white);
    painter.begin(&screen);
    painter.scale(0.1, 0.1);
  }
  return seen;
}

}  // namespace

// Frames and grid lines one printer pixel wide stay visible in a scaled-down preview; on paper
// (no preview) a thin line stays one printer pixel.
TEST(PrintPreview, ThinLinesStayVisibleWhenThePageIsShownSmall) {
  const int lines = 2 * 2 * 11;  // two styles, across and along, eleven positions
  EXPECT_EQ(LinesSeenInAScaledPreview(true), lines);
  EXPECT_LT(LinesSeenInAScaledPreview(false), lines) << "the case the preview mends";
}

namespace {

// A zig-zag polyline and a dotted line, drawn on a 200-pixel page (a printer's back end, painting
// on an image at its own size) or on a memory bitmap that keeps the Windows pixels.
QImage LinesDrawn(bool onPage) {
  const CPoint zigzag[] = {{10, 20}, {30, 150}, {31, 150}, {50, 20}, {50, 120}, {90, 60}, {150, 60}, {150, 20}};
  auto draw = [&](CDC& dc) {
    CPen solid(PS_SOLID, 1, RGB(0, 0, 0)), dotted(PS_DOT, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&solid);
    dc.Polyline(zigzag, static_cast<int>(std::size(zigzag)));
    dc.SelectObject(&dotted);
    dc.MoveTo(10, 180);
    dc.LineTo(190, 180);
    dc.MoveTo(170, 10);
    dc.LineTo(190, 170);
    dc.SelectObject(old);
    dc.BackEnd()->Flush();
  };
  QImage page(200, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  if (onPage) {
    QPainter painter(&page);
    CDC dc(torvi::ui::MakeDeviceBackEnd(&painter, &page, DT_RASPRINTER, 300, CSize(200, 200), false));
    draw(dc);
    return page;
  }
  CDC dc;
  CBitmap bitmap;
  if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&dc, 200, 200)) return page;
  CBitmap* old = dc.SelectObject(&bitmap);
  CBrush white(kWhite);
  dc.FillRect(CRect(0, 0, 200, 200), &white);
  draw(dc);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      page.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  dc.SelectObject(old);
  return page;
}

bool Dark(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

// The dark pixels of a that have no dark pixel of b within one pixel.
int DarkWithoutNeighbour(const QImage& a, const QImage& b) {
  int alone = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!Dark(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = Dark(b, x + dx, y + dy);
      alone += near ? 0 : 1;
    }
  return alone;
}

struct PatternedLine {
  int style;
  CPoint from, to;
};

// Straight dotted and dashed lines, whichever way they run and wherever their pattern ends;
// those across above row 100 and left of column 120, those along right of it and below row 100.
const PatternedLine kPatternedLines[] = {
    {PS_DOT, {10, 20}, {100, 20}},    // 90 pixels: whole dots
    {PS_DOT, {10, 30}, {71, 30}},     // 61 pixels: a lone last dot
    {PS_DOT, {71, 40}, {10, 40}},     // leftwards
    {PS_DASH, {10, 60}, {107, 60}},   // 97 pixels: a lone last dash pixel
    {PS_DASH, {100, 80}, {13, 80}},   // leftwards, a dash cut short
    {PS_DOT, {140, 100}, {140, 158}}, // downwards, a dot cut short
    {PS_DOT, {150, 190}, {150, 101}}, // upwards
    {PS_DASH, {160, 190}, {160, 105}},
    {PS_DOT, {170, 120}, {170, 121}}, // a single pixel
};

// The lines and a black square at the origin that finds the context's origin on the page.
void DrawPatternedLines(CDC& dc) {
  CBrush black(kBlack);
  dc.FillRect(CRect(0, 0, 5, 5), &black);
  for (const PatternedLine& line : kPatternedLines) {
    CPen pen(line.style, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(line.from.x, line.from.y);
    dc.LineTo(line.to.x, line.to.y);
    dc.SelectObject(old);
  }
  dc.BackEnd()->Flush();
}

// The pixels of a line's row or column, one character each.
std::string RowOrColumn(const PatternedLine& line, const std::function<bool(int, int)>& dark) {
  std::string pixels;
  for (int i = 0; i < 200; ++i) pixels += (line.from.y == line.to.y ? dark(i, line.from.y) : dark(line.from.x, i)) ? '#' : '.';
  return pixels;
}

}  // namespace

// Printed into a PDF page and rendered back at the page's resolution, a straight dotted or
// dashed line lights the pixels Windows lights.
TEST(PrintedLines, AStraightPatternedLineInAPdfLightsTheWindowsPixels) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed here";
  CDC memory;
  CBitmap bitmap;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr) && bitmap.CreateCompatibleBitmap(&memory, 200, 200));
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  CBrush white(kWhite);
  memory.FillRect(CRect(0, 0, 200, 200), &white);
  DrawPatternedLines(memory);

  // At the page's own resolution its pixels fall on the context's, beyond the margins.
  constexpr int kDpi = 254;
  const std::string dir = torvi::test::Home();
  PrinterJob job;
  ASSERT_TRUE(job.StartPdf(dir + "/lines.pdf", kDpi));
  DrawPatternedLines(*job.GetDC());
  ASSERT_TRUE(job.End());
  ASSERT_EQ(std::system(("pdftoppm -r 254 -aa no -aaVector no -f 1 -l 1 '" + dir + "/lines.pdf' '" + dir + "/lines'").c_str()), 0);
  torvi::test::PpmImage page;
  ASSERT_TRUE(torvi::test::ReadPpm(dir + "/lines-1.ppm", page));
  int left = -1, top = -1;
  for (int y = 0; y < page.height / 4 && top < 0; ++y)
    for (int x = 0; x < page.width / 4 && top < 0; ++x)
      if (page.Pixel(x, y)[0] < 128) left = x, top = y;
  ASSERT_GE(top, 1) << "the square at the origin";
  ASSERT_GE(page.width, left + 201);
  ASSERT_GE(page.height, top + 201);
  // The page's rasteriser may put a one-pixel line a pixel aside of a filled square.
  for (const PatternedLine& line : kPatternedLines) {
    const std::string windows = RowOrColumn(line, [&](int x, int y) { return memory.GetPixel(x, y) == kBlack; });
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        found = found || RowOrColumn(line, [&](int x, int y) { return page.Pixel(left + dx + x, top + dy + y)[0] < 128; }) == windows;
    EXPECT_TRUE(found) << "style " << line.style << " from " << line.from.x << "," << line.from.y << " to " << line.to.x
                       << "," << line.to.y << ": Windows " << windows << ", printed "
                       << RowOrColumn(line, [&](int x, int y) { return page.Pixel(left + x, top + y)[0] < 128; });
  }
  memory.SelectObject(oldBitmap);
}

// On a page a polyline is drawn as one path and a dotted line as one set of dashes: they still
// lie where the Windows pixels of their segments lie (within a pixel, the last point left out)
// and the dots keep their gaps.
TEST(PrintedLines, APolylineAndADottedLineOnAPageLieWhereTheirPixelsLie) {
  const QImage page = LinesDrawn(true), pixels = LinesDrawn(false);
  int inked = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) inked += Dark(pixels, x, y) ? 1 : 0;
  ASSERT_GT(inked, 600);
  EXPECT_EQ(DarkWithoutNeighbour(page, pixels), 0);
  EXPECT_EQ(DarkWithoutNeighbour(pixels, page), 0);
  EXPECT_FALSE(Dark(page, 150, 19)) << "the last point is left out";
  int gaps = 0;
  for (int x = 11; x < 189; ++x) gaps += Dark(page, x, 180) != Dark(page, x - 1, 180) ? 1 : 0;
  EXPECT_GE(gaps, 50) << "a dotted line of 180 pixels has 30 dots";
}
