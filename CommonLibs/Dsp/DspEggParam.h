// cEggParam: the closed quotient of an electroglottograph (EGG) signal, glottal cycle by glottal
// cycle. The cycles come from F0 periods (the EGG's own, another channel's, or a detection on the
// EGG); each inner cycle gets its closing, opening and next closing instants by a criterion level
// between the cycle's minimum and the level at its boundary, and one EggCycle record.
#pragma once

#include <vector>

#include "DataSignal.h"

class cEggParam {
 public:
  // Cycles from the signal's own F0 periods, or, when it has none, from an F0 detection on the
  // EGG within [f0Min, f0Max] Hz (30 to 3000).
  cEggParam(DataSignal* egg, float f0Min, float f0Max);
  // Cycles from the given F0 periods; the F0 limits follow from their F0 values.
  cEggParam(DataSignal* egg, int count, const PitchPeriod* periods);
  ~cEggParam();
  cEggParam(const cEggParam&) = delete;
  cEggParam& operator=(const cEggParam&) = delete;

  // Words 3 to 6 of every record for the level, a fraction strictly between 0 and 1; 0, or -1
  // with "ComputeClosedQuotient : Bad threshold" and the records unchanged.
  int ComputeClosedQuotient(float level);

  int IsNotValid() const { return valid_ ? 0 : 1; }
  unsigned GetCycleCount() const { return static_cast<unsigned>(cycles_.size()); }
  // Owned by the object; null without records.
  const EggCycle* GetCycles() const { return cycles_.empty() ? nullptr : cycles_.data(); }
  float GetF0Minimum() const { return f0Min_; }
  float GetF0Maximum() const { return f0Max_; }

 private:
  int CopySignal(DataSignal* egg);
  int DetectPeriods();
  int PrepareResults(const PitchPeriod* periods, int count);

  int valid_ = 0;
  int rate_ = 0;
  int count_ = 0;
  std::vector<short> samples_;
  float level_ = 0.35f;
  float f0Min_ = 30.0f;
  float f0Max_ = 3000.0f;
  std::vector<EggCycle> cycles_;
};

// The crossing searches over samples[a .. b] (single precision, in fractional samples). Rising:
// the first sample above low + (high - low) x level, low = samples[a], high = samples[b]; falling:
// the first sample below it, low = samples[b], high = samples[a]. Each interpolates between that
// sample and the one before; none found gives b, and a hit on samples[a] itself gives a.
float EggRisingCrossing(const short* samples, int a, int b, float level);
float EggFallingCrossing(const short* samples, int a, int b, float level);
// The closing instant on the rise from samples[a] (an open phase's minimum) to samples[b] (the
// contact), in fractional samples: where a straight line fitted to the rise's samples between 20
// and 80 % of its span, around the rising crossing, meets the same level. Noise on one sample
// moves the crossing between two samples far more than the line; a rise with fewer than three
// such samples gives the rising crossing itself.
float EggClosingInstant(const short* samples, int a, int b, float level);
// The first index of the smallest sample of [from, to); (from + to) / 2 when the range is empty
// or no sample lies below 32767.
int EggMinimumIndex(const short* samples, int from, int to);
