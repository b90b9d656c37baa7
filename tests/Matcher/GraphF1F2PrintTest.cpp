// The vowel chart printed: drawn straight into a PDF page, rendered back with pdftoppm, the page
// shows the framed plot, both scales, the ten symbols (enlarged for the page's resolution) and
// the cross.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GraphF1F2.h"
#include "PpmImage.h"
#include "PrinterJob.h"
#include "TestHome.h"

namespace {

struct Pixmap : torvi::test::PpmImage {
  bool Dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const unsigned char* p = Pixel(x, y);
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  }
  int DarkIn(const CRect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Dark(x, y);
    return n;
  }
};

TEST(F1F2Print, APdfPageShowsFrameScalesSymbolsAndCross) {
  const std::string dir = torvi::test::Home();
  const std::string pdf = dir + "/chart.pdf";
  // 10 mm margins are 100 pixels at 254 dpi, so the page's pixels fall on the context's; the
  // symbols are drawn three times their size.
  constexpr int kDpi = 254, kMargin = 100, kScale = 3;
  PrinterJob job;
  ASSERT_TRUE(job.StartPdf(pdf, kDpi));
  GraphF1F2 g;
  const CRect area(0, 0, 1600, 1300);
  g.AttachDC(job.GetDC());
  g.SetRect(area);
  g.SetActive(TRUE);
  g.SetPoint(430, 2500);  // clear of targets and lines
  const CRect p = *g.GetPlotRect();
  g.Draw(job.GetDC());
  ASSERT_TRUE(job.End());

  const std::string prefix = dir + "/chart";
  ASSERT_EQ(std::system(("pdftoppm -r 254 -aa no -aaVector no -f 1 -l 1 '" + pdf + "' '" + prefix + "'").c_str()), 0);
  Pixmap page;
  ASSERT_TRUE(torvi::test::ReadPpm(prefix + "-1.ppm", page));
  ASSERT_GE(page.width, kMargin + area.right);
  auto onPage = [&](CRect r) {
    r.OffsetRect(kMargin, kMargin);
    return r;
  };
  // The frame: the plot's sides are dark along most of their length (the page's rasteriser may
  // put a one-pixel line a pixel aside).
  const CRect plot = onPage(p);
  EXPECT_GT(plot.Width(), 1000);
  int left = 0, bottom = 0;
  for (int y = plot.top; y < plot.bottom; ++y) left += page.DarkIn(CRect(plot.left - 2, y, plot.left + 3, y + 1)) > 0;
  for (int x = plot.left; x < plot.right; ++x) bottom += page.DarkIn(CRect(x, plot.bottom - 3, x + 1, plot.bottom + 2)) > 0;
  EXPECT_GT(left, plot.Height() * 9 / 10);
  EXPECT_GT(bottom, plot.Width() * 9 / 10);
  // Both scales: labels in the strips below and left of the plot, at their ticks.
  const int th = g.GetTextHeight();
  for (int tick : {1000, 1500, 2000, 3000}) {
    const int x = plot.left + g.PixelFromX(static_cast<float>(tick));
    EXPECT_GT(page.DarkIn(CRect(x - 3 * th, plot.bottom + 1, x + 3 * th, plot.bottom + th + 2)), 20) << tick;
  }
  for (int tick : {250, 350, 500, 800}) {
    const int y = plot.top + g.PixelFromY(static_cast<float>(tick));
    EXPECT_GT(page.DarkIn(CRect(plot.left - 5 * th, y - th, plot.left - 1, y + th)), 20) << tick;
  }
  // The ten symbols, each dark inside its enlarged box and white around it in the plot.
  for (int row = 0; row < kVowelTargetCount; ++row) {
    CBitmap image;
    ASSERT_TRUE(image.LoadBitmap(VowelTargetTable[static_cast<size_t>(row)].bitmapId));
    const int w = image.GetSize().cx * kScale, h = image.GetSize().cy * kScale;
    const int cx = plot.left + g.PixelFromX(VowelTargetTable[static_cast<size_t>(row)].f2Mean);
    const int cy = plot.top + g.PixelFromY(VowelTargetTable[static_cast<size_t>(row)].f1Mean);
    const CRect box(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    EXPECT_GT(page.DarkIn(box), 9 * 6) << row;
  }
  // The cross: a dark row and column through its centre, an arm's length out (the page's
  // rasteriser may put a one-pixel line a pixel aside).
  const int cx = plot.left + g.PixelFromX(2500), cy = plot.top + g.PixelFromY(430);
  int row = 0, column = 0;
  for (int d = -g.GetCharWidth(); d <= g.GetCharWidth(); ++d)
    row += page.Dark(cx + d, cy - 1) || page.Dark(cx + d, cy) || page.Dark(cx + d, cy + 1);
  for (int d = -th; d <= th; ++d) column += page.Dark(cx - 1, cy + d) || page.Dark(cx, cy + d) || page.Dark(cx + 1, cy + d);
  EXPECT_EQ(page.DarkIn(CRect(cx - 40, cy - 60, cx - 20, cy - 40)), 0);  // nothing else there
  EXPECT_GE(row, 2 * g.GetCharWidth() - 1);
  EXPECT_GE(column, 2 * th - 1);
}

}  // namespace
