// The EGG program's computations that need no engine: the F0 of a recording found period by
// period on its EGG, and the F0 and closed-quotient signals rebuilt from their records.
#pragma once

#include <memory>
#include <vector>

#include "DataSignal.h"

// The detector's low-pass cut c and F0 maximum m for the EGG's F0: both 500 Hz without an F0
// signal; with one, m = 1.1 x its largest value and c = a + max(2 s, 0.2 a) (a the mean of its
// values in (100, 1000) Hz, s the deviation of those in (60, 1000) Hz), each at least 100 Hz.
void EggF0Limits(const DataSignal* f0, float* lowCut, float* f0Max);

// The EGG's F0 periods by cycle marking on the EGG ("glo " detector). -1 with the periods
// unchanged when the detector cannot be made; otherwise the periods are replaced by the run's,
// and a failed run or one that marks no voiced period leaves none and returns -1.
int ComputeEggF0Periods(const DataSignal& egg, const DataSignal* f0, std::vector<PitchPeriod>* periods);

// The periods the zone's measures read: each from one closing of a measured cycle to the next,
// on the closed-quotient pass's rise at its level (EggClosingInstant). The cycle marks sit on a
// cycle's largest sample, which noise moves along a flat contact phase; the edge it does not.
// An unvoiced period fills each gap between measured cycles. Empty without a measured cycle.
std::vector<PitchPeriod> ClosingEdgePeriods(const DataSignal& egg, const EggCycle* cycles, int count, float level);

// The "f0  " signal of the periods over the EGG's duration: F0 source code 3 (from the EGG), the
// periods as its table, the EGG's acquisition descriptor, empty texts. Null without periods.
std::unique_ptr<DataSignal> MakeEggF0Signal(const DataSignal& egg, const PitchPeriod* periods, int count);

// The "eggw" signal of the cycle records over the EGG's duration: per record (closing instant,
// closed quotient) when measured, else (cycle start, 0), each held until the next; the records
// attached, the EGG's acquisition descriptor, empty texts. Null without records.
std::unique_ptr<DataSignal> MakeClosedQuotientSignal(const DataSignal& egg, const EggCycle* cycles, int count);
