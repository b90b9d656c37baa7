// A recording as the EGG program reads it, generated with known truth: speech with pauses from the
// layout helper, its intensity, and a piecewise-linear EGG whose closures are the speech's own
// glottal closures, so the F0, jitter and closed quotient of any span are known. Its F0 track
// starts each period at a plateau middle and marks every pause with one unvoiced period.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DataSignal.h"
#include "SyntheticEgg.h"
#include "SyntheticSpeech.h"

namespace torvi::test {

struct EggRecording {
  SyntheticSpeech speech;
  PiecewiseEgg egg;
  // One closure group per phonation.
  std::vector<std::vector<EggClosure>> groups;
  std::vector<PitchPeriod> periods;

  double DurationMs() const { return speech.DurationMs(); }
  std::unique_ptr<DataSignal> Wave() const;
  std::unique_ptr<DataSignal> Intensity() const;
  std::unique_ptr<DataSignal> Egg() const;
  // The "f0  " track of the periods with F0 source code a + 2 b.
  std::unique_ptr<DataSignal> F0(int a, int b) const;

  // The true mean closed quotient at the level of the cycles whose closing instant lies in
  // (t0, t1); the mean F0 and the local jitter factor (%) of the realised cycles starting in
  // [t0, t1).
  double TrueClosedQuotient(double t0, double t1, double level) const;
  double TrueMeanF0(double t0, double t1) const;
  double TrueJitterFactor(double t0, double t1) const;
};

// Two phonations of one man (/a/ at 120 Hz with 1 % jitter, /e/ at 135 Hz with 0.6 % jitter)
// between pauses of 400, 300 and 450 ms, at 44.1 kHz.
SpeechLayout EggSampleLayout();
// One sustained /a/ of a man at f0Hz with the given jitter, 1.6 s between pauses of 300 ms, at
// 44.1 kHz.
SpeechLayout SustainedEggLayout(double f0Hz, double jitterPercent, std::uint32_t seed);
EggRecording MakeEggRecording(const SpeechLayout& layout, const PiecewiseEggShape& shape = PiecewiseEggShape());

// Writes stem.wa1, stem.int, stem.egg and, with withF0, stem.f0 of source code a + 2 b; false
// when a file cannot be written.
bool WriteEggRecording(const EggRecording& recording, const std::string& stem, bool withF0, int a = 1, int b = 1);

}  // namespace torvi::test
