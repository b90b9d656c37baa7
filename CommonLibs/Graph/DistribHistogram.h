// The numbers behind a distribution graph: the values, their classes of a fixed width and
// their statistics (mean, population standard deviation, mode class, extremes), and the text
// the engine copies. Class k holds the values v with trunc((v - origin) / step) = k.
#pragma once

#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "WinTypes.h"

class DistribHistogram {
 public:
  static constexpr int kClassCount = 2000;

  DistribHistogram() { Reset(TRUE); }

  // With dropValues the values go too; the classes and statistics always.
  void Reset(BOOL dropValues);
  void AddValue(float value) { values_.push_back(value); }
  // Classes and statistics of the values held with that class width (a step of 0 counts as
  // 1). Values whose class lies beyond the table are left out of the classes (never written
  // past it) but kept in the statistics; their number is OverflowCount.
  void Compute(unsigned step);
  // Horizontal extent of a graph: mean -/+ width percent of the mean (a width of 0 is 20);
  // a mean of 0 (or a range that would have no width) shows the values' extremes instead.
  void HorizontalExtent(unsigned width, float& from, float& to) const;
  // One line per class from 0 to the highest: class index x step, a TAB, the percentage.
  // FALSE and an empty text without values. A decimal separator other than '.' replaces it.
  BOOL GetText(std::string& out, char decimal) const;

  unsigned GetValueCount() const { return static_cast<unsigned>(values_.size()); }
  const std::vector<float>& Values() const { return values_; }
  float GetMean() const { return mean_; }
  float GetStandardDeviation() const { return sd_; }
  double GetMode() const { return modeValue_; }
  float GetModeCount() const { return modeCount_; }
  int GetModeClass() const { return modeClass_; }
  float GetMinimum() const { return smallest_; }
  float GetMaximum() const { return largest_; }
  float GetOrigin() const { return origin_; }
  unsigned GetStep() const { return step_; }
  unsigned GetHighestClass() const { return highestClass_; }
  unsigned GetClassCount(int k) const { return k >= 0 && k < kClassCount ? counts_[k] : 0; }
  const std::array<unsigned, kClassCount>& Counts() const { return counts_; }
  void SetCounts(const std::array<unsigned, kClassCount>& counts) { counts_ = counts; }
  unsigned OverflowCount() const { return overflow_; }

 private:
  std::vector<float> values_;
  std::array<unsigned, kClassCount> counts_{};
  float mean_ = 0;
  float sd_ = 0;
  float modeCount_ = 0;
  float modeValue_ = 0;
  int modeClass_ = 0;
  float smallest_ = FLT_MAX;
  float largest_ = -FLT_MAX;
  float origin_ = FLT_MAX;
  unsigned step_ = 2;
  unsigned highestClass_ = 0;
  unsigned overflow_ = 0;
};
