#include "DspSona.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "DspFourier.h"
#include "DspSigfft.h"
#include "DspStats.h"
#include "Trace.h"

namespace {

constexpr short kHammingWindow = 1;

short Saturate(int v) {
  return static_cast<short>(std::clamp(v, -32768, 32767));
}

// Whole samples in a span of ms at a rate, or -1 when that is no number an int holds.
int64_t SamplesIn(double ms, int rate) {
  const double v = double(rate) * ms / 1000.0;
  if (!(v >= 0) || v >= double(INT_MAX)) return -1;
  return static_cast<int64_t>(v);
}

}  // namespace

cSonaCompute::cSonaCompute(const short* samples, int count, int rate, int first, int last, float windowMs,
                           float stepMs)
    : samples_(samples), count_(count), rate_(rate), first_(first), last_(last) {
  const int64_t frame = rate > 0 ? SamplesIn(windowMs, rate) : -1;
  const int64_t step = rate > 0 ? SamplesIn(stepMs, rate) : -1;
  if (samples == nullptr || count <= 0 || frame < 1 || step < 0 || last < first) {
    torvi::TraceText("cSonaCompute::Constructor, bad parameters");
    return;
  }
  frameSize_ = static_cast<int>(frame);
  step_ = static_cast<int>(std::max<int64_t>(step, 1));
  const int64_t span = int64_t(last) - first;
  const int64_t frames = span / step_ + 2;
  // Frame k starts k x step into the buffer, so the last one needs span + step + frame entries;
  // the buffer also runs from half a frame before the span to two frames after it.
  const int64_t workSize = std::max(span + 3 * frame, span + step_ + frame);
  if (workSize > INT_MAX || !torvi::dsp::TryResize(work_, static_cast<std::size_t>(workSize))) {
    torvi::TraceText("cSonaCompute::Constructor, N.E.M for signalProcessed");
    return;
  }
  fft_ = std::unique_ptr<cSigFFTcompute>(new (std::nothrow) cSigFFTcompute(frameSize_));
  if (!fft_ || fft_->IsNotValid()) {
    torvi::TraceText("cSonaCompute::Constructor, N.E.M for FFT computer");
    return;
  }
  binCount_ = fft_->GetSpectrumSize();
  const int64_t values = frames * binCount_;
  if (values <= INT_MAX) spectrum_.reset(new (std::nothrow) float[static_cast<std::size_t>(values)]);
  if (!spectrum_) {
    torvi::TraceText("cSonaCompute::Constructor, N.E.M for spectrumDatas");
    return;
  }
  frameCount_ = static_cast<int>(frames);
  valid_ = 1;
}

cSonaCompute::~cSonaCompute() = default;

void cSonaCompute::Prepare(int emphasis) {
  if (!valid_) return;
  const int64_t base = int64_t(first_) - frameSize_ / 2;  // the sample of buffer position 0
  const int64_t size = static_cast<int64_t>(work_.size());
  const int64_t from = std::max<int64_t>(base, 0);
  const int64_t end = std::min<int64_t>({count_, int64_t(last_) + 2 * frameSize_, base + size});
  short* w = work_.data();
  std::fill(w, w + size, short{0});
  for (int64_t s = from; s < end; ++s) {
    const int v = (emphasis == 1 && s + 1 < end) ? samples_[s] - samples_[s + 1] : samples_[s];
    w[s - base] = Saturate(v);
  }
}

int cSonaCompute::ComputeNextFrame() {
  if (!valid_) return 1;
  if (currentFrame_ < frameCount_) {
    const float* X = fft_->ComputeSpectrum(work_.data() + static_cast<std::size_t>(currentFrame_) * step_,
                                           kHammingWindow);
    float* row = spectrum_.get() + static_cast<std::size_t>(currentFrame_) * binCount_;
    for (int i = 0; i < binCount_; ++i) row[i] = std::sqrt(X[i]);
    ++currentFrame_;
    return 0;
  }
  StatComputer stats(frameCount_ * binCount_, spectrum_.get());
  mean_ = stats.Mean();
  stdDev_ = stats.StdDev();
  max_ = stats.Max();
  return 1;
}

int cSonaCompute::MsToFrame(float ms) const {
  // To the nearest sample: a frame's own time, as a float, may fall a hair before its sample.
  const double sample = std::nearbyint(double(ms) / 1000.0 * rate_);
  if (!(std::fabs(sample) < double(INT_MAX))) return sample > 0 ? INT_MAX / step_ : 0;
  return static_cast<int>(static_cast<int64_t>(sample) / step_);
}

float cSonaCompute::FrameToMs(int frame) const {
  if (rate_ <= 0) return 0;
  return static_cast<float>(double(frame) * 1000.0 * step_ / rate_);
}

const float* cSonaCompute::GetFrame(int frame) const {
  if (!valid_ || frame < 0 || frame >= currentFrame_) return nullptr;
  return spectrum_.get() + static_cast<std::size_t>(frame) * binCount_;
}

float cSonaCompute::GetLevelDb(int frame, float hz) const {
  const float* row = GetFrame(frame);
  if (row == nullptr) return -72.0f;
  const double at = double(hz) / (rate_ / 2.0) * binCount_;
  const int bin = at >= binCount_ ? binCount_ - 1 : (at > 0 ? static_cast<int>(at) : 0);
  const double power = double(row[bin]) * row[bin];
  return power > 0 ? static_cast<float>(20.0 * std::log10(power)) : -72.0f;
}
