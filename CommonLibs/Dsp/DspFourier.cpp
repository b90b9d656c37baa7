/*
 * Runs an in-place power-of-two FFT over tables built once by the constructor. Both directions
 * share one butterfly routine and differ only in the sign given to the twiddles' imaginary part.
 * The magnitude spectrum is computed in the object's own buffers, so a second call overwrites the
 * first result.
 */
#include "DspFourier.h"

#include <cmath>

#include "Trace.h"

namespace {
constexpr int kLargestSize = 1 << 30;
}  // namespace

cFourier::cFourier(int n) : n_(n) {
  N_ = 1;
  while (N_ < n && N_ < kLargestSize) N_ *= 2;
  spectrumSize_ = N_ / 2 + 1;
  // An n above the limit is refused before anything is allocated; on failure valid_ stays 0 and
  // the transforms do nothing.
  if (n > kLargestSize || !torvi::dsp::TryResize(twiddle_, static_cast<std::size_t>(N_ / 4 + 1)) ||
      !torvi::dsp::TryResize(work_, static_cast<std::size_t>(N_) + 1) ||
      !torvi::dsp::TryResize(magnitude_, static_cast<std::size_t>(N_) + 1)) {
    torvi::TraceText("cFourier::Constructor, N.E.M");
    twiddle_.clear();
    work_.clear();
    magnitude_.clear();
    return;
  }
  twiddle_[0] = {1.0f, 0.0f};
  for (int k = 1; k < N_ / 4; ++k) {
    const double theta = torvi::dsp::kTwiddleTwoPi * k / N_;
    twiddle_[k] = {static_cast<float>(std::cos(theta)), static_cast<float>(-std::sin(theta))};
  }
  // Set exactly, as the rounded 2π would leave a small real part; below N = 4 this index would
  // overwrite entry 0.
  if (N_ >= 4) twiddle_[N_ / 4] = {0.0f, -1.0f};
  valid_ = 1;
}

cFourier::~cFourier() = default;

void cFourier::ForwardFFT(FftComplex* x, int scale) { FFT(x, 1, scale); }

void cFourier::InverseFFT(FftComplex* x, int scale) { FFT(x, -1, scale); }

void cFourier::FFT(FftComplex* x, int sign, int scale) {
  if (!valid_ || x == nullptr) return;
  const int N = N_;
  for (int i = 1, r = 0; i < N; ++i) {
    int bit = N >> 1;
    for (; r & bit; bit >>= 1) r ^= bit;
    r ^= bit;  // r is i with its log2(N) bits reversed
    // Swapping only when i < r exchanges each pair once; a second swap would undo it.
    if (i < r) {
      const FftComplex t = x[i];
      x[i] = x[r];
      x[r] = t;
    }
  }
  const float s = static_cast<float>(sign);
  for (int h = 1; h < N; h *= 2) {
    for (int i = 0; i < h; ++i) {
      // With N = 8, h = 4, i = 3, k is 3, past the quarter table, so entry 1 is used with its real
      // part negated. The product needs 64 bits for large N.
      const int k = static_cast<int>(static_cast<long long>(N / 2) * i / h);
      FftComplex f;
      if (k <= N / 4) {
        f = {twiddle_[k].re, s * twiddle_[k].im};
      } else {
        f = {-twiddle_[N / 2 - k].re, s * twiddle_[N / 2 - k].im};
      }
      for (int g = i; g < N; g += 2 * h) {
        const FftComplex b = x[g + h];
        const FftComplex t = {f.re * b.re - f.im * b.im, f.re * b.im + f.im * b.re};
        x[g + h] = {x[g].re - t.re, x[g].im - t.im};
        x[g] = {x[g].re + t.re, x[g].im + t.im};
      }
    }
  }
  if (scale == 1) {
    const float fN = static_cast<float>(N);
    for (int i = 0; i < N; ++i) {
      x[i].re /= fN;
      x[i].im /= fN;
    }
  }
}

float* cFourier::GetMagnitudeSpectrum(float* frame, int scale) {
  if (frame == nullptr || !valid_) return nullptr;
  for (int i = (n_ > 0 ? n_ : 0); i < N_; ++i) frame[i] = 0.0f;
  for (int i = 0; i < N_; ++i) work_[i] = {frame[i], 0.0f};
  ForwardFFT(work_.data(), scale);
  const int half = N_ / 2;
  // A real frame gives bins 0 and N/2 no imaginary part, so the absolute value is enough.
  magnitude_[0] = std::fabs(work_[0].re);
  for (int k = 1; k < half; ++k) {
    magnitude_[k] = std::sqrt(work_[k].re * work_[k].re + work_[k].im * work_[k].im);
  }
  magnitude_[half] = std::fabs(work_[half].re);
  return magnitude_.data();
}
