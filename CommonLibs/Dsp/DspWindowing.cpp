#include "DspWindowing.h"

#include <cmath>

#include "DspFourier.h"
#include "Trace.h"

cSignalWindowing::cSignalWindowing(int n) : n_(n < 0 ? 0 : n) {
  if (n < 0 || !torvi::dsp::TryResize(table_, static_cast<std::size_t>(n) + 1)) {
    torvi::TraceText("cSignalWindowing::Constructor, N.E.M");
    n_ = 0;
    table_.clear();
    return;
  }
  valid_ = 1;
  if (n == 1) {
    // (n - 1) is 0 in the angle step: one point is the centre of its own window.
    table_[0] = 1.0f;
    return;
  }
  // The second half is computed from the centre outwards and mirrored, so the table is exactly
  // symmetric; x runs over whole steps (odd n) or half steps (even n) from the centre.
  const float step = static_cast<float>(torvi::dsp::kTwiddleTwoPi / (n - 1));
  const int first = n / 2;  // the centre (odd n) or the first index past it (even n)
  for (int j = 0; first + j < n; ++j) {
    const float x = (n % 2 == 1) ? static_cast<float>(j) : static_cast<float>(j) + 0.5f;
    const float w = static_cast<float>(0.54 + 0.46 * std::cos(x * step));
    table_[first + j] = w;
    table_[n - 1 - (first + j)] = w;
  }
}

cSignalWindowing::~cSignalWindowing() = default;

void cSignalWindowing::ApplyWindow(short mode, const short* x, short offset, float* out) const {
  if (!valid_ || x == nullptr || out == nullptr) return;
  if (mode == 2) {
    for (int i = 0; i < n_; ++i) out[i] = static_cast<float>(x[i] - offset);
    return;
  }
  for (int i = 0; i < n_; ++i) out[i] = static_cast<float>(x[i] - offset) * table_[i];
}
