// The computations of the maximal phonation time program over its signals, free of pages and
// cursors: the longest voiced stretch of an F0 track, short breaks bridged, and the measures of
// a zone (duration, mean F0, mean intensity, egressive volume and mean airflow).
#pragma once

#include "DataSignal.h"

namespace sustora {

// Walks the F0 track in 1 ms steps; a break of at most maxBreakMs ms is bridged. On a run that
// ended before the last millisecond, *begin and *end get its start and the first unvoiced ms and
// the answer is true; a run still voiced at the end of the track is no candidate, and without any
// ended run both are left as they were (false).
bool FindLongestVoicedRun(const DataSignal& f0, float maxBreakMs, float* begin, float* end);

struct PhonationMeasures {
  float duration = 0;       // s
  float meanF0 = 0;         // Hz, of the values strictly between 30 and 1200 Hz
  float meanIntensity = 0;  // dB, of the values strictly between 10 and 120 dB
  float volume = 0;         // dm3, the positive (egressive) flow only
  float meanAirflow = 0;    // dm3/s, volume over duration
};

// Over [t0, t1) in ms, t0 <= t1; all zero when t0 equals t1. A missing signal leaves its
// measures at zero.
PhonationMeasures ComputePhonationMeasures(const DataSignal* f0, const DataSignal* intensity,
                                           const DataSignal* airflow, float t0, float t1);

}  // namespace sustora
