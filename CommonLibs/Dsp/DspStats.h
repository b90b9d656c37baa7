// StatComputer: mean, variance, deviation, extremes and distribution of an array of 16-bit
// integers or floats that it does not own, each computed once and cached.
#pragma once

class StatComputer {
 public:
  StatComputer();
  StatComputer(int count, const short* data);
  StatComputer(int count, const float* data);

  // Back to no data: nothing cached, extremes at their starting values.
  void Reset();
  // Resets, then takes the array; initialised only when the count and the pointer are non-zero.
  void SetData(int count, const short* data);
  void SetData(int count, const float* data);

  // Each answers 0 with a trace when there is no data.
  float Mean();
  float Variance();  // population variance
  float StdDev();
  float Min();
  float Max();
  // Counts each value v of 16-bit, non-negative data in histogram[v] (values at or above count
  // are left out); 0, or -1 with a trace when the data are floats or hold a negative value.
  int Distribution(int count, short* histogram);

  // Element i as a float (0 without data).
  float Element(int i) const;
  int GetCount() const { return count_; }

 private:
  enum Kind { kShort = 0, kFloat = 1, kNone = 3 };

  Kind kind_ = kNone;
  int count_ = 0;
  int initialised_ = 0;
  float mean_ = 0;
  float variance_ = 0;
  float stdDev_ = 0;
  float max_ = 0;
  float min_ = 0;
  bool meanCached_ = false;
  bool varianceCached_ = false;
  bool stdDevCached_ = false;
  const short* shorts_ = nullptr;
  const float* floats_ = nullptr;
};
