#include "DspRealFourier.h"

#include <cmath>

#include "DspFourier.h"
#include "Trace.h"

namespace {
// The suite's twiddle constant (see cFourier): spectra stay comparable with its transform.
constexpr double kTwoPi = 6.283185307;
constexpr int kLargestSize = 1 << 30;
}  // namespace

cRealFourier::cRealFourier(int n) : n_(n < 0 ? 0 : n) {
  while (N_ < n_ && N_ < kLargestSize) N_ *= 2;
  M_ = N_ / 2;
  const std::size_t M = static_cast<std::size_t>(M_);
  using torvi::dsp::TryResize;
  if (n > kLargestSize || !TryResize(reversed_, M) || !TryResize(stageRe_, M + 1) || !TryResize(stageIm_, M + 1) ||
      !TryResize(splitCos_, M + 1) || !TryResize(splitSin_, M + 1) || !TryResize(re_, M + 1) ||
      !TryResize(im_, M + 1)) {
    torvi::TraceText("cRealFourier::Constructor, N.E.M");
    return;
  }
  int bits = 0;
  while ((1 << bits) < M_) ++bits;
  for (int i = 0; i < M_; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed_[static_cast<std::size_t>(i)] = r;
  }
  // Stage h combines transforms of h points into 2h: twiddle j is e^(-2 pi i j / 2h).
  for (int h = 1; h < M_; h *= 2) {
    for (int j = 0; j < h; ++j) {
      const double theta = kTwoPi * j / (2.0 * h);
      stageRe_[static_cast<std::size_t>(h + j)] = static_cast<float>(std::cos(theta));
      stageIm_[static_cast<std::size_t>(h + j)] = static_cast<float>(-std::sin(theta));
    }
  }
  for (int k = 0; k <= M_; ++k) {
    const double theta = kTwoPi * k / N_;
    splitCos_[static_cast<std::size_t>(k)] = static_cast<float>(std::cos(theta));
    splitSin_[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(theta));
  }
  valid_ = 1;
}

cRealFourier::~cRealFourier() = default;

void cRealFourier::Transform() {
  float* __restrict re = re_.data();
  float* __restrict im = im_.data();
  const int M = M_;
  // The first two stages have twiddles 1 and -i: plain sums and differences.
  if (M >= 2) {
    for (int g = 0; g < M; g += 2) {
      const float ar = re[g], ai = im[g], br = re[g + 1], bi = im[g + 1];
      re[g] = ar + br;
      im[g] = ai + bi;
      re[g + 1] = ar - br;
      im[g + 1] = ai - bi;
    }
  }
  if (M >= 4) {
    for (int g = 0; g < M; g += 4) {
      const float ar = re[g], ai = im[g], br = re[g + 2], bi = im[g + 2];
      re[g] = ar + br;
      im[g] = ai + bi;
      re[g + 2] = ar - br;
      im[g + 2] = ai - bi;
      // Times -i.
      const float cr = re[g + 1], ci = im[g + 1], dr = im[g + 3], di = -re[g + 3];
      re[g + 1] = cr + dr;
      im[g + 1] = ci + di;
      re[g + 3] = cr - dr;
      im[g + 3] = ci - di;
    }
  }
  for (int h = 4; h < M; h *= 2) {
    const float* __restrict wr = stageRe_.data() + h;
    const float* __restrict wi = stageIm_.data() + h;
    for (int g = 0; g < M; g += 2 * h) {
      float* __restrict ar = re + g;
      float* __restrict ai = im + g;
      float* __restrict br = re + g + h;
      float* __restrict bi = im + g + h;
      for (int j = 0; j < h; ++j) {
        const float tr = wr[j] * br[j] - wi[j] * bi[j];
        const float ti = wr[j] * bi[j] + wi[j] * br[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] = ar[j] + tr;
        ai[j] = ai[j] + ti;
      }
    }
  }
}

void cRealFourier::Compute(const float* frame, const float* window, float* out, Output output) {
  if (!valid_ || frame == nullptr || out == nullptr) return;
  const bool root = output == Output::kRootMagnitude;
  const auto finish = [root](float magnitude) { return root ? std::sqrt(magnitude) : magnitude; };
  if (M_ == 0) {
    // One point: its own transform.
    const float x = n_ > 0 ? frame[0] * (window != nullptr ? window[0] : 1.0f) : 0.0f;
    out[0] = finish(std::fabs(x));
    return;
  }
  // Packed in bit-reversed order, windowed and zero-padded on the way.
  float* __restrict re = re_.data();
  float* __restrict im = im_.data();
  const int n = n_;
  for (int m = 0; m < M_; ++m) {
    const int i = 2 * m;
    const int r = reversed_[static_cast<std::size_t>(m)];
    const float w0 = window != nullptr && i < n ? window[i] : 1.0f;
    const float w1 = window != nullptr && i + 1 < n ? window[i + 1] : 1.0f;
    re[r] = i < n ? frame[i] * w0 : 0.0f;
    im[r] = i + 1 < n ? frame[i + 1] * w1 : 0.0f;
  }
  Transform();
  // Bin k of the real frame from points k and M - k of the packed one:
  // X[k] = (Z[k] + Z*[M-k]) / 2 - i e^(-2 pi i k / N) (Z[k] - Z*[M-k]) / 2.
  const float half = 0.5f / static_cast<float>(N_);
  const float* __restrict c = splitCos_.data();
  const float* __restrict s = splitSin_.data();
  out[0] = finish(std::fabs(re[0] + im[0]) / static_cast<float>(N_));
  out[M_] = finish(std::fabs(re[0] - im[0]) / static_cast<float>(N_));
  float* __restrict o = out;
  const int M = M_;
  for (int k = 1; k < M; ++k) {
    const float ar = re[k] + re[M - k];
    const float ai = im[k] - im[M - k];
    const float br = re[k] - re[M - k];
    const float bi = im[k] + im[M - k];
    const float xr = ar + c[k] * bi - s[k] * br;
    const float xi = ai - c[k] * br - s[k] * bi;
    const float magnitude = std::sqrt(xr * xr + xi * xi) * half;
    o[k] = root ? std::sqrt(magnitude) : magnitude;
  }
}
