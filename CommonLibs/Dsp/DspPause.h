// Pauses of a speech recording: cPauseDetector marks each analysis frame of the samples as pause
// or speech from its intensity; cPauseStatistics measures the pauses of a pause channel ("paus",
// non-zero = pause) over a time span.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DataCurve;
class DataSignal;

// Frame k covers samples [k x hop, min(k x hop + frame length, count)); callers place it in time
// at its middle: k x hop ms + half a frame ms.
class cPauseDetector {
 public:
  // Settings of a detection. Lengths in ms; the threshold is a fraction of the range of the frame
  // intensities (the one found after an automatic run).
  struct Params {
    int mode = 0;  // 0 fixed relative threshold, 1 automatic (two-means)
    float threshold = 0;
    float minSignalMs = 0;
    float minPauseMs = 0;
    float frameMs = 0;
    float overlapPercent = 0;
  };

  // Samples copied as gain x (sample - offset); valid only when the defaults apply to the rate.
  cPauseDetector(int rate, int count, const short* samples);
  cPauseDetector(int rate, int count, const short* samples, int offset, int gain);
  ~cPauseDetector();
  cPauseDetector(const cPauseDetector&) = delete;
  cPauseDetector& operator=(const cPauseDetector&) = delete;

  int initClass();
  int SetSignal(int rate, int count, const short* samples, int offset, int gain);
  int SetDefaults();
  int SetDetectionMode(int mode);
  int SetThreshold(float fraction);
  int SetMinSignalLength(float ms);
  int SetMinPauseLength(float ms);
  int SetAnalysisFrame(float frameMs, float overlapPercent);

  // Whether the voice is voiced at a time (ms), from an F0 track; none by default. A frame whose
  // middle is voiced and lies more than 30 dB above the recording's quietest frame is never a
  // pause, and when the frames left as pause are mostly voiced the recording has no silence at
  // all (one voice, soft then loud): every frame is speech.
  void SetVoicing(std::function<bool(double)> voicedAtMs) { voicedAt_ = std::move(voicedAtMs); }

  // Frame intensities, decision and smoothing: 0, or -1.
  int Run();

  // 1 pause, 0 speech, one per frame; null before Run.
  const int* GetFrameStates() const { return states_.empty() ? nullptr : states_.data(); }
  int GetFrameCount() const { return frameCount_; }
  int GetHopSamples() const { return hop_; }
  int GetFrameSamples() const { return frameLength_; }
  float GetThreshold() const { return params_ ? params_->threshold : 0.0f; }
  // Times (ms) of the first and last frame that is not a pause; untouched before Run.
  void GetSignalBounds(float* first, float* last) const;
  int IsNotValid() const { return valid_ ? 0 : 1; }

 private:
  int Construct(int rate, int count, const short* samples, int offset, int gain);
  double HopMs() const;
  // True when every frame became speech.
  bool KeepVoiceOutOfPauses(const float* intensity, float floor, int* states) const;
  int LengthInFrames(float ms) const;

  int valid_ = 0;
  int frameLength_ = 0;  // samples
  int hop_ = 0;          // samples
  int count_ = 0;
  int rate_ = 0;
  std::vector<short> samples_;
  std::unique_ptr<Params> params_;
  std::vector<int> states_;
  int frameCount_ = 0;
  std::function<bool(double)> voicedAt_;
};

// The frame and the hop, in samples, of an analysis frame of frameMs overlapped by overlapPercent
// at rate (each truncated to whole samples); false when either is under one sample, out of the int
// range, or the overlap lies outside [0, 100).
bool PauseFrameSamples(float frameMs, float overlapPercent, int rate, int* frame, int* hop);
// The shortest frame (ms, rounded up to three significant digits) whose frame and hop both reach
// one sample at rate with that overlap; 0 for a rate or an overlap no frame can serve.
float ShortestPauseFrameMs(float overlapPercent, int rate);

// Pause measures of a pause channel (borrowed; it must outlive the object).
class cPauseStatistics {
 public:
  explicit cPauseStatistics(DataSignal* pauses);
  ~cPauseStatistics();
  cPauseStatistics(const cPauseStatistics&) = delete;
  cPauseStatistics& operator=(const cPauseStatistics&) = delete;

  // Measures [t0, t1] in ms (either order, clipped to the channel): 0, or -1 for an empty span.
  int Compute(float t0, float t1);

  float GetSpanLength() const { return spanLength_; }
  float GetPauseDuration() const { return pauseDuration_; }
  float GetSignalDuration() const { return spanLength_ - pauseDuration_; }
  int GetPauseCount() const { return pauseCount_; }
  int GetSignalCount() const { return signalCount_; }
  // One point per pause of the span: x its start ms, y its length ms.
  DataCurve* GetPauseDurations() const { return durations_.get(); }
  void GetSpan(float* start, float* end) const;
  float GetPausePercent() const;
  float GetSignalPercent() const;
  int IsNotValid() const { return valid_ ? 0 : 1; }

 private:
  int valid_ = 0;
  // (0, first state), (time of each change, new state) ..., (duration, last state).
  std::unique_ptr<DataCurve> steps_;
  DataSignal* pauses_ = nullptr;
  std::unique_ptr<DataCurve> durations_;
  float spanLength_ = 0;
  float pauseDuration_ = 0;
  int pauseCount_ = 0;
  int signalCount_ = 0;
  float spanStart_ = 0;
  float spanEnd_ = 0;
};
