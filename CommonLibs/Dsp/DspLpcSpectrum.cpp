#include "DspLpcSpectrum.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "DspFourier.h"
#include "DspLpc.h"
#include "DspWindowing.h"
#include "Trace.h"

namespace {

// |A| never falls below this: a pole on the unit circle would make the envelope infinite.
constexpr float kSmallestMagnitude = 1e-6f;

short Saturate(double v) {
  return static_cast<short>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

cLpcSpectrum::cLpcSpectrum(int n, int order, float preEmphasis) : preEmphasis_(preEmphasis) {
  // A model of order p needs more than p samples, and its p + 1 coefficients must fit the frame
  // that the transform pads.
  if (order < 1 || order > cLPC::kMaxOrder || n <= order || !std::isfinite(preEmphasis)) {
    torvi::TraceText("cLpcSpectrum::Constructor, bad parameters");
    return;
  }
  window_ = std::unique_ptr<cSignalWindowing>(new (std::nothrow) cSignalWindowing(n));
  lpc_ = std::unique_ptr<cLPC>(new (std::nothrow) cLPC(n, order));
  fourier_ = std::unique_ptr<cFourier>(new (std::nothrow) cFourier(n));
  const bool parts = window_ && !window_->IsNotValid() && lpc_ && !lpc_->IsNotValid() && fourier_ &&
                     !fourier_->IsNotValid();
  if (!parts || !torvi::dsp::TryResize(work_, static_cast<std::size_t>(std::max(2 * n, fourier_->GetSize())))) {
    torvi::TraceText("cLpcSpectrum::, N.E.M");
    return;
  }
  p_ = order;
  n_ = n;
  N_ = fourier_->GetSize();
  binCount_ = fourier_->GetSpectrumSize();
  valid_ = 1;
}

cLpcSpectrum::~cLpcSpectrum() = default;

float* cLpcSpectrum::Compute(short* frame, short offset) {
  if (!valid_ || frame == nullptr) return nullptr;
  if (preEmphasis_ > 0) {
    // From the end, so each sample still sees its unfiltered predecessor; the first two stay.
    for (int i = n_ - 1; i >= 2; --i)
      frame[i] = Saturate(frame[i] - std::trunc(double(frame[i - 1] * preEmphasis_)));
  }
  float* work = work_.data();
  window_->ApplyWindow(cSignalWindowing::kHammingMode, frame, offset, work);
  float coefficients[cLPC::kMaxOrder + 1];
  const float e = lpc_->Compute(work, coefficients);
  if (coefficients[0] == 0) {
    std::fill(work, work + binCount_, 0.0f);
    return work;
  }
  std::copy(coefficients, coefficients + p_ + 1, work);
  std::fill(work + p_ + 1, work + N_, 0.0f);
  const float* A = fourier_->GetMagnitudeSpectrum(work, 0);
  const float g = e > 0 ? std::sqrt(e / n_) : 0.0f;
  for (int i = 0; i < binCount_; ++i) work[i] = g / (A[i] > kSmallestMagnitude ? A[i] : kSmallestMagnitude);
  return work;
}
