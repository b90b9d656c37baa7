/*
 * Turns the computed frames of a sonagram into shade levels, one pixel column after another.
 * MakeWalk checks the sonagram and plot and derives the scale, FrameColumn spreads a frame's bins
 * over the plot height, and Levels cuts the values by the thresholds. ForEachSonaColumn ties these
 * together and hands each column to a callback, which SonaLevelImage uses to fill an image.
 * SonaThresholds and SonaColours clamp the shade count the same way, so levels and colours agree
 * when both get the same count.
 */
#include "SonaImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "DspSona.h"
#include "DspTrnsform.h"
#include "Trace.h"

namespace torvi::graph {

namespace {

// Turns a failed allocation into false, so that the caller can trace it and give up without an
// exception.
template <typename T>
bool TryAssign(std::vector<T>& v, std::size_t count) {
  try {
    v.assign(count, T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The first `bins` values of a frame spread over `height` pixels, bottom first.
void FrameColumn(const float* frame, int bins, int height, float* column) {
  if (bins >= 2 && height >= 2) {
    ResampleFloatArray(frame, bins, column, height);
  } else if (height >= 2) {
    // A single bin has nothing to interpolate with, so its value fills the whole column.
    std::fill(column, column + height, frame[0]);
  } else {
    column[0] = frame[0];
  }
}

// Rounds to the nearest column: frame 3 at 2.5 pixels per frame lands on column 8.
int Column(long long frame, double pixelsPerFrame) {
  return static_cast<int>(std::floor(static_cast<double>(frame) * pixelsPerFrame + 0.5));
}

// What the walk needs of a sonagram and a plot, checked once.
struct Walk {
  int W = 0, H = 0, bins = 0, frames = 0;
  double w = 0;  // pixels per frame
};

bool MakeWalk(const cSonaCompute& sona, const SonaPlot& plot, Walk& walk) {
  if (plot.width <= 0 || plot.height <= 0 || sona.IsNotValid() || sona.GetSpanLength() <= 0) return false;
  walk.W = plot.width;
  walk.H = plot.height;
  walk.bins = SonaShownBins(sona.GetBinCount(), plot.zoom);
  // Only the frames computed so far: a stopped computation shows what it has.
  walk.frames = std::min(sona.GetFrameCount(), sona.GetCurrentFrame());
  // A plot 500 wide with a step of 10 over a span of 1000 gives 5 pixels per frame.
  walk.w = static_cast<double>(walk.W) * sona.GetStep() / sona.GetSpanLength();
  // Frames are walked in pairs, each one reaching up to the next, so a single frame gives no
  // columns.
  return walk.bins >= 1 && walk.frames >= 2;
}

void Levels(const float* values, int height, const float* thresholds, unsigned char* levels) {
  for (int r = 0; r < height; ++r) levels[r] = static_cast<unsigned char>(SonaLevel(values[r], thresholds));
}

// Value of column b + j between the columns of two frames e - b apart.
inline float Between(float vb, float ve, int j, int span) {
  return vb + static_cast<float>(j) * (ve - vb) / static_cast<float>(span);
}

}  // namespace

int ClampSonaShades(int shades) { return std::clamp(shades, kSonaMinShades, kSonaMaxShades); }

std::vector<float> SonaThresholds(float mean, float stdDev, int shades) {
  const int n = ClampSonaShades(shades);
  const float c = (mean + 0.75f * stdDev) * 1.33f;
  // The clamp to at least 2 shades keeps n - 1 from being zero.
  const float d = (1.75f * stdDev / static_cast<float>(n - 1)) * 1.33f;
  std::vector<float> t(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    // The thresholds lie evenly around c, which belongs to level n / 2. With mean 4, deviation 2
    // and 8 shades, c = 7.315 and d = 0.665, so level 0 ends at 4.655 and level 4 at 7.315.
    const float v = static_cast<float>(i - n / 2) * d + c;
    t[static_cast<std::size_t>(i)] = v < 0 ? 0.0f : v;
  }
  t[static_cast<std::size_t>(n)] = FLT_MAX;
  return t;
}

void SonaColours(int grey, int shades, COLORREF table[kSonaTableSize]) {
  const int n = ClampSonaShades(shades);
  std::fill(table, table + kSonaTableSize, RGB(255, 255, 255));
  if (grey != 0) {
    // Dividing by n + 1 keeps the darkest shade above 0: with 9 shades the step is 20, so level 1
    // is 185 and level 9 is 25.
    const float g = 200.0f / static_cast<float>(n + 1);
    for (int i = 1; i <= n; ++i) {
      const int v = 205 - static_cast<int>(static_cast<float>(i) * g);
      table[i] = RGB(v, v, v);
    }
    return;
  }
  static const COLORREF kFromTop[] = {RGB(255, 0, 0),     RGB(255, 128, 0),   RGB(255, 96, 0),
                                      RGB(255, 255, 0),   RGB(128, 128, 0),   RGB(192, 192, 192),
                                      RGB(160, 160, 160), RGB(128, 128, 128), RGB(255, 255, 255)};
  const int count = static_cast<int>(sizeof kFromTop / sizeof kFromTop[0]);
  // Colours are dealt from the top level down. With 4 shades only the first four are used; with
  // 10, level 2 gets the last one and level 1 keeps the white fill. The test n - k >= 1 leaves
  // level 0 alone.
  for (int k = 0; k < count && n - k >= 1; ++k) table[n - k] = kFromTop[k];
}

int SonaShownBins(int binCount, float zoom) {
  // 256 bins at zoom 4 show 64. A zoom above the bin count gives 0, which MakeWalk rejects.
  if (zoom > 1) return static_cast<int>(static_cast<float>(binCount) / zoom);
  return binCount;
}

// Both ways hand out columns from left to right through one reused level buffer, so the callback
// must copy what it wants to keep. Having nothing to draw answers true, since false is kept for
// failed allocations.
bool ForEachSonaColumn(const cSonaCompute& sona, const SonaPlot& plot, const std::vector<float>& thresholds,
                       bool strip, const std::function<void(int x, const unsigned char* levels)>& column) {
  Walk k;
  if (thresholds.empty() || !MakeWalk(sona, plot, k)) return true;
  const int H = k.H, W = k.W;
  const float* t = thresholds.data();
  std::vector<unsigned char> levels;
  if (!TryAssign(levels, static_cast<std::size_t>(H))) {
    torvi::TraceText("GSona::ComputePixels, N.E.M for sona");
    return false;
  }

  if (strip) {
    // The two frames' columns; the ones between are made as they are levelled.
    std::vector<float> values;
    // Three columns suffice here: at 1200 x 300 pixels that is 900 values, against 360,300 for the
    // whole image.
    if (!TryAssign(values, 3 * static_cast<std::size_t>(H))) {
      torvi::TraceText("GSona::ComputePixels, really N.E.M for sona");
      return false;
    }
    float* vb = values.data();
    float* ve = vb + H;
    float* between = ve + H;
    for (int i = 0; i + 1 < k.frames; ++i) {
      const int b = Column(i, k.w), e = Column(i + 1, k.w);
      if (b >= W) break;
      // Of several frames that round to the same column, only the last reaches past it and is
      // drawn.
      if (e == b) continue;
      FrameColumn(sona.GetFrame(i), k.bins, H, vb);
      Levels(vb, H, t, levels.data());
      column(b, levels.data());
      if (e == b + 1) continue;
      FrameColumn(sona.GetFrame(i + 1), k.bins, H, ve);
      for (int x = b + 1; x < e && x < W; ++x) {
        for (int r = 0; r < H; ++r) between[r] = Between(vb[r], ve[r], x - b, e - b);
        Levels(between, H, t, levels.data());
        column(x, levels.data());
      }
    }
    return true;
  }

  // The whole image's values, a column per pixel and a scratch column past the right edge.
  std::vector<float> image;
  std::vector<char> drawn;
  if (!TryAssign(image, (static_cast<std::size_t>(W) + 1) * H) || !TryAssign(drawn, static_cast<std::size_t>(W))) {
    torvi::TraceText("GSona::ComputePixels, N.E.M for sona");
    return false;
  }
  // Columns past the right edge share the scratch column W, so a frame beyond the plot can still
  // serve as the end of the interpolation.
  auto col = [&](int x) { return image.data() + static_cast<std::size_t>(std::min(x, W)) * H; };
  for (int i = 0; i + 1 < k.frames; ++i) {
    const int b = Column(i, k.w), e = Column(i + 1, k.w);
    if (b >= W) break;
    if (e == b) continue;
    float* vb = col(b);
    FrameColumn(sona.GetFrame(i), k.bins, H, vb);
    drawn[static_cast<std::size_t>(b)] = 1;
    if (e == b + 1) continue;
    // The next frame's column is filled but not marked as drawn: it is marked only when a frame
    // starting there is walked. This leaves the last frame's own column out, as the strip way
    // does.
    float* ve = col(e);
    FrameColumn(sona.GetFrame(i + 1), k.bins, H, ve);
    for (int x = b + 1; x < e && x < W; ++x) {
      float* v = col(x);
      for (int r = 0; r < H; ++r) v[r] = Between(vb[r], ve[r], x - b, e - b);
      drawn[static_cast<std::size_t>(x)] = 1;
    }
  }
  for (int x = 0; x < W; ++x) {
    if (!drawn[static_cast<std::size_t>(x)]) continue;
    Levels(col(x), H, t, levels.data());
    column(x, levels.data());
  }
  return true;
}

std::vector<unsigned char> SonaLevelImage(const cSonaCompute& sona, const SonaPlot& plot,
                                          const std::vector<float>& thresholds, bool strip) {
  std::vector<unsigned char> image;
  Walk k;
  if (thresholds.empty() || !MakeWalk(sona, plot, k)) return image;
  if (!TryAssign(image, static_cast<std::size_t>(k.W) * k.H)) return {};
  const bool made = ForEachSonaColumn(sona, plot, thresholds, strip, [&](int x, const unsigned char* levels) {
    std::copy(levels, levels + k.H, image.begin() + static_cast<std::ptrdiff_t>(x) * k.H);
  });
  // A failed walk may have filled some columns; an empty image tells the caller that there is
  // none.
  if (!made) image.clear();
  return image;
}

}  // namespace torvi::graph
