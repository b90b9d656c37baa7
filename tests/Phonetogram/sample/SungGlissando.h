// A generated singer for the voice range profile: the value batches the recorders post while the
// singer glides up and down (F0, intensity and peak, with the small wobble of a real voice and a
// breath between phrases), and the profile such a singer reaches. Deterministic: the same batches
// on every machine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace torvi::test {

struct SungBatch {
  double f0 = 0;         // Hz, 0 while unvoiced
  double intensity = 0;  // dB
  double peak = 0;       // sample value
};

// The softest and loudest level of the singer at a frequency (Hz): a range from G2 to G5, louder
// and with a higher floor towards the top, the loud contour bending down at the very top.
inline void SingerLevels(double f, double* soft, double* loud) {
  const double octaves = std::log2(f / 98.0);  // 0 at G2, 3 at G5
  *soft = 52.0 + 4.0 * octaves;
  *loud = 76.0 + 9.0 * octaves - 1.8 * std::max(0.0, octaves - 2.2) * 10.0;
}

class SingerNoise {
 public:
  // Uniform in [-1, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
  }

 private:
  std::uint64_t state_ = 0x5eed;
};

// `seconds` of batches at one batch every `periodMs`: phrases of 12 s gliding G2 -> G5 or back,
// alternately soft and loud, separated by a breath of 1 s.
inline std::vector<SungBatch> SungGlissando(double seconds, double periodMs) {
  std::vector<SungBatch> batches;
  SingerNoise noise;
  const double phraseMs = 12000, breathMs = 1000;
  const int count = static_cast<int>(seconds * 1000.0 / periodMs);
  for (int i = 0; i < count; ++i) {
    const double t = i * periodMs;
    const int phrase = static_cast<int>(t / (phraseMs + breathMs));
    const double within = t - phrase * (phraseMs + breathMs);
    SungBatch b;
    if (within >= phraseMs) {
      b.intensity = 36.0 + noise.Next();
      b.peak = 40;
      batches.push_back(b);
      continue;
    }
    double x = within / phraseMs;  // 0 to 1 along the phrase
    if (phrase % 2 == 1) x = 1.0 - x;
    const double f = 98.0 * std::pow(2.0, 3.0 * x) * (1.0 + 0.006 * noise.Next());
    double soft = 0, loud = 0;
    SingerLevels(f, &soft, &loud);
    // Soft phrases graze the floor, loud ones the ceiling; both spread a little inside.
    const double share = (phrase / 2) % 2 == 0 ? 0.1 + 0.1 * (noise.Next() + 1.0) : 0.9 - 0.1 * (noise.Next() + 1.0);
    b.f0 = f;
    b.intensity = soft + share * (loud - soft) + 0.8 * noise.Next();
    b.peak = std::min(32767.0, 32767.0 * std::pow(10.0, (b.intensity - 100.0) / 20.0));
    batches.push_back(b);
  }
  return batches;
}

}  // namespace torvi::test
