// cSignalSynthesis: test signals of 16-bit samples at a set sampling rate (sine, triangle, square,
// sawtooth, noise, impulse, step), optionally shaped by a linear fade or by a logarithmic attack
// and an exponential decay. The phonetogram plays its target note through it.
#pragma once

#include <vector>

class cSignalSynthesis {
 public:
  // The level, relative to full, that the exponential decay reaches at the last sample. A type of
  // its own so that an attack-and-decay call can never resolve to the linear fade.
  struct EndRatio {
    double value;
  };

  explicit cSignalSynthesis(unsigned fs);
  ~cSignalSynthesis();
  cSignalSynthesis(const cSignalSynthesis&) = delete;
  cSignalSynthesis& operator=(const cSignalSynthesis&) = delete;

  // Waveform 0 sine, 1 triangle, 2 square, 3 sawtooth, 4 noise, 5 impulse, 6 step. Returns the
  // samples (owned by this object, valid until the next generation) or null: a duration not above
  // 0 keeps the previous samples; an unknown waveform keeps the new, unwritten ones.
  short* GenerateSignal(int waveform, float durationMs, short amplitude, float frequencyHz);

  // Linear fade-in over the first rise ms and fade-out over the last fall ms.
  short* RampSlope(float riseMs, float fallMs);
  // Logarithmic rise over the first attack ms, then an exponential decay reaching about the end
  // ratio of the level at the last sample.
  short* RampSlope(float attackMs, EndRatio endRatio);

  short* GetSamples() { return samples_.empty() ? nullptr : samples_.data(); }
  int GetSampleCount() const { return count_; }
  unsigned GetSamplingRate() const { return fs_; }

 private:
  std::vector<short> samples_;
  unsigned fs_ = 0;
  int count_ = 0;
  float durationMs_ = 0;
  float frequencyHz_ = 0;
  short amplitude_ = 0;
};
