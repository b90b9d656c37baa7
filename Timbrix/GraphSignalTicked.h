// The speech oscillogram of the voice quality profile: a signal graph that, once zoomed in below
// 10 samples per pixel, marks the start of each voiced period with a tick rising from the bottom
// edge and each period's amplitude peak with a tick hanging from the top edge, so the periods the
// jitter and shimmer rest on can be checked by eye.
#pragma once

#include "DataSignal.h"
#include "GraphSignal.h"

class cPitchDetector;

class GraphSignalTicked : public GraphSignal {
 public:
  GraphSignalTicked(DataSignal* signal, int ownsSignal, int f0Ticks, int amplitudeTicks);
  ~GraphSignalTicked() override;

  // The records are borrowed: they belong to the F0 signal or to the detector, which outlive the
  // graph's use of them. A null table or a count of 0 removes the ticks.
  void SetPeriods(int count, const PitchPeriod* records);
  void SetPeriodsFromDetector(cPitchDetector* detector);
  void SetF0Ticks(int on);
  void SetAmplitudeTicks(int on);
  int GetF0Ticks() const { return f0Ticks_; }
  int GetAmplitudeTicks() const { return amplitudeTicks_; }
  int GetPeriodCount() const { return periodCount_; }

  // Index of the period holding t, or of the period before the gap holding t; clamped to the table.
  int FindPeriod(float t) const;

  void Draw(CDC* pDC) override;

 private:
  int periodCount_ = 0;
  const PitchPeriod* periods_ = nullptr;
  DataSignal* signal_ = nullptr;
  int f0Ticks_ = 0;
  int amplitudeTicks_ = 0;
};
