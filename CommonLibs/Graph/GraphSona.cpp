#include "GraphSona.h"

#include <array>
#include <cstdio>
#include <memory>

#include "DebugAssert.h"
#include "DspSona.h"

using torvi::graph::kUnsetHigh;
using torvi::graph::kUnsetLow;

GraphSona::GraphSona(cSonaCompute* data, float zoom, int grey) : sonaStart_(kUnsetLow), sonaEnd_(kUnsetHigh) {
  torvi::graph::SonaColours(grey_, shades_, colours_);
  float t0, t1;
  if (GetSharedTimeWindow(t0, t1)) SetTimeWindow(t0, t1);
  SetSonaData(data, zoom, grey);
}

GraphSona::~GraphSona() {
  data_ = nullptr;
  layer_.Drop();
}

void GraphSona::SetSonaData(cSonaCompute* data, float zoom, int grey) {
  data_ = data;
  if (data != nullptr) {
    if (zoom > 0) zoom_ = zoom;
    if (grey >= 0) grey_ = grey;
    SetVerticalScale("Hz", 0, static_cast<float>(data->GetRate()) / 2 / zoom_);
    MakeThresholds();
    torvi::graph::SonaColours(grey_, shades_, colours_);
  }
  Invalidate(1);
  Repaint(FALSE);
}

void GraphSona::MakeThresholds() {
  ASSERT(data_ != nullptr);
  if (data_ == nullptr) return;
  thresholds_ = torvi::graph::SonaThresholds(data_->GetMean(), data_->GetStdDev(), shades_);
}

void GraphSona::SetColours(int grey, int shadeCount) {
  thresholds_.clear();
  grey_ = grey;
  shades_ = torvi::graph::ClampSonaShades(shadeCount);
  if (data_ != nullptr) MakeThresholds();
  torvi::graph::SonaColours(grey_, shades_, colours_);
  Invalidate(1);
}

void GraphSona::SetZoom(float zoom) {
  ASSERT(zoom > 0);
  if (zoom > 0) zoom_ = zoom;
  Invalidate(1);
}

COLORREF GraphSona::GetLevelColour(int level) const {
  if (level < 0 || level >= torvi::graph::kSonaTableSize) return RGB(255, 255, 255);
  return colours_[level];
}

void GraphSona::SetTimeWindow(float t0, float t1) {
  // The image was made for another window.
  data_ = nullptr;
  Invalidate(1);
  GraphTemporal::SetTimeWindow(t0, t1);
  // Sorted, and the window actually shown (a window outside the time range is refused).
  GetTimeWindow(sonaStart_, sonaEnd_);
}

void GraphSona::AssertValid() const {
  GraphTemporal::AssertValid();
  ASSERT(sonaStart_ > kUnsetLow && sonaEnd_ < kUnsetHigh);
}

void GraphSona::Dump(std::string& out) const {
  GraphTemporal::Dump(out);
  char line[120];
  std::snprintf(line, sizeof line, "GSona { %s, %d shades, zoom %g }\n", grey_ != 0 ? "grey" : "colour", shades_,
                static_cast<double>(zoom_));
  out += line;
}

// Image ----------------------------------------------------------------------------------------

std::vector<unsigned char> GraphSona::GetLevelImage() const {
  if (data_ == nullptr) return {};
  const torvi::graph::SonaPlot plot{plotCopy_.Width(), plotCopy_.Height(), zoom_};
  return torvi::graph::SonaLevelImage(*data_, plot, thresholds_, plot.width > torvi::graph::kSonaStripAbove);
}

void GraphSona::DrawImage(CDC* pDC) {
  if (data_ == nullptr || thresholds_.empty()) return;
  const CRect plot = plotCopy_;
  if (plot.Width() <= 0 || plot.Height() <= 0) return;
  if (pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY) {
    DrawColumns(pDC, plot);
    return;
  }
  // A printer or picture gets one image of the plot at its own resolution: drawn there run by
  // run, a sonagram becomes hundreds of thousands of vector strokes, slow to write and to show.
  CDC image;
  CBitmap bitmap;
  if (!image.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&image, plot.Width(), plot.Height())) {
    // Without the memory for the image the runs are drawn as they are.
    DrawColumns(pDC, plot);
    return;
  }
  CBitmap* old = image.SelectObject(&bitmap);
  image.PatBlt(0, 0, plot.Width(), plot.Height(), WHITENESS);
  DrawColumns(&image, CRect(0, 0, plot.Width(), plot.Height()));
  pDC->BitBlt(plot.left, plot.top, plot.Width(), plot.Height(), &image, 0, 0, SRCCOPY);
  image.SelectObject(old);
}

void GraphSona::DrawColumns(CDC* pDC, const CRect& plot) {
  const int W = plot.Width(), H = plot.Height();
  const int bottom = plot.top + H - 1;
  // One pen per level for this rendering; palettes change nothing on true colour, so these
  // are the wide pens of the level colours.
  std::array<std::unique_ptr<CPen>, torvi::graph::kSonaTableSize> pens;
  for (int level = 1; level <= shades_; ++level)
    pens[static_cast<size_t>(level)] = std::make_unique<CPen>(PS_INSIDEFRAME, 2, colours_[level]);
  CPen* oldPen = pDC->GetCurrentPen();
  // Runs of consecutive pixels of each level in the column: first row and count.
  std::array<std::vector<std::pair<int, int>>, torvi::graph::kSonaTableSize> runs;
  const torvi::graph::SonaPlot size{W, H, zoom_};
  torvi::graph::ForEachSonaColumn(
      *data_, size, thresholds_, W > torvi::graph::kSonaStripAbove, [&](int x, const unsigned char* levels) {
        for (auto& r : runs) r.clear();
        for (int r = 0; r < H;) {
          const int level = levels[r], first = r;
          while (r < H && levels[r] == level) ++r;
          if (level != 0) runs[static_cast<size_t>(level)].push_back({first, r - first});
        }
        const int px = plot.left + x;
        for (int level = 1; level <= shades_; ++level) {
          if (runs[static_cast<size_t>(level)].empty()) continue;
          pDC->SelectObject(pens[static_cast<size_t>(level)].get());
          for (const auto& [first, count] : runs[static_cast<size_t>(level)]) {
            const int after = first + count;
            pDC->MoveTo(px, bottom - first);
            // A run that reaches the top row ends on it.
            pDC->LineTo(px, bottom - (after >= H ? H - 1 : after));
          }
        }
      });
  pDC->SelectObject(oldPen);
}

// Drawing --------------------------------------------------------------------------------------

void GraphSona::Draw(CDC* pDC) {
  if (pDC == nullptr) return;
  switch (layer_.Mode()) {
    case 2:
      DrawImage(pDC);
      break;
    case 1:
      if (GetType() == 24) Graph::Draw(pDC);
      layer_.CopyTo(pDC, plotCopy_);
      GraphTemporal::Draw(pDC);
      break;
    default:
      if (GetType() == 24) Graph::Draw(pDC);
      DrawImage(pDC);
      GraphTemporal::Draw(pDC);
      break;
  }
}

void GraphSona::Paint(CDC* pDC) {
  if (plotCopy_.IsRectEmpty()) {
    Graph2D::Paint(pDC);
    return;
  }
  layer_.Paint(this, plotCopy_, [this](CDC* dc) { GraphSona::Draw(dc); }, [&] { Graph2D::Paint(pDC); });
}

void GraphSona::SetRect(const CRect& rect) {
  GraphTemporal::SetRect(rect);
  plotCopy_ = *GetPlotRect();
  layer_.Fit(plotCopy_);
}
