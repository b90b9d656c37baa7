// cSonaCompute: the sonagram of a span of 16-bit samples, a grid of short-time magnitude spectra
// computed frame by frame (Hamming window, frame k centred on the span's first sample + k x
// step), with the mean, deviation and maximum of all its values for the grey or colour levels.
#pragma once

#include <memory>
#include <vector>

class cSigFFTcompute;

class cSonaCompute {
 public:
  // The samples are borrowed; [first, last] is the span to analyse (sample indices).
  cSonaCompute(const short* samples, int count, int rate, int first, int last, float windowMs, float stepMs);
  ~cSonaCompute();
  cSonaCompute(const cSonaCompute&) = delete;
  cSonaCompute& operator=(const cSonaCompute&) = delete;

  // An object whose buffers could not be allocated, or whose arguments make no sonagram,
  // computes nothing.
  int IsNotValid() const { return valid_ ? 0 : 1; }

  // Fills the work buffer; emphasis 1 takes each sample minus its successor.
  void Prepare(int emphasis);
  // Computes the next frame: 0 while frames remain, 1 once all are done (the statistics are then
  // computed again at every call).
  int ComputeNextFrame();

  // Frame of a time counted from the span's first sample, and back.
  int MsToFrame(float ms) const;
  float FrameToMs(int frame) const;
  // The bin-count values of a frame (null outside the frames); each is the square root of the
  // normalised magnitude, so 20 log10(v x v) is the level in dB.
  const float* GetFrame(int frame) const;
  // Level in dB at a frequency of a frame; -72 where the value is not positive.
  float GetLevelDb(int frame, float hz) const;

  int GetRate() const { return rate_; }
  int GetStep() const { return step_; }
  int GetFrameSize() const { return frameSize_; }
  int GetFrameCount() const { return frameCount_; }
  int GetCurrentFrame() const { return currentFrame_; }
  int GetBinCount() const { return binCount_; }
  int GetSpanLength() const { return last_ - first_; }
  float GetMean() const { return mean_; }
  float GetStdDev() const { return stdDev_; }
  float GetMax() const { return max_; }

 private:
  int valid_ = 0;
  std::unique_ptr<cSigFFTcompute> fft_;
  const short* samples_ = nullptr;
  int count_ = 0;
  int rate_ = 0;
  int first_ = 0;
  int last_ = 0;
  int frameSize_ = 0;
  int step_ = 1;
  int frameCount_ = 0;
  int currentFrame_ = 0;
  int binCount_ = 0;
  std::vector<short> work_;
  std::unique_ptr<float[]> spectrum_;  // frame after frame; left unwritten until computed
  float mean_ = 0;
  float stdDev_ = 0;
  float max_ = 0;
};
