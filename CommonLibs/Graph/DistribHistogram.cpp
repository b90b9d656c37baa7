/*
 * Sorts a set of floats into equal-width classes and derives their statistics. Values are
 * collected first, then Compute makes one pass for the extremes, class counts and mode and another
 * for the deviation. HorizontalExtent and GetText read what the last Compute left, so values added
 * since then show in neither the classes nor the mean.
 */
#include "DistribHistogram.h"

#include <cmath>
#include <cstdio>

#include "Trace.h"

void DistribHistogram::Reset(BOOL dropValues) {
  if (dropValues) values_.clear();
  highestClass_ = 0;
  mean_ = sd_ = modeCount_ = modeValue_ = 0;
  modeClass_ = 0;
  // The extremes start inverted, so the first value that Compute meets replaces both.
  smallest_ = FLT_MAX;
  origin_ = FLT_MAX;
  largest_ = -FLT_MAX;
  overflow_ = 0;
  counts_.fill(0);
}

void DistribHistogram::Compute(unsigned step) {
  Reset(FALSE);
  step_ = step != 0 ? step : 1;
  if (values_.empty()) return;
  const double s = step_;
  float smallest = values_[0];
  for (float v : values_)
    if (v < smallest) smallest = v;
  long long q = static_cast<long long>(smallest / s);
  // The cast rounds towards zero, so a negative quotient moves down one class to keep the origin
  // at or below the smallest value: -3 with step 2 gives -1, then -2, and an origin of -4.
  if (q < 0) --q;
  origin_ = static_cast<float>(q * s);
  double sum = 0;
  for (float v : values_) {
    sum += v;
    if (v < smallest_) smallest_ = v;
    if (v > largest_) largest_ = v;
    const double k = std::trunc((static_cast<double>(v) - origin_) / s);
    // Tested as a double before the cast, because converting an out-of-range value to int is
    // undefined. The negated form also sends NaN to the overflow.
    if (!(k >= 0 && k < kClassCount)) {
      ++overflow_;
      continue;
    }
    const int c = static_cast<int>(k);
    ++counts_[c];
    if (static_cast<unsigned>(c) > highestClass_) highestClass_ = static_cast<unsigned>(c);
    // The strict comparison leaves a tie with the class that reached the count first.
    if (counts_[c] > modeCount_) {
      modeClass_ = c;
      modeCount_ = static_cast<float>(counts_[c]);
      modeValue_ = static_cast<float>(c * s + origin_);
    }
  }
  if (overflow_ != 0)
    torvi::TraceFormat("GraphDistrib::Compute, %u values beyond the class table\n", overflow_);
  const double n = static_cast<double>(values_.size());
  const double mean = sum / n;
  double squares = 0;
  for (float v : values_) squares += (v - mean) * (v - mean) / n;
  mean_ = static_cast<float>(mean);
  sd_ = static_cast<float>(std::sqrt(squares));
}

void DistribHistogram::HorizontalExtent(unsigned width, float& from, float& to) const {
  if (values_.empty()) {
    from = 0;
    to = 100;
    return;
  }
  if (width == 0) width = 20;
  const float half = static_cast<float>(width) / 100.0f * mean_;
  from = mean_ - half;
  to = mean_ + half;
  if (from == to) {
    from = smallest_;
    to = largest_;
    if (from == to) {
      from -= 1;
      to += 1;
    }
  }
}

BOOL DistribHistogram::GetText(std::string& out, char decimal) const {
  out.clear();
  if (values_.empty()) return FALSE;
  const double n = static_cast<double>(values_.size());
  char line[96];
  for (unsigned k = 0; k <= highestClass_ && k < static_cast<unsigned>(kClassCount); ++k) {
    // The divisor counts overflowed values too, so the percentages can add up to less than 100.
    std::snprintf(line, sizeof line, "%d\t%f\n", static_cast<int>(k * step_), counts_[k] * 100.0 / n);
    out += line;
  }
  if (decimal != '.' && decimal != '\0')
    for (char& c : out)
      if (c == '.') c = decimal;
  return TRUE;
}
