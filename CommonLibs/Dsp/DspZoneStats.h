// Statistics of an analysis zone that several analysis programs show: the mean and deviation of
// an intensity signal, the voiced periods as distribution input and first-return map, and the
// mean spectrum of a speech signal. Plain functions over the signal objects and period records;
// a measure that cannot be computed is DBL_MAX, which FormatMeasure shows as "-".
#pragma once

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include "DataSignal.h"

constexpr double kUndefinedMeasure = DBL_MAX;

// One value in its format, or "-" when undefined (DBL_MAX, infinite or not a number).
std::string FormatMeasure(const char* format, double value);
inline bool IsDefined(double v) { return v < DBL_MAX && v > -DBL_MAX && v == v; }

// Mean and deviation (root of the mean squared difference) of the signal's values from the index
// of t0 to the index of t1 (exclusive), both limited to the signal's own sample count; undefined
// without a signal or when that span holds no sample.
double GetMeanIntensity(const DataSignal* intensity, float t0, float t1);
double GetStdDevIntensity(const DataSignal* intensity, float t0, float t1);

// The voiced periods (F0 not 0) that start in [t0, t1): their (start ms, F0 Hz) for a
// distribution, and the first-return map pairing each with the previous voiced one across
// unvoiced periods, whose axes run from mean - mean x w / 100 to mean + mean x w / 100 Hz.
struct F0Walks {
  std::vector<std::pair<float, float>> distribution;
  std::vector<std::pair<float, float>> scatter;
  double mean = 0;  // mean F0 of the voiced periods, the first included; 0 when none
  float axisMin = 0;
  float axisMax = 0;
  bool HasVoiced() const { return !distribution.empty(); }
};
F0Walks ComputeF0Walks(const PitchPeriod* records, int count, float t0, float t1, float widthPercent);

// The mean spectrum of the speech over [t0, t1] (t1 limited to its duration): frames of n samples
// from the index of t0, advancing by n / 2 while a frame ends before the index of t1; only when
// the zone lasts at least n samples. Each frame takes (sample - zero code) x 16, saturated, when
// the zero code exceeds 2000 (12-bit offset data), else the sample; each magnitude becomes its
// level in dB (0 when not above 0); the frame spectra are averaged. Bin i stands for
// rate / 2 x i / bin count Hz. False, *out untouched, when no frame fits.
struct MeanSpectrum {
  std::vector<std::pair<float, float>> points;  // (Hz, dB)
  float maxHz = 6000;                            // the horizontal scale: rate / 2, at most 6000
};
bool ComputeMeanSpectrum(const DataSignal& speech, float t0, float t1, int n, MeanSpectrum* out);
