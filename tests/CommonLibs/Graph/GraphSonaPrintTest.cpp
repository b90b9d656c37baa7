// The sonagram printed: drawn straight into a PDF page it gives the picture a raster target of
// the same resolution gets (the page rendered back with pdftoppm), wide plots in strips.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "GraphSona.h"
#include "PrinterJob.h"
#include "SonaFixtures.h"
#include "TestHome.h"

namespace {

struct Pixmap {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  COLORREF At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
  }
};

// A binary PPM (P6, maximum 255) as pdftoppm writes it.
bool ReadPpm(const std::string& path, Pixmap& p) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> p.width >> p.height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255 || p.width <= 0 || p.height <= 0) return false;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  return static_cast<bool>(in);
}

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

  const std::string prefix = dir + "/sona";
  ASSERT_EQ(std::system(("pdftoppm -r 254 -aa no -aaVector no -f 1 -l 1 '" + pdf + "' '" + prefix + "'").c_str()), 0);
  Pixmap page;
  ASSERT_TRUE(ReadPpm(prefix + "-1.ppm", page));
  ASSERT_GE(page.width, kMargin + area.right);
  // The rasteriser of the page places a wide line's pixels by its own half-pixel rule, so a
  // page pixel is compared with the raster's around the same place, and the shades' areas
  // with each other.
  long near = 0, total = 0, coloured = 0;
  std::map<COLORREF, long> rasterArea, pageArea;
  for (int y = plot.top + 2; y < plot.bottom - 2; ++y)
    for (int x = plot.left + 2; x < plot.right - 2; ++x) {
      const COLORREF p = page.At(x + kMargin, y + kMargin);
      const COLORREF r = raster.GetPixel(x, y);
      ++total;
      ++rasterArea[r];
      ++pageArea[p];
      if (r != RGB(255, 255, 255)) ++coloured;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = raster.GetPixel(x + dx, y + dy) == p;
      if (found) ++near;
    }
  raster.SelectObject(old);
  EXPECT_GT(coloured, total / 10);  // a picture, not a white plot
  EXPECT_GE(near, total * 99 / 100);
  for (int level = 0; level <= g.GetShadeCount(); ++level) {
    const COLORREF c = g.GetLevelColour(level);
    EXPECT_NEAR(pageArea[c], rasterArea[c], total / 100 + rasterArea[c] / 20) << level;
  }
}

}  // namespace
