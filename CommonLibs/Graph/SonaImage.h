// The sonagram as an image of shade levels: the thresholds that cut the sonagram's values into
// levels, the colour of each level, and the level of every pixel of a plot, computed column by
// column from the frames (a frame narrower than a pixel column is skipped, a wider one spreads
// over its columns with linear interpolation towards the next frame). Plain functions over the
// sonagram and the plot size, so that an image can be checked level by level without drawing.
#pragma once

#include <cfloat>
#include <functional>
#include <vector>

#include "WinGdi.h"

class cSonaCompute;

namespace torvi::graph {

// The tables hold levels 0 .. 63; level 0 is the background and is never drawn.
constexpr int kSonaTableSize = 64;
constexpr int kSonaMinShades = 2;
constexpr int kSonaMaxShades = kSonaTableSize - 1;
// Plots wider than this compute their levels one frame's columns at a time.
constexpr int kSonaStripAbove = 1000;

// A shade count kept where the tables and the threshold step can hold it.
int ClampSonaShades(int shades);

// Thresholds of levels 0 .. shades - 1 from the sonagram's mean and deviation, negative ones
// raised to 0, and a last one of FLT_MAX: shades + 1 values.
std::vector<float> SonaThresholds(float mean, float stdDev, int shades);

// The level of a value: the first i with value <= thresholds[i]; the last threshold, FLT_MAX,
// also ends the search for an infinite value.
inline int SonaLevel(float value, const float* thresholds) {
  int i = 0;
  while (value > thresholds[i] && thresholds[i] < FLT_MAX) ++i;
  return i;
}

// Colours of levels 0 .. 63: grey shades from light to almost black, or the colour scale from
// grey through yellow to red at the top level; level 0 and unused levels white.
void SonaColours(int grey, int shades, COLORREF table[kSonaTableSize]);

// How the image is cut: by frames into columns, by bins into rows.
struct SonaPlot {
  int width = 0;
  int height = 0;
  float zoom = 1.0f;  // the image shows the lowest bin count / zoom bins
};

// The bins an image shows at that zoom.
int SonaShownBins(int binCount, float zoom);

// Walks the columns that the frames give a plot and hands each one's levels to `column`
// (x from 0, levels[0] the bottom row at 0 Hz, levels[height - 1] the top row). Columns that no
// frame reaches are not handed. `strip` computes one frame's columns at a time instead of the
// whole image's values at once; the levels are the same. Answers false, with a trace, when a
// buffer could not be had; nothing is handed for an empty plot, span or sonagram.
bool ForEachSonaColumn(const cSonaCompute& sona, const SonaPlot& plot, const std::vector<float>& thresholds,
                       bool strip, const std::function<void(int x, const unsigned char* levels)>& column);

// The level of every pixel, column after column (width x height values, row 0 at the bottom);
// 0 where no column is drawn. Empty when the plot or the sonagram gives no image.
std::vector<unsigned char> SonaLevelImage(const cSonaCompute& sona, const SonaPlot& plot,
                                          const std::vector<float>& thresholds, bool strip);

}  // namespace torvi::graph
