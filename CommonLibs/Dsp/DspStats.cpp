/*
 * Computes statistics over a borrowed array of shorts or floats, reading each element as a float.
 * SetData or a constructor stores the pointer without copying, so the array must outlive the calls
 * that read it. StdDev draws on Variance and Variance on Mean, each keeping its result until the
 * next Reset or SetData, so values changed in place afterwards do not show in a kept result. Min
 * and Max scan the array at every call.
 */
#include "DspStats.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Trace.h"

namespace {

// Applies f to every element as a float, one loop per data kind.
template <class F>
void ForEach(const short* shorts, const float* floats, int count, F f) {
  // At most one pointer is set, since SetData resets both before storing its own; with neither
  // set, f is not called.
  if (shorts != nullptr)
    for (int i = 0; i < count; ++i) f(static_cast<float>(shorts[i]));
  else if (floats != nullptr)
    for (int i = 0; i < count; ++i) f(floats[i]);
}

}  // namespace

StatComputer::StatComputer() {
  Reset();
}

StatComputer::StatComputer(int count, const short* data) {
  SetData(count, data);
}

StatComputer::StatComputer(int count, const float* data) {
  SetData(count, data);
}

void StatComputer::Reset() {
  kind_ = kNone;
  count_ = 0;
  initialised_ = 0;
  mean_ = variance_ = stdDev_ = 0;
  max_ = -FLT_MAX;
  min_ = FLT_MAX;
  meanCached_ = varianceCached_ = stdDevCached_ = false;
  shorts_ = nullptr;
  floats_ = nullptr;
}

void StatComputer::SetData(int count, const short* data) {
  Reset();
  kind_ = kShort;
  // A negative count becomes 0, which leaves the object uninitialised, so the divisions by count_
  // are never reached with 0.
  count_ = std::max(count, 0);
  shorts_ = data;
  initialised_ = (count_ != 0 && data != nullptr) ? 1 : 0;
}

void StatComputer::SetData(int count, const float* data) {
  Reset();
  kind_ = kFloat;
  count_ = std::max(count, 0);
  floats_ = data;
  initialised_ = (count_ != 0 && data != nullptr) ? 1 : 0;
}

float StatComputer::Element(int i) const {
  if (!initialised_ || i < 0 || i >= count_) return 0;
  return kind_ == kShort ? static_cast<float>(shorts_[i]) : kind_ == kFloat ? floats_[i] : 0.0f;
}

float StatComputer::Mean() {
  if (!initialised_) {
    torvi::TraceText("StatComputer::Mean, not initialized");
    return 0;
  }
  if (!meanCached_) {
    // Summed in double: a sonagram holds millions of values, and a single-precision sum stops
    // growing once each value falls below its rounding step.
    double sum = 0;
    ForEach(shorts_, floats_, count_, [&](float v) { sum += v; });
    mean_ = static_cast<float>(sum / count_);
    meanCached_ = true;
  }
  return mean_;
}

float StatComputer::Variance() {
  if (!initialised_) {
    torvi::TraceText("StatComputer::Variance, not initialized");
    return 0;
  }
  // The sum of squared deviations is divided by the count, not the count less one: 1, 2, 3, 4 have
  // mean 2.5 and squares summing to 5, giving 1.25.
  if (!varianceCached_) {
    const double mean = Mean();
    double sum = 0;
    ForEach(shorts_, floats_, count_, [&](float v) {
      const double d = std::fabs(v - mean);
      sum += d * d;
    });
    variance_ = static_cast<float>(sum / count_);
    varianceCached_ = true;
  }
  return variance_;
}

float StatComputer::StdDev() {
  if (!initialised_) {
    torvi::TraceText("StatComputer::StdDev, not initialized");
    return 0;
  }
  if (!stdDevCached_) {
    const float variance = Variance();
    if (variance < 0) {
      torvi::TraceText("StatComputer::StandardDeviation(), variance < 0");
      return 0;
    }
    stdDev_ = std::sqrt(variance);
    stdDevCached_ = true;
  }
  return stdDev_;
}

float StatComputer::Min() {
  if (!initialised_) {
    torvi::TraceText("StatComputer::Min, not initialized");
    return 0;
  }
  // After a reset the start is FLT_MAX, so any smaller element replaces it.
  float m = min_;
  ForEach(shorts_, floats_, count_, [&](float v) { m = std::min(m, v); });
  min_ = m;
  return min_;
}

float StatComputer::Max() {
  if (!initialised_) {
    torvi::TraceText("StatComputer::Max, not initialized");
    return 0;
  }
  float m = max_;
  ForEach(shorts_, floats_, count_, [&](float v) { m = std::max(m, v); });
  max_ = m;
  return max_;
}

// With count 4, the data 0, 2, 2, 5 give 1, 0, 2, 0, the 5 being left out. The histogram must have
// room for count entries, and it stays untouched when -1 is returned.
int StatComputer::Distribution(int count, short* histogram) {
  if (kind_ != kShort) {
    torvi::TraceText("StatComputer::Distribution, array is not short integer");
    return -1;
  }
  if (!initialised_ || histogram == nullptr || count < 0) return -1;
  // Values serve as indices below, so a negative one has to be ruled out before counting starts.
  if (Min() < 0) {
    torvi::TraceText("StatComputer::Distribution, can't do it on negative datas");
    return -1;
  }
  std::fill(histogram, histogram + count, short{0});
  for (int i = 0; i < count_; ++i) {
    const int v = shorts_[i];
    // A 16-bit count stops at its largest value rather than wrapping to a negative one.
    if (v < count && histogram[v] < 32767) ++histogram[v];
  }
  return 0;
}
