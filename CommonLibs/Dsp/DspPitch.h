// cPitchDetector: the suite's F0 detector. It decides voicing frame by frame from the zero-crossing
// rate of the raw channel and the energy of a band-limited copy (the filtered channel), estimates
// F0 per voiced frame by the AMDF, smooths the track and corrects octave jumps, and in the cycle
// modes marks glottal cycles on the raw channel. Results are PitchPeriod records: F0 0 marks an
// unvoiced stretch; a fully unvoiced run ends with {d, d, 1}, a failed one with {0, 0, 0} and
// {d, d, -1}, d being the time of the last sample.
#pragma once

#include <vector>

#include "DataSignal.h"
#include "DspCycleRefine.h"
#include "DspPitchParams.h"
#include "WinTypes.h"

class cPitchDetector {
 public:
  // Defaults only: this detector cannot run.
  cPitchDetector();
  // Both channels given; each copied as gain x (x - offset).
  cPitchDetector(int fs, int n, const short* raw, int fsF, int nF, const short* filtered, short offset,
                 short gain, short offsetF, short gainF);
  // One channel: copied as gain x (x - offset), its DC removed; the filtered channel is a
  // compressed, low-passed (lowCut, or f0Max when not positive) and high-passed (highCut > 0)
  // copy (filterKind 1), or a FIR band-pass from highCut to lowCut (filterKind 2).
  cPitchDetector(int fs, int n, const short* samples, short offset, short gain, float highCut, float lowCut,
                 short filterKind);
  // One channel taken as it is; for an EGG ("glo ") the filtered channel is a fourth-order Bessel
  // band-pass from 50 Hz to lowCut within [100, 3000] Hz, for any other channel the filtering
  // above with a 50 Hz high-pass.
  cPitchDetector(int fs, int n, const short* samples, float lowCut, FOURCC channelCode);
  ~cPitchDetector();
  cPitchDetector(const cPitchDetector&) = delete;
  cPitchDetector& operator=(const cPitchDetector&) = delete;

  int SetRawSignal(int fs, int n, const short* samples);
  int SetRawSignal(int fs, int n, const short* samples, short offset, short gain);
  int RefreshRawSignalData(const short* samples);
  int SetFilteredSignal(int fsF, int nF, const short* samples, short offsetF, short gainF);
  int RefreshFilteredSignalData(const short* samples);

  int SetVxMode(int mode);
  int SetDetectionMode(int mode);
  // 0 keeps the current limit; both within [30, 3000] Hz with f0Min below 0.9 x f0Max.
  int SetPitchLimits(float f0Min, float f0Max);
  int SetZcrWeight(float weight);
  int SetVoicingWeights(float zcrWeight, float energyWeight);
  int SetGrainSize(short grain);
  // Running-median length, made odd; 0: no smoothing and no octave correction.
  void SetMedianSize(int length);
  int SetAnalysisFrame(float frameStep, short framesPerWindow);
  int AdjustAnalysisFrameToBuffer(float frameStep, int n, int fs);
  int AdjustAnalysisFrameToSamplingRate(float frameStep, int rate);
  int ApplySettings(int stretchToBuffer);

  // Detection and finishing of the records; 0 or -1.
  int Run();
  // Detection without finishing; the median F0 of the records (unvoiced zeros included), 0 on failure.
  float DetectMedianF0();
  PitchPeriod* GetResults() { return results_.data(); }
  int GetResultCount() const { return resultCount_; }
  // How far each record's boundaries may be off (ms, one standard error each), beside the
  // records, one entry per record: where the cycles were marked and aligned on speech (detection
  // modes 2 and 4); empty otherwise.
  const std::vector<BoundaryUncertainty>& GetBoundaryUncertainty() const { return uncertainty_; }

  int IsNotValid() const { return valid_ ? 0 : 1; }
  // Writes "3.2.2.0" (8 bytes with the terminating NUL).
  void GetVersion(char* text) const;
  void Reserved() {}

 private:
  void installDefaults();
  void finishConstruction();
  int prepareFilteredChannel();
  int removeOffset();
  int signalFiltering(short* destination, float highCut, float lowCut, short kind);
  int checkAndPrepareDoubleChannelPitchDetection();
  int prepareArrays(int size);
  int voicingDecision();
  int doubleChannelPitchDetection();
  int AMDFdetection(const short* samples, int rate, int count, const PitchParams& params);
  int prepareRawSigForAMDF(std::vector<short>& lowPassed);
  int cyclesDetection(const short* samples, int fs, int n, const PitchParams& params);
  void appendFailureRecords();
  void finalizeResults();
  bool reserveResults(int count);
  float lastSampleTime() const;

  // A channel as the detector keeps it: its own copy of gain x (x - offset).
  struct Channel {
    int n = 0;
    int fs = 0;
    std::vector<short> samples;
    short offset = 0;
    short gain = 1;
  };
  int setChannel(Channel& channel, int fs, int n, const short* samples, short offset, short gain,
                 const char* badParameters, const char* noMemory);
  int refreshChannel(Channel& channel, const short* samples, const char* nullPointers);

  int valid_ = 0;
  char version_[4] = {'3', '2', '2', '0'};
  int ready_ = 0;
  Channel raw_;
  Channel filtered_;
  PitchParams params_;
  int rawFrameSamples_ = 0;
  int filteredFrameSamples_ = 0;
  unsigned medianLength_ = 0;
  short grain_ = 1;
  std::vector<short> voicing_;
  int voicingFrameCount_ = 0;
  // Whether a loud frame that crosses zero like noise is still voiced when it repeats itself.
  bool repetitionVoices_ = true;
  FrameGrid grid_;
  std::vector<PitchPeriod> results_;
  std::vector<BoundaryUncertainty> uncertainty_;  // beside results_, or empty
  int resultCount_ = 0;
};

// Sign changes over count samples divided by count; a sample <= 0 is non-positive and the state
// before the first sample is positive.
float ZeroCrossingRate(const short* x, int count);
// Sign changes per sample that carry the signal across a band of half its RMS on either side of
// zero: a voice with noise riding on it changes sign often within the band, while noise alone
// crosses the band about as often as it crosses zero. The voicing decision counts these, so that
// a noisy vowel is not taken for a fricative.
float SettledCrossingRate(const short* x, int count);
// Square root of the sum of squares, divided by count (not the RMS).
float FrameEnergy(const short* x, int count);
// Running median of odd length over the F0 of the records; the first and last length / 2 keep
// their values, and every median is taken over the unsmoothed values.
void MedianSmoothF0(PitchPeriod* records, int count, unsigned length);
// Doubles the F0 of the stretches of each voiced run that fell an octave (a factor 1.7) below
// their neighbour, from the record nearest the run's reference F0 outwards; never halves a value
// and never follows a neighbour that is itself an octave above the reference.
void CorrectOctaveJumps(PitchPeriod* records, int count, float frameStep);
