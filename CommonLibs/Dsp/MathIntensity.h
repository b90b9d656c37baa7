// Level of 16-bit audio samples relative to a full-scale sine: frame by frame as an intensity
// curve (one point per window, in dB or linear), or as one RMS or peak level of a whole buffer.
// In dB the reference level (110.0 unless set) is added, so a full-scale sine reads 110 dB.
#pragma once

#include <memory>

class DataCurve;
class DataSignal;

class MathIntensity {
 public:
  MathIntensity();
  // The signal's rate, samples and count, frames of windowMs.
  MathIntensity(DataSignal* signal, float windowMs, int dB);
  // No curve: for the two whole-buffer levels.
  MathIntensity(int n, const short* samples, int dB);
  MathIntensity(float rate, float windowMs, int n, const short* samples, int dB);
  ~MathIntensity();
  MathIntensity(const MathIntensity&) = delete;
  MathIntensity& operator=(const MathIntensity&) = delete;

  // Samples non-null and n >= 2; they are borrowed and must outlive the computation. An empty
  // curve is made when rate and window are both positive; a window shorter than one sample
  // period is refused. Restarts the frames; the reference level stays as set.
  void Initialize(float rate, float windowMs, unsigned n, const short* samples, int dB);
  // Level added to every dB value (default 110.0); set it before computing.
  void SetReferenceLevel(double level) { referenceLevel_ = level; }

  // Computes the next frame into the curve; returns the done flag.
  int ComputeNextFrame();
  int ComputeAll();
  int IsDone() const { return done_; }
  // Null until every frame is computed; then the caller owns the curve and deletes it.
  DataCurve* TakeCurve();

  // Shift the curve so that its loudest point is 0, or so that its mean is 0. Both return 0
  // without a curve (never made, or already taken), else 1.
  int SubtractMaximum();
  int RemoveMean();

  // Level of the whole buffer by the frames' rule, without their lower bound (silence in dB
  // gives minus infinity).
  double ComputeGlobalLevel();
  // The level of a frame at the frames' lower bound: what silence reads in the intensity curve.
  double FloorLevel() const;
  // 20 log10(largest |sample| / 32768) + reference level, always in dB.
  double ComputePeakLevel();

  void Reset();

 private:
  double ToLevel(double relative) const;
  bool HasSamples() const { return samples_ != nullptr && sampleCount_ > 0; }

  std::unique_ptr<DataCurve> curve_;
  int dB_ = 0;
  int done_ = 0;
  int taken_ = 0;
  double work_ = 0.0;
  double level_ = 0.0;
  double referenceLevel_ = 110.0;
  unsigned sampleCount_ = 0;
  const short* samples_ = nullptr;
  float rate_ = 0.0f;
  float windowMs_ = 0.0f;
  int frameIndex_ = 0;
};
