// Melody target points of an utterance: from F0 values at a fixed frame step, a few (time, F0)
// targets through which a quadratic spline (the melody) passes. One candidate per frame by
// quadratic regression in a moving window with low outliers removed, then one target per
// stretch of similar candidates.
#pragma once

#include <vector>

struct PitchPeriod;

// A point of the model: x a fractional frame index (candidates) or ms (targets), y the F0 in Hz.
struct MomelPoint {
  float x = 0;
  float y = 0;
};

// A segment's target before it is placed in time, with the number of candidates behind it.
struct MomelTarget {
  double x = 0;
  double f0 = 0;
  int weight = 0;
};

namespace torvi::momel {

constexpr float kMinimumF0 = 50.0f;

// Ceiling of plausible F0: 1.2 x the largest value of the median-filtered contour that is not
// an isolated peak (more than 20 % above the next lower value), at least 100 Hz; 500 Hz when
// the working copy cannot be made.
float lookForLowestPercentile(const float* f0, int n);

// One candidate per frame, (0, 0) when the frame gives none. Frames outside [0, n) read as
// unvoiced. -1 when the working arrays cannot be made.
int EstimateCandidates(const float* f0, int n, int windowFrames, int halfWindow, float ceiling,
                       std::vector<MomelPoint>* candidates);

// Segment boundaries of the candidates, 0 first and n last, grouping with halfWindow frames.
std::vector<int> SegmentBoundaries(const MomelPoint* candidates, int n, int halfWindow);

// The targets of the segments in increasing x: a target whose x is not after the previous one
// replaces it when it stands for more candidates, else it is dropped.
std::vector<MomelTarget> ReduceCandidates(const MomelPoint* candidates, int n, int halfWindow);

}  // namespace torvi::momel

class cMomel {
 public:
  // F0 values in Hz at one frame per stepMs (0 = unvoiced); window and reduced window in ms.
  cMomel(int n, const float* f0, float windowMs, float reducedWindowMs, float stepMs);
  // The F0 of each period record, one record per frame.
  cMomel(int n, const PitchPeriod* periods, float windowMs, float reducedWindowMs, float stepMs);
  ~cMomel();
  cMomel(const cMomel&) = delete;
  cMomel& operator=(const cMomel&) = delete;

  int SetInputData(int n, const float* f0, float windowMs, float reducedWindowMs, float stepMs);
  int prepareArray();
  int SetWindowFrames(int frames);

  // Candidates then reduction: 0, or -1.
  int Run();

  // (time ms, F0 Hz) in increasing time, GetTargetCount of them.
  const MomelPoint* GetTargets() const { return targets_.empty() ? nullptr : targets_.data(); }
  int GetTargetCount() const { return targetCount_; }
  int IsNotValid() const { return valid_ ? 0 : 1; }

 private:
  void Construct(int n, const float* f0, float windowMs, float reducedWindowMs, float stepMs);

  int valid_ = 0;
  int count_ = 0;
  // Input F0, non-finite values stored as 0. The regression windows are clipped to it, which
  // reads exactly like zero padding of any width: frames without F0 never enter a fit, and they
  // count alike in every round of outlier removal.
  std::vector<float> f0_;
  float windowMs_ = 0;
  float stepMs_ = 0;
  float reducedWindowMs_ = 0;  // kept with the settings; the grouping uses half the window
  int windowFrames_ = 0;
  int halfWindow_ = 0;
  std::vector<MomelPoint> targets_;
  int targetCount_ = 0;
};
