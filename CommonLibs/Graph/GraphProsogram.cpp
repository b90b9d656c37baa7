/*
 * Sets a curve graph up with frequency in Hz across and intensity in dB upwards, and formats the
 * readout of a picked point.
 */
#include "GraphProsogram.h"

#include <cstdio>

namespace {

constexpr int kProsogramCurve = 1;
constexpr int kMarks = 3;

}  // namespace

GraphProsogram::GraphProsogram() {
  SetFrequencyScale(0, 100);
  SetIntensityScale(30, 100);
}

GraphProsogram::~GraphProsogram() = default;

void GraphProsogram::SetFrequencyScale(float x0, float x1) { Graph2D::SetHorizontalScale("Hz", x0, x1); }

void GraphProsogram::SetIntensityScale(float y0, float y1) { Graph2D::SetVerticalScale("dB", y0, y1); }

void GraphProsogram::SetProsogramCurve(const DataCurve* points) {
  // A null pointer leaves the present curve in place.
  if (points == nullptr) return;
  SetCurve(kProsogramCurve, "dB", "Hz", points, kMarks, 1);
}

std::string GraphProsogram::ReadoutText(float x, float y) {
  char text[64];
  // Both values are rounded: 119.6 and 64.2 read "F0=120 Hz, I=64 dB".
  std::snprintf(text, sizeof text, "F0=%.0f Hz, I=%.0f dB", static_cast<double>(x), static_cast<double>(y));
  return text;
}
