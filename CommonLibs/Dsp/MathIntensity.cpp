#include "MathIntensity.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "DataCurve.h"
#include "DataSignal.h"
#include "Trace.h"

namespace {

// RMS of a sine of amplitude 32767: the level of a full-scale sine is 1 (0 dB + reference).
const double kFullScaleRms = std::sqrt(0.5) * 32767.0;
// Lower bound of a frame's relative level, so that silent frames keep a finite dB value.
constexpr double kFrameFloor = 3.2e-6;

double MeanSquare(const short* samples, unsigned start, unsigned end) {
  double sum = 0.0;
  for (unsigned i = start; i < end; ++i) {
    const double s = samples[i];
    sum += s * s;
  }
  return sum / static_cast<double>(end - start);
}

}  // namespace

MathIntensity::MathIntensity() = default;

MathIntensity::MathIntensity(DataSignal* signal, float windowMs, int dB) {
  if (signal == nullptr) {
    Initialize(0.0f, windowMs, 0, nullptr, dB);
    return;
  }
  Initialize(static_cast<float>(signal->GetSamplingRate()), windowMs, signal->GetSampleCount(),
             signal->GetData(), dB);
}

MathIntensity::MathIntensity(int n, const short* samples, int dB) {
  Initialize(0.0f, 0.0f, static_cast<unsigned>(n), samples, dB);
}

MathIntensity::MathIntensity(float rate, float windowMs, int n, const short* samples, int dB) {
  Initialize(rate, windowMs, static_cast<unsigned>(n), samples, dB);
}

MathIntensity::~MathIntensity() = default;

void MathIntensity::Reset() {
  curve_.reset();
  dB_ = 0;
  done_ = 0;
  taken_ = 0;
  work_ = 0.0;
  level_ = 0.0;
  referenceLevel_ = 110.0;
  sampleCount_ = 0;
  samples_ = nullptr;
  rate_ = 0.0f;
  windowMs_ = 0.0f;
  frameIndex_ = 0;
}

void MathIntensity::Initialize(float rate, float windowMs, unsigned n, const short* samples,
                               int dB) {
  const double reference = referenceLevel_;
  Reset();
  referenceLevel_ = reference;
  dB_ = dB;
  // A negative count handed to the int constructors arrives here as a huge unsigned value;
  // it is refused with the other impossible counts.
  if (samples == nullptr || n < 2 || n > 0x7FFFFFFFu) {
    torvi::TraceText("Initialize : bad parameters\n");
    return;
  }
  samples_ = samples;
  sampleCount_ = n;
  rate_ = rate;
  windowMs_ = windowMs;
  if (rate > 0.0f && windowMs > 0.0f) {
    // A frame shorter than one sample would hold no sample to average.
    if (static_cast<double>(rate) * windowMs / 1000.0 < 1.0) {
      torvi::TraceText("Initialize : bad parameters\n");
      rate_ = 0.0f;
      windowMs_ = 0.0f;
      return;
    }
    curve_.reset(new (std::nothrow) DataCurve());
    if (!curve_) {
      torvi::TraceText("Initialize : N.E.M\n");
    }
  }
}

double MathIntensity::ToLevel(double relative) const {
  return dB_ ? 20.0 * std::log10(relative) + referenceLevel_ : relative;
}

double MathIntensity::FloorLevel() const { return ToLevel(kFrameFloor); }

int MathIntensity::ComputeNextFrame() {
  if (!curve_ || !HasSamples()) {
    // Without a curve there is no frame to compute; reporting done keeps ComputeAll finite.
    torvi::TraceText("ComputeNextFrame : bad parameters\n");
    done_ = 1;
    return done_;
  }
  // Boundaries come from the frame index each time, so rounding never accumulates.
  const double first = static_cast<double>(frameIndex_) * rate_ * windowMs_ / 1000.0;
  if (first >= sampleCount_) {
    done_ = 1;
    return 1;
  }
  const unsigned start = static_cast<unsigned>(first);
  const double last =
      std::trunc(static_cast<double>(frameIndex_ + 1) * rate_ * windowMs_ / 1000.0);
  unsigned end = 0;
  if (last > sampleCount_) {
    end = sampleCount_;
    done_ = 1;
  } else {
    end = static_cast<unsigned>(last);
  }
  if (end <= start) {
    end = start + 1;  // never an empty frame; start is below the count
  }

  work_ = MeanSquare(samples_, start, end);
  work_ = std::sqrt(work_);
  work_ /= kFullScaleRms;
  if (work_ < kFrameFloor) {
    work_ = kFrameFloor;
  }
  level_ = ToLevel(work_);
  curve_->AddPoint(static_cast<float>(start * 1000.0 / rate_), static_cast<float>(level_), 1,
                   nullptr);
  ++frameIndex_;
  return done_;
}

int MathIntensity::ComputeAll() {
  while (!ComputeNextFrame()) {
  }
  return 1;
}

DataCurve* MathIntensity::TakeCurve() {
  if (!done_ || !curve_) {
    return nullptr;
  }
  taken_ = 1;
  return curve_.release();
}

int MathIntensity::SubtractMaximum() {
  if (!curve_) {
    return 0;
  }
  const unsigned count = curve_->GetCount();
  if (count == 0) {
    return 1;
  }
  float smallest = 0.0f;
  float largest = 0.0f;
  curve_->GetYRange(&smallest, &largest);
  for (unsigned i = 0; i < count; ++i) {
    curve_->SetY(i, curve_->GetY(i) - largest);
  }
  return 1;
}

int MathIntensity::RemoveMean() {
  if (!curve_) {
    return 0;
  }
  const unsigned count = curve_->GetCount();
  if (count == 0) {
    return 1;
  }
  double sum = 0.0;
  for (unsigned i = 0; i < count; ++i) {
    sum += curve_->GetY(i);
  }
  const double mean = sum / count;
  for (unsigned i = 0; i < count; ++i) {
    curve_->SetY(i, static_cast<float>(curve_->GetY(i) - mean));
  }
  return 1;
}

double MathIntensity::ComputeGlobalLevel() {
  if (!HasSamples()) {
    torvi::TraceText("ComputeGlobalLevel : bad parameters\n");
    work_ = 0.0;
  } else {
    work_ = std::sqrt(MeanSquare(samples_, 0, sampleCount_)) / kFullScaleRms;
  }
  level_ = ToLevel(work_);
  return level_;
}

double MathIntensity::ComputePeakLevel() {
  int largest = 0;
  if (!HasSamples()) {
    torvi::TraceText("ComputePeakLevel : bad parameters\n");
  } else {
    for (unsigned i = 0; i < sampleCount_; ++i) {
      const int magnitude = std::abs(static_cast<int>(samples_[i]));
      if (magnitude > largest) {
        largest = magnitude;
      }
    }
  }
  level_ = 20.0 * std::log10(largest / 32768.0) + referenceLevel_;
  return level_;
}
