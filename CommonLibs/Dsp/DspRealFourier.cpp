/*
 * Turns a real frame into its scaled magnitude spectrum, using a complex transform of half the
 * padded length. The constructor builds the tables for one size, and only when all of them are in
 * place does it mark the object valid. A spectrum then runs in a fixed order: window and pad,
 * gather in bit-reversed order with the first two stages, do the later stages in place, split into
 * real bins. The working arrays are members that each call overwrites, so nothing carries over
 * between spectra.
 */
#include "DspRealFourier.h"

#include <cmath>

#include "DspFourier.h"
#include "Trace.h"

namespace {
// The largest power of two an int holds: one more doubling of N_ would overflow.
constexpr int kLargestSize = 1 << 30;
}  // namespace

// Doubling from 1 gives n = 400 a size of 512 with 256 complex points. For n of 0 or 1, and for a
// negative n taken as 0, N_ stays 1 and M_ becomes 0, which Compute handles apart.
cRealFourier::cRealFourier(int n) : n_(n < 0 ? 0 : n) {
  while (N_ < n_ && N_ < kLargestSize) N_ *= 2;
  M_ = N_ / 2;
  const std::size_t M = static_cast<std::size_t>(M_);
  using torvi::dsp::TryResize;
  // The size test comes first, so an oversized n allocates nothing. Either failure returns with
  // valid_ still 0, and Compute then does nothing. The split tables need M + 1 entries because
  // their index runs up to M itself.
  if (n > kLargestSize || !TryResize(reversed_, M) || !TryResize(stageRe_, M + 1) || !TryResize(stageIm_, M + 1) ||
      !TryResize(splitCos_, M + 1) || !TryResize(splitSin_, M + 1) || !TryResize(re_, M + 1) ||
      !TryResize(im_, M + 1) || !TryResize(padded_, static_cast<std::size_t>(N_))) {
    torvi::TraceText("cRealFourier::Constructor, N.E.M");
    return;
  }
  int bits = 0;
  while ((1 << bits) < M_) ++bits;
  // Bit b of i moves to bit bits - 1 - b: with M = 8, 1 (001) goes to 4 (100) and 3 (011) to 6
  // (110).
  for (int i = 0; i < M_; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed_[static_cast<std::size_t>(i)] = r;
  }
  // Stage h combines transforms of h points into 2h: twiddle j is e^(-2 pi i j / 2h).
  for (int h = 1; h < M_; h *= 2) {
    for (int j = 0; j < h; ++j) {
      const double theta = torvi::dsp::kTwiddleTwoPi * j / (2.0 * h);
      stageRe_[static_cast<std::size_t>(h + j)] = static_cast<float>(std::cos(theta));
      stageIm_[static_cast<std::size_t>(h + j)] = static_cast<float>(-std::sin(theta));
    }
  }
  for (int k = 0; k <= M_; ++k) {
    const double theta = torvi::dsp::kTwiddleTwoPi * k / N_;
    splitCos_[static_cast<std::size_t>(k)] = static_cast<float>(std::cos(theta));
    splitSin_[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(theta));
  }
  valid_ = 1;
}

cRealFourier::~cRealFourier() = default;

// Needs the 4-point groups Pack leaves; with M of 4 or less no stage remains and the loop is
// skipped. For M = 8 a single stage, h = 4, joins points 0..3 with 4..7.
void cRealFourier::Transform() {
  // The first two stages are made while packing (Pack).
  float* __restrict re = re_.data();
  float* __restrict im = im_.data();
  const int M = M_;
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
        // The lower half is written first, since it needs the upper half's old values.
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] = ar[j] + tr;
        ai[j] = ai[j] + ti;
      }
    }
  }
}

void cRealFourier::Pack() {
  const float* __restrict x = padded_.data();
  const int* __restrict reversed = reversed_.data();
  float* __restrict re = re_.data();
  float* __restrict im = im_.data();
  const int M = M_;
  // Too few points for a radix-4 butterfly: a single point is its own transform, and two need one
  // butterfly with twiddle 1.
  if (M < 4) {
    for (int m = 0; m < M; ++m) {
      re[reversed[m]] = x[2 * m];
      im[reversed[m]] = x[2 * m + 1];
    }
    if (M == 2) {
      const float ar = re[0], ai = im[0], br = re[1], bi = im[1];
      re[0] = ar + br;
      im[0] = ai + bi;
      re[1] = ar - br;
      im[1] = ai - bi;
    }
    return;
  }
  // Four points in bit-reversed order are the inputs of one radix-4 butterfly: the first two
  // stages (twiddles 1 and -i) are made as the points are gathered.
  for (int g = 0; g < M; g += 4) {
    // Doubled because complex point m sits at x[2m] and x[2m + 1]. With M = 8 the first group
    // takes points 0, 4, 2, 6, so a, b, c, d are 0, 8, 4, 12.
    const int a = 2 * reversed[g], b = 2 * reversed[g + 1], c = 2 * reversed[g + 2], d = 2 * reversed[g + 3];
    const float s0r = x[a] + x[b], s0i = x[a + 1] + x[b + 1];
    const float d0r = x[a] - x[b], d0i = x[a + 1] - x[b + 1];
    const float s1r = x[c] + x[d], s1i = x[c + 1] + x[d + 1];
    const float d1r = x[c] - x[d], d1i = x[c + 1] - x[d + 1];
    re[g] = s0r + s1r;
    im[g] = s0i + s1i;
    re[g + 2] = s0r - s1r;
    im[g + 2] = s0i - s1i;
    // Times -i.
    re[g + 1] = d0r + d1i;
    im[g + 1] = d0i - d1r;
    re[g + 3] = d0r - d1i;
    im[g + 3] = d0i + d1r;
  }
}

void cRealFourier::Compute(const float* frame, const float* window, float* out, Output output) {
  // On this return out is left as it was; otherwise it must have room for M_ + 1 values.
  if (!valid_ || frame == nullptr || out == nullptr) return;
  const bool root = output == Output::kRootMagnitude;
  const auto finish = [root](float magnitude) { return root ? std::sqrt(magnitude) : magnitude; };
  if (M_ == 0) {
    // One point: its own transform.
    const float x = n_ > 0 ? frame[0] * (window != nullptr ? window[0] : 1.0f) : 0.0f;
    out[0] = finish(std::fabs(x));
    return;
  }
  // Windowed and zero-padded to N in one pass, then packed in bit-reversed order.
  float* __restrict padded = padded_.data();
  const int n = n_;
  if (window != nullptr) {
    for (int i = 0; i < n; ++i) padded[i] = frame[i] * window[i];
  } else {
    for (int i = 0; i < n; ++i) padded[i] = frame[i];
  }
  for (int i = n; i < N_; ++i) padded[i] = 0.0f;
  Pack();
  Transform();
  const float* __restrict re = re_.data();
  const float* __restrict im = im_.data();
  // Bin k of the real frame from points k and M - k of the packed one:
  // X[k] = (Z[k] + Z*[M-k]) / 2 - i e^(-2 pi i k / N) (Z[k] - Z*[M-k]) / 2.
  const float half = 0.5f / static_cast<float>(N_);
  const float* __restrict c = splitCos_.data();
  const float* __restrict s = splitSin_.data();
  // Bins 0 and M are real and come from point 0 alone: the even samples' sum plus or minus the odd
  // samples' sum. They stay out of the loop, where k = 0 would read point M, which the transform
  // never fills. The divisor is N_, not n_: 400 ones padded to 512 give 400 / 512 = 0.78125.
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
