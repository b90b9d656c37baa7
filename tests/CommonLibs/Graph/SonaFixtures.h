// Sonagrams of generated signals for the sonagram graph tests: noise (every frame different),
// a tone between silences, computed completely as the worker thread would.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "DspSona.h"
#include "SyntheticVoice.h"
#include "ToneFixtures.h"

namespace torvi::test {

// The sonagram of [t0, t1] ms of the samples, every frame computed.
inline std::unique_ptr<cSonaCompute> ComputeSona(const std::vector<short>& x, int rate, float t0, float t1,
                                                 float windowMs = 8, float stepMs = 2) {
  const int first = static_cast<int>(std::lround(double(t0) * rate / 1000));
  const int last = static_cast<int>(std::lround(double(t1) * rate / 1000));
  auto s = std::make_unique<cSonaCompute>(x.data(), static_cast<int>(x.size()), rate, first, last, windowMs, stepMs);
  s->Prepare(0);
  while (s->ComputeNextFrame() == 0) {
  }
  return s;
}

inline std::vector<short> GaussianNoise(int count, double deviation, std::uint32_t seed) {
  SeededNoise noise(seed);
  std::vector<short> x(static_cast<size_t>(count));
  for (auto& v : x) v = static_cast<short>(std::lround(std::clamp(noise.Gaussian() * deviation, -32000.0, 32000.0)));
  return x;
}

// A tone of that frequency from `toneStartMs` for `toneMs`, silence around it.
inline std::vector<short> ToneBetweenSilences(double hz, int rate, double totalMs, double toneStartMs,
                                              double toneMs) {
  std::vector<short> x(static_cast<size_t>(totalMs * rate / 1000), 0);
  const std::vector<short> tone = MakeTone(hz, rate, static_cast<int>(toneMs * rate / 1000), 12000);
  std::copy(tone.begin(), tone.end(), x.begin() + static_cast<std::ptrdiff_t>(toneStartMs * rate / 1000));
  return x;
}

}  // namespace torvi::test
