// The sonagram printed: one image of the plot at the page's resolution holding the picture a
// raster target of the same resolution gets (the image read back with pdfimages), which the page
// shows where the plot is (rendered back with pdftoppm), wide plots in strips.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>
#include <string>

#include "CommandOutput.h"
#include "GraphSona.h"
#include "PpmImage.h"
#include "PrinterJob.h"
#include "SonaFixtures.h"
#include "TestHome.h"

namespace {

struct Pixmap : torvi::test::PpmImage {
  COLORREF At(int x, int y) const {
    const unsigned char* p = Pixel(x, y);
    return RGB(p[0], p[1], p[2]);
  }
};

TEST(SonaPrint, APdfPageShowsTheRasterTargetsPicture) {
  torvi::test::VoiceSettings v = torvi::test::MaleVoice(torvi::test::Vowel::A);
  v.sampleRate = 16000;
  v.contour = torvi::test::F0Contour::Glide;
  v.f0Hz = 100;
  v.f0EndHz = 180;
  v.silenceBeforeMs = 100;
  v.silenceAfterMs = 100;
  v.voicedMs = 800;
  const auto voice = torvi::test::MakeSyntheticVoice(v);
  auto sona = torvi::test::ComputeSona(voice.speech, v.sampleRate, 0, 1000);

  const std::string dir = torvi::test::Home();
  const std::string pdf = dir + "/sona.pdf";
  // 10 mm margins are 100 pixels at 254 dpi, so the page's pixels fall on the raster's.
  constexpr int kDpi = 254, kMargin = 100;
  PrinterJob job;
  ASSERT_TRUE(job.StartPdf(pdf, kDpi));
  // The bitmap outlives the context that paints into it.
  CBitmap bitmap;
  CDC raster;
  ASSERT_TRUE(raster.CreateCompatibleDC(job.GetDC()));
  const CRect area(0, 0, 1500, 600);
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&raster, area.Width(), area.Height()));
  CBitmap* old = raster.SelectObject(&bitmap);
  raster.PatBlt(0, 0, area.Width(), area.Height(), WHITENESS);

  GraphSona g(nullptr, 0, -1);
  g.SetActive(TRUE);
  g.SetTimeRange(0, 1000);
  g.SetTimeWindow(0, 1000);
  g.AttachDC(&raster);
  g.SetRect(area);
  g.SetSonaData(sona.get(), 2, 0);
  const CRect plot = *g.GetPlotRect();
  ASSERT_GT(plot.Width(), torvi::graph::kSonaStripAbove);
  g.Draw(&raster);
  g.AttachDC(job.GetDC());
  g.SetRect(area);
  ASSERT_EQ(*g.GetPlotRect(), plot);
  g.Draw(job.GetDC());
  ASSERT_TRUE(job.End());

  // The page holds one image, the plot's, pixel for pixel the raster target's picture under its
  // grid and frame (which are drawn over it as lines).
  const std::string list = torvi::test::CommandOutput("pdfimages -list -f 1 -l 1 '" + pdf + "'");
  std::istringstream lines(list);
  std::string line;
  std::vector<std::string> images;
  while (std::getline(lines, line))
    if (line.find(" image ") != std::string::npos) images.push_back(line);
  ASSERT_EQ(images.size(), 1u) << list;
  std::istringstream fields(images[0]);
  int pageNumber = 0, number = 0, width = 0, height = 0;
  std::string type;
  fields >> pageNumber >> number >> type >> width >> height;
  EXPECT_EQ(width, plot.Width());
  EXPECT_EQ(height, plot.Height());
  const std::string prefix = dir + "/sona";
  ASSERT_EQ(std::system(("pdfimages -f 1 -l 1 '" + pdf + "' '" + prefix + "'").c_str()), 0);
  Pixmap image;
  ASSERT_TRUE(torvi::test::ReadPpm(prefix + "-000.ppm", image));
  long same = 0, compared = 0;
  for (int y = 0; y < image.height && y < plot.Height(); ++y)
    for (int x = 0; x < image.width && x < plot.Width(); ++x) {
      const COLORREF r = raster.GetPixel(plot.left + x, plot.top + y);
      if (r == RGB(0, 0, 0)) continue;  // a grid or frame line
      ++compared;
      if (image.At(x, y) == r) ++same;
    }
  EXPECT_GT(compared, plot.Width() * plot.Height() * 9L / 10);
  EXPECT_GE(same, compared * 999 / 1000);

  ASSERT_EQ(std::system(("pdftoppm -r 254 -aa no -aaVector no -f 1 -l 1 '" + pdf + "' '" + prefix + "'").c_str()), 0);
  Pixmap page;
  ASSERT_TRUE(torvi::test::ReadPpm(prefix + "-1.ppm", page));
  ASSERT_GE(page.width, kMargin + area.right);
  // The page's rasteriser places the image on its own pixel grid, a fraction of a pixel from the
  // plot's, and blends neighbouring pixels: a page pixel is compared with the raster's around
  // the same place, in colour within that blend (an edge pixel between two far shades blends
  // beyond it: some in a hundred).
  const auto close = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 48 && std::abs(GetGValue(a) - GetGValue(b)) <= 48 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 48;
  };
  long near = 0, total = 0, rasterColoured = 0, pageColoured = 0;
  for (int y = plot.top + 2; y < plot.bottom - 2; ++y)
    for (int x = plot.left + 2; x < plot.right - 2; ++x) {
      const COLORREF p = page.At(x + kMargin, y + kMargin);
      ++total;
      if (raster.GetPixel(x, y) != RGB(255, 255, 255)) ++rasterColoured;
      if (p != RGB(255, 255, 255)) ++pageColoured;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx) found = close(raster.GetPixel(x + dx, y + dy), p);
      if (found) ++near;
    }
  raster.SelectObject(old);
  EXPECT_GT(rasterColoured, total / 10);  // a picture, not a white plot
  EXPECT_GE(near, total * 97 / 100);
  EXPECT_NEAR(pageColoured, rasterColoured, total / 50);
}

}  // namespace
