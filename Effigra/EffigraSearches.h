// The searches of the glottal efficiency program over the 16-bit codes of one signal and its rate,
// free of pages and markers: the pressure peak near a time and its refinement, the end of the
// pressure build-up, the intensity plateau after it, and the measures of the results table. Every
// index they compute stays inside the samples; a time past the end counts as the last sample.
#pragma once

#include <span>
#include <string>

#include "DataSignal.h"

namespace effigra {

struct Samples {
  std::span<const short> codes;
  unsigned rate = 0;
  // The index of a time (ms) as the signal files count it, clipped to the samples.
  unsigned IndexOf(float ms) const;
  float TimeOf(unsigned index) const;
  static Samples Of(const DataSignal& signal);
};

// The peak of the pressure near t: the nearer crossing of the code `threshold` (1 hPa) forward or
// backward, refined; t's own sample when neither side reaches it. A crossing at the very last
// sample counts as none forward.
float FindPressurePeak(const Samples& pressure, float t, short threshold);
// The largest sample of the hump around k above the level halfway between sample k and the
// smallest code within 500 ms; k itself with fewer than 3 samples.
unsigned RefinePeak(const Samples& pressure, unsigned k);
// The time after t at which the pressure falls below `threshold`.
float FindPressureEnd(const Samples& pressure, float t, short threshold);
// The intensity plateau after t: around the largest code within 300 ms, where it stays at 90 % of
// it, found twice (the second time around the largest code of the first zone).
void FindIntensityZone(const Samples& intensity, float t, float* begin, float* end);

// Brings a signal to `durationMs` at its own rate: cut, or padded with its last sample (its zero
// code when it has none). A signal without a rate, or a duration of no sample, is left alone.
void EqualiseLength(DataSignal& signal, float durationMs);

// What the results table shows in its value row (2) and time row (3), columns 1 to 8, from the
// signals and the markers' times (0: no marker).
struct Markers {
  float peak = 0;
  float intensityStart = 0, intensityWidth = 0;
  float airflowStart = 0, airflowWidth = 0;
  float f0Start = 0, f0Width = 0;
};
struct Results {
  float pressure = 0, intensity = 0, airflow = 0;
  std::string value[9];
  std::string time[9];
};
Results ComputeResults(const DataSignal* pressure, const DataSignal* intensity, const DataSignal* airflow,
                       const DataSignal* f0, const Markers& markers);

}  // namespace effigra
