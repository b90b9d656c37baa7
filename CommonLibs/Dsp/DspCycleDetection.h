// cCycleDetection: glottal cycles from the F0 detector's frame records. Inside each voiced run it
// places one boundary per expected period on the raw channel, walking back and forth from a
// reference point (on the waveform's minima, on its maxima with shape and depth tests for EGG
// signals, or on the zero crossings of a low-passed copy), marks each boundary on its sample and
// reads the marks in time order into one PitchPeriod record per cycle.
#pragma once

#include <vector>

#include "DataSignal.h"
#include "DspCycleRefine.h"
#include "DspPitchParams.h"
#include "DspScratchBuffer.h"

class cCycleDetection {
 public:
  // frames holds frameCount records and one spare, which becomes an unvoiced sentinel.
  cCycleDetection(const short* samples, int fs, int n, const PitchParams* params, const FrameGrid* grid,
                  PitchPeriod* frames, int frameCount);

  int IsNotValid() const { return valid_ ? 0 : 1; }
  // Method 0 minima, 1 maxima, 2 zero crossings; returns the cycle record count or -1.
  int pitchDetectionByCycle(int method);
  PitchPeriod* GetCycles() { return cycles_.data(); }
  // How far each cycle record's boundaries may be off, one entry per record (AlignCycleBoundaries;
  // empty where the method does not align them).
  const std::vector<BoundaryUncertainty>& GetBoundaryUncertainty() const { return uncertainty_; }
  // Peak amplitude (raw magnitude, read on the voice's band: cCyclePeak) and peak time of every
  // voiced cycle, over the span of the cycle's own response (ResponseSpanOffset), the time kept
  // within the record; returns the record count. Where the cycles were marked on speech (methods
  // 0 and 2), the amplitudes of each run of a dozen cycles or more are read again on the run's
  // prediction residual, in the same unit, so that breath noise shaped like the voice does not
  // pass for changes of level (the peak times stay those of the peaks).
  int computeAmplitudes();

 private:
  void markByMinima(int s, int e);
  void markByPeaks(int s, int e);
  void markByZeroCrossings(int s, int e);
  // How the marks of the voiced run [s, e) (and of its margins) change from cycle to cycle: the
  // mean |T(i) - T(i-1)| relative to the frames' period there. DBL_MAX where they leave a fifth
  // of the run uncovered or more than 3 % of the cycles stray by over 20 % from that period.
  // alternation, when given, receives the correlation of each period's deviation from the frames'
  // period with the next one's: about -0.5 where misplaced boundaries make the deviations, about 0
  // where the voice's own perturbation does.
  double markingRoughness(int s, int e, double* alternation = nullptr) const;
  // Roughness (see above) up to which the first marking of a run is kept without trying another,
  // beyond the perturbation of most voices, and the alternation below which the roughness is
  // taken for misplaced boundaries; beyond kRoughMarking, another marking is tried whatever the
  // alternation (a marking half a period out of phase for a few cycles does not alternate).
  static constexpr double kSmoothMarking = 0.015;
  static constexpr double kAlternating = -0.3;
  static constexpr double kRoughMarking = 0.05;
  // Marks the run [s, e) again, its margins cleared, one whole period at a time: each boundary
  // where the period of waveform after it best matches the one after the boundary before.
  void markByPeriodMatching(int s, int e);
  // The period (samples, real) the frames give around sample k: the median F0 of the voiced
  // frames within kRunPeriodFrames of its frame; 0 when none is voiced.
  double runPeriod(int k) const;
  static constexpr int kRunPeriodFrames = 10;
  // The expected period (samples) at sample k, 0 where the frame is unvoiced; method 1 places
  // samples in frames by the real frame step, the others by the whole-sample step.
  int periodAt(int k, bool realStep) const;
  // The end of [s, e) trimmed to the samples the whole-sample step places in voiced frames: past
  // the run's last frame it reads frames that the real step leaves out of the run.
  int anchorEnd(int s, int e) const;
  float frameF0(int frame) const;
  bool peakTest(int j, int period) const;
  int peakDepth(int j, int d) const;
  void mark(int k, int code, int fraction = 0);
  void setCode(int k, int code);
  int code(int k) const { return marks_[k] % 10; }

  int valid_ = 0;
  const short* x_ = nullptr;
  int fs_ = 0;
  int n_ = 0;
  const PitchParams* params_ = nullptr;
  const FrameGrid* grid_ = nullptr;
  PitchPeriod* frames_ = nullptr;
  int frameCount_ = 0;
  std::vector<PitchPeriod> cycles_;
  std::vector<BoundaryUncertainty> uncertainty_;  // beside cycles_
  int cycleCount_ = 0;
  int method_ = -1;  // the last marking method
  int minLag_ = 0;
  int maxLag_ = 0;
  std::vector<short> marks_;
  torvi::dsp::ScratchBuffer<short> filtered_;  // the low-passed copy of a run (markByZeroCrossings), kept for the next
  double stepD_ = 0;
  int stepI_ = 0;
};

// A mark is 10 x fraction + code; the fraction places the boundary after the marked sample in
// hundredths of a sample.
enum CycleMarkCode {
  kMarkCycle = 1,       // closes a cycle and opens the next
  kMarkOnset = 2,       // opens a cycle
  kMarkAfterGap = 3,    // closes an unvoiced stretch and opens a cycle
  kMarkLast = 4,        // closes a cycle, opens none
};

// Reads n marks in sample order into records (their size is the capacity, grown by 256 records
// when needed); cycles of F0 outside [f0Min, f0Max] get F0 0. Returns the record count, or -1
// when the records cannot grow.
int DecodeCycleMarks(const short* marks, int n, int fs, float f0Min, float f0Max,
                     std::vector<PitchPeriod>& records);

// Position, in hundredths of a sample after the first, of the zero crossing between two
// successive values a and b; 0 when they do not cross.
int CrossingFraction(int a, int b);

// Joins two or three successive voiced records, each shorter than 3/4 of the period of the voiced
// records around it (the median of up to eight on each side) and together that period within
// 12 %, into one record: a frame whose F0 reads an octave high makes the marking step by half a
// period and place a boundary inside a cycle. Returns the new count of the first count records,
// -1 when memory runs out.
int JoinSplitCycles(std::vector<PitchPeriod>& records, int count, float f0Min, float f0Max);

// Cuts each voiced record that spans two or three periods of the voiced records around it (the
// median of up to eight on each side, within 12 %) into as many equal records: the marking steps
// from one cycle to the next by the frames' F0, and a frame read an octave low makes it step over
// a cycle. Returns the new count of the first count records, -1 when memory runs out.
int SplitSkippedCycles(std::vector<PitchPeriod>& records, int count, float f0Min, float f0Max);
