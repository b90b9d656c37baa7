#include "DspCyclePeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kCutoffHz = 5000;
constexpr double kTransitionHz = 1000;  // from 4.5 to 5.5 kHz
constexpr double kPi = 3.14159265358979323846;

}  // namespace

cCyclePeak::cCyclePeak(int fs) {
  if (fs <= 0 || kCutoffHz + kTransitionHz / 2 >= fs / 2.0) return;
  // A Blackman window needs some 5.5 / (transition / fs) taps.
  const int m = static_cast<int>(std::ceil(2.75 * fs / kTransitionHz));
  half_.assign(static_cast<std::size_t>(m) + 1, 0.0);
  const double a = 2 * kCutoffHz / fs;
  double sum = 0;
  for (int k = 0; k <= m; ++k) {
    const double ideal = k == 0 ? a : std::sin(kPi * a * k) / (kPi * k);
    const double window = 0.42 + 0.5 * std::cos(kPi * k / m) + 0.08 * std::cos(2 * kPi * k / m);
    half_[static_cast<std::size_t>(k)] = ideal * window;
    sum += (k == 0 ? 1 : 2) * half_[static_cast<std::size_t>(k)];
  }
  // Unit gain at 0 Hz.
  for (double& h : half_) h /= sum;
}

float cCyclePeak::Peak(const short* x, int n, int from, int to, int* at) const {
  from = std::max(from, 0);
  to = std::min(to, n);
  if (at != nullptr) *at = from;
  if (x == nullptr || from >= to) return 0;
  int largest = 0, where = from;
  for (int k = from; k < to; ++k) {
    if (std::abs(x[k]) > largest) {
      largest = std::abs(x[k]);
      where = k;
    }
  }
  if (half_.empty() || largest == 0) {
    if (at != nullptr) *at = where;
    return static_cast<float>(largest);
  }
  // The band-limited peak lies where the samples are large: the noise above the band would have
  // to reach a quarter of the peak to hide it below half the largest sample.
  const int m = static_cast<int>(half_.size()) - 1;
  auto sample = [&](int k) { return static_cast<double>(x[std::clamp(k, 0, n - 1)]); };
  double best = 0;
  for (int k = from; k < to; ++k) {
    if (2 * std::abs(x[k]) < largest) continue;
    double y = half_[0] * x[k];
    for (int j = 1; j <= m; ++j) y += half_[static_cast<std::size_t>(j)] * (sample(k - j) + sample(k + j));
    if (std::fabs(y) > best) {
      best = std::fabs(y);
      where = k;
    }
  }
  if (at != nullptr) *at = where;
  return static_cast<float>(best);
}
