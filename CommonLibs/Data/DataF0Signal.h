// An F0 signal ("f0  ") from F0 period records: one point (period start ms, F0 Hz) per record,
// sampled at a channel's rate over its duration with each value held until the next point, the
// records attached as its period table. The F0 tracks that the programs derive from speech or
// from the EGG are all made this way.
#pragma once

#include <memory>

#include "DataSignal.h"

// Null without records, rate or duration.
std::unique_ptr<DataSignal> F0SignalFromPeriods(const PitchPeriod* periods, int count, unsigned rate,
                                                float durationMs);
