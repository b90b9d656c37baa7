// cSonaCompute: the sonagram of a span of 16-bit samples, a grid of short-time magnitude spectra
// computed frame by frame (Hamming window, frame k centred on the span's first sample + k x
// step), with the mean, deviation and maximum of all its values for the grey or colour levels.
// The frames are read straight from the samples (zeros outside them), and their spectra can be
// spread over the machine's cores. The store of spectra is bounded: a span whose spectra at the
// asked step would pass the bound gets the smallest whole multiple of that step that keeps them
// within it (a long span is shown on far fewer columns than it has frames at a fine step).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class cRealFourier;

class cSonaCompute {
 public:
  // The bound of the spectrum store: 30 s at 44.1 kHz with the 8 ms window and 2 ms step fit
  // whole; a minute keeps every second frame and ten minutes every nineteenth (16 000 frames,
  // more than the columns of any page).
  static constexpr std::size_t kStoreBytes = std::size_t(16) << 20;

  // The samples are borrowed; [first, last] is the span to analyse (sample indices).
  cSonaCompute(const short* samples, int count, int rate, int first, int last, float windowMs, float stepMs,
               std::size_t storeBytes = kStoreBytes);
  ~cSonaCompute();
  cSonaCompute(const cSonaCompute&) = delete;
  cSonaCompute& operator=(const cSonaCompute&) = delete;

  // An object whose buffers could not be allocated, or whose arguments make no sonagram,
  // computes nothing.
  int IsNotValid() const { return valid_ ? 0 : 1; }

  // Starts the computation over; emphasis 1 takes each sample minus its successor.
  void Prepare(int emphasis);
  // Computes the next frame: 0 while frames remain, 1 once all are done (the statistics are then
  // computed again at every call).
  int ComputeNextFrame();
  // Computes every remaining frame on up to `threads` threads (0: one per core), asking
  // `stopRequested` (on the calling thread only) between blocks of frames: 1 when all are done
  // and the statistics computed, 0 when stopped. The frames are the same as ComputeNextFrame's.
  int ComputeAll(const std::function<bool()>& stopRequested = {}, int threads = 0);

  // Frame of a time counted from the span's first sample, and back.
  int MsToFrame(float ms) const;
  float FrameToMs(int frame) const;
  // The bin-count values of a frame (null outside the frames); each is the square root of the
  // normalised magnitude, so 20 log10(v x v) is the level in dB.
  const float* GetFrame(int frame) const;
  // Level in dB at a frequency of a frame; -72 where the value is not positive.
  float GetLevelDb(int frame, float hz) const;

  int GetRate() const { return rate_; }
  // The step of the frames held (samples): the asked one, or a multiple of it for a long span.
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
  // What one thread needs for a frame: its own transform and frame buffer.
  struct Worker;
  std::unique_ptr<Worker> MakeWorker() const;
  void ComputeFrame(Worker& worker, int frame);
  void ReadFrame(int frame, float* out) const;
  void FinishStatistics();

  int valid_ = 0;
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
  int emphasis_ = 0;
  long long base_ = 0;  // the sample at the start of frame 0
  long long end_ = 0;   // samples from here on read as zeros
  std::vector<float> window_;
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<float[]> spectrum_;  // frame after frame; left unwritten until computed
  // Each frame's sum and sum of squares of its values and its largest value, combined in frame
  // order once all are done, so the statistics do not depend on how the frames were shared out.
  std::vector<double> frameSum_;
  std::vector<double> frameSquares_;
  std::vector<float> frameMax_;
  float mean_ = 0;
  float stdDev_ = 0;
  float max_ = 0;
};
