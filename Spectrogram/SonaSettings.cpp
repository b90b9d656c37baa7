#include "SonaSettings.h"

#include <cmath>

namespace sona {

void ReadSonaSettings(LibRegistry& registry, SonaSettings& settings) {
  const SonaSettings builtIn;
  ReadProfileFields(registry, settings, kWindowFields, builtIn);
  ReadProfileFields(registry, settings, kOverlapFields, builtIn);
  ReadProfileFields(registry, settings, kLpcFields, builtIn);
  ReadProfileFields(registry, settings, kZoomFields, builtIn);
  ReadProfileFields(registry, settings, kShadeFields, builtIn);
}

unsigned Samples(float windowMs, float rate) {
  if (!(windowMs > 0) || !(rate > 0)) return 0;
  // A window made from a frame size (points x 1000 / rate) comes back from float ms a hair above
  // its samples (float keeps 7 digits); a millionth of the window is no request for a larger frame.
  const double wanted = std::ceil(static_cast<double>(windowMs) / 1000.0 * rate * (1.0 - 1e-6));
  unsigned points = 1;
  while (points < wanted && points < (1u << 30)) points <<= 1;
  return points;
}

float Resolution(float rate, unsigned points) { return points == 0 ? 0.0f : rate / static_cast<float>(points); }

int BandChoice(float windowMs) {
  if (windowMs == kWideBandMs) return 0;
  if (windowMs == kNarrowBandMs) return 1;
  return 2;
}

int OverlapChoice(float overlapPercent) { return overlapPercent == kAutomaticOverlap ? 0 : 1; }

int ZoomFrequency(float rate, int choice) { return static_cast<int>(rate / static_cast<float>(2 << choice)); }

int ZoomChoice(float rate, int highestHz) {
  for (int choice = 0; choice < 3; ++choice)
    if (highestHz == ZoomFrequency(rate, choice)) return choice;
  return 3;
}

float ZoomRatio(float rate, int highestHz) { return highestHz > 0 ? rate / 2.0f / static_cast<float>(highestHz) : 1.0f; }

int HighestFrequency(float rate, float zoomRatio) {
  if (!(zoomRatio > 0)) return static_cast<int>(rate / 2.0f);
  return static_cast<int>(rate / 2.0f / zoomRatio);
}

int PointsLog2(unsigned points) { return points == 0 ? 0 : static_cast<int>(std::lround(std::log2(static_cast<double>(points)))); }

}  // namespace sona
