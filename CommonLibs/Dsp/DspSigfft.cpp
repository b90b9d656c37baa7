/*
 * Turns a frame of 16-bit samples into a magnitude spectrum, windowing it into work_ and
 * transforming it from there.
 */
#include "DspSigfft.h"

#include <algorithm>

#include "DspFourier.h"
#include "DspWindowing.h"
#include "Trace.h"

cSigFFTcompute::cSigFFTcompute(int n) {
  window_ = std::unique_ptr<cSignalWindowing>(new (std::nothrow) cSignalWindowing(n));
  fourier_ = std::unique_ptr<cFourier>(new (std::nothrow) cFourier(n));
  const bool parts = window_ && !window_->IsNotValid() && fourier_ && !fourier_->IsNotValid();
  // A missing part must end this test first, since the size asks fourier_; a negative n counts as
  // 0, so the cast cannot wrap.
  if (!parts || !torvi::dsp::TryResize(work_, static_cast<std::size_t>(
                                                   std::max(2 * std::max(n, 0), fourier_->GetSize())))) {
    torvi::TraceText("cSigFFTcompute::Constructor, N.E.M");
    return;
  }
  N_ = fourier_->GetSize();
  spectrumSize_ = fourier_->GetSpectrumSize();
  valid_ = 1;
}

cSigFFTcompute::~cSigFFTcompute() = default;

float* cSigFFTcompute::ComputeSpectrum(const short* frame, short mode) {
  if (frame == nullptr || !valid_) return nullptr;
  window_->ApplyWindow(mode, frame, 0, work_.data());
  float* spectrum = fourier_->GetMagnitudeSpectrum(work_.data(), 0);
  const float fN = static_cast<float>(N_);
  // Scaled in place in the transform's own result: with N_ 4096, a magnitude of 2048 becomes 0.5.
  for (int k = 0; k < spectrumSize_; ++k) spectrum[k] /= fN;
  return spectrum;
}
