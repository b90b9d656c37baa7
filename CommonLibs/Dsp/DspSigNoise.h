// How much of a voice signal is periodic and how much is noise, measured two ways: cycle by cycle
// in time (each cycle against the average of its neighbours) and frame by frame in the spectrum
// (energy in the harmonics of the F0 peak against the total).
#pragma once

#include <vector>

#include "DataSignal.h"
#include "WinTypes.h"

// One cycle of the temporal method.
struct CycleNoiseRatio {
  float start = 0;  // ms, copied from the cycle record
  float end = 0;    // ms
  // Periodic to noise energy; FLT_MAX when the noise energy is 0, kTooFewCycles when fewer than
  // 26 cycles took part, 1.0 for the record that closes a voiced run.
  float ratio = 0;

  static constexpr float kTooFewCycles = 1.1754944e-38f;  // the smallest normal float
  static constexpr float kRunEnd = 1.0f;
};

// One frame of the spectral method; a field that cannot be computed is 0.
struct SignalRatioFrame {
  float f0 = 0;                  // Hz; -1 when no F0 peak lies in the search band
  float signalRatio = 0;         // harmonic energy, % of the total
  float signalRatioAbove1k = 0;  // the same from the 1000 Hz bin up
  float nne = 0;                 // normalised noise energy, 10 log10(noise / total), dB
};

class cSigNoise {
 public:
  // The samples are borrowed; valid when they are given and n and fs are non-zero.
  cSigNoise(DWORD n, DWORD fs, const short* samples);
  ~cSigNoise();
  cSigNoise(const cSigNoise&) = delete;
  cSigNoise& operator=(const cSigNoise&) = delete;

  int IsValid() const { return valid_; }

  // Temporal method over the cycle records (borrowed until the next run); 0 or -1.
  int ExtractPeriodicAndNoiseWithTemporalMethod(int count, const PitchPeriod* records);
  const CycleNoiseRatio* GetCycleRatios() const { return ratios_.data(); }
  int GetCycleRatioCount() const { return ratioCount_; }
  // The two parts of the last temporal run, n samples each (empty before the first run).
  const short* GetPeriodicPart() const { return periodic_.data(); }
  const short* GetNoisePart() const { return noise_.data(); }

  // Spectral method over [t1, t2] ms in frames of window ms (at least 4096 samples), F0 searched
  // in [fLow, fHigh) Hz; 0 or -1.
  int ExtractSignalRatio(float t1, float t2, float window, float fLow, float fHigh);
  const SignalRatioFrame* GetSignalRatioFrames() const { return frames_.data(); }
  unsigned GetSignalRatioFrameCount() const { return frameCount_; }

 private:
  int valid_ = 0;
  DWORD n_ = 0;
  DWORD fs_ = 0;
  const short* samples_ = nullptr;
  std::vector<short> periodic_;
  std::vector<short> noise_;
  std::vector<CycleNoiseRatio> ratios_;
  int ratioCount_ = 0;
  const PitchPeriod* cycles_ = nullptr;
  int cycleCount_ = 0;
  int frameLength_ = 0;
  int firstSample_ = 0;
  int endSample_ = 0;
  std::vector<SignalRatioFrame> frames_;
  unsigned frameCount_ = 0;
};
