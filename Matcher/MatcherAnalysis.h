// The vowel feedback's numerics, free of windows: one frame of live speech turned into its FFT
// spectrum and LPC envelope in dB up to the visible maximum frequency, the first two formants
// picked on the envelope, and the silence calibration that sets the level under which a frame
// counts as silence. Every frequency follows the rate of the recorder feeding the blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "WinTypes.h"

class MatcherAnalysis {
 public:
  // A first difference of kFrameSamples samples gives kFrameLength values.
  static constexpr int kFrameSamples = 513;
  static constexpr int kFrameLength = 512;
  static constexpr int kLpcOrder = 24;
  // Hamming window of the FFT spectrum.
  static constexpr short kFftWindow = 1;
  // The lowest level drawn (dB); the envelope is drawn this much below its raw level.
  static constexpr float kFloorDb = -20;
  static constexpr float kEnvelopeOffsetDb = 20;
  // PickFormants keeps at most this many peaks, for envelopes of fewer than kMaxBins bins.
  static constexpr int kMaxPeaks = 10;
  static constexpr int kMaxBins = 2048;

  struct Frame {
    // The linear envelope of every bin, for the formant picking.
    std::vector<float> envelope;
    // The plotted points: frequency, envelope level and spectrum level of each bin up to the
    // visible maximum.
    std::vector<float> frequencies;
    std::vector<float> envelopeDb;
    std::vector<float> spectrumDb;
    // The loudest envelope level up to and including the first bin past the visible maximum.
    float maximumDb = kFloorDb;
  };

  // The difference of two samples held to 16 bits: a full-scale step keeps its sign.
  static short Difference(short current, short previous);
  // The first difference of the first kFrameSamples samples (count at least that).
  static bool FirstDifference(const short* samples, int count, std::vector<short>* out);
  // Analyses the first kFrameSamples samples at `rate` Hz, plotting up to `visibleMaxHz`. False
  // for a short or null span or a zero rate.
  static bool AnalyseFrame(const short* samples, int count, unsigned rate, float visibleMaxHz, Frame* out);
  // The envelope's level in dB as drawn, and the spectrum's.
  static float EnvelopeLevelDb(float value);
  static float SpectrumLevelDb(float value);
  // The first two peaks of the envelope, bin q at (rate / 2) x q / binCount. 1 with two peaks or
  // more, else 0 with f1 and f2 untouched; 0 for fewer than 3 bins or kMaxBins or more.
  static BOOL PickFormants(float rate, int binCount, const float* envelope, float* f1, float* f2);
};

// The silence measured at the start of each session: requested at the start, begun by the first
// block, it lasts kDurationMs; the loudest frame after kListenFromMs, plus kMarginDb, becomes the
// noise floor. The clock is given by the caller.
class MatcherCalibration {
 public:
  static constexpr std::uint32_t kDurationMs = 3000;
  static constexpr std::uint32_t kListenFromMs = 2000;
  static constexpr float kMarginDb = 10;
  static constexpr float kInitialFloorDb = -20;

  enum class Outcome {
    kIdle,         // no calibration: the frame shows formants when above the floor
    kCalibrating,  // the silence request stays: SecondsLeft() to show
    kFinished,     // the floor is set with this frame: the labels come back
  };

  // A new session: the floor back to its initial level, the calibration awaiting its first block.
  void Request();
  // The first block after a request starts the count.
  void BeginIfRequested(std::uint32_t nowMs);
  // Takes one frame's loudest envelope level.
  Outcome Update(std::uint32_t nowMs, float frameMaximumDb);
  bool IsRequested() const { return state_ == State::kRequested; }
  bool IsRunning() const { return state_ == State::kRunning; }
  bool IsActive() const { return state_ != State::kIdle; }
  int SecondsLeft() const { return secondsLeft_; }
  float GetFloorDb() const { return floorDb_; }

 private:
  enum class State { kIdle, kRequested, kRunning };
  State state_ = State::kIdle;
  std::uint32_t startMs_ = 0;
  int secondsLeft_ = 0;
  float floorDb_ = kInitialFloorDb;
};
