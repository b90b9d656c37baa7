// cLPC: an all-pole model of one frame by the autocorrelation method and the Levinson-Durbin
// recursion. The model is A(z) = 1 + a1 z^-1 + ... + ap z^-p.
#pragma once

#include <vector>

class cLPC {
 public:
  // The highest order a caller's fixed coefficient array of 65 values can hold.
  static constexpr int kMaxOrder = 64;

  // Valid for a frame of at least one sample and an order of 1 to 64.
  cLPC(int n, int order);
  ~cLPC();
  cLPC(const cLPC&) = delete;
  cLPC& operator=(const cLPC&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }
  int GetOrder() const { return p_; }

  // Fills coefficients[0 .. p] with 1, a1 .. ap and returns the final prediction error e[p]; a
  // silent frame (r[0] = 0) gives all-zero coefficients and 0. Null frame or invalid object: 0.
  float Compute(const float* frame, float* coefficients);

  // r[i] = sum of x[j] x[j + i] over the frame, i = 0 .. p.
  void Autocorrelation(const float* frame, float* r) const;
  // The recursion from r[0 .. p]: prediction errors e[0 .. p] and coefficients[0 .. p]. It stops
  // at an order whose error is no longer above 0, keeping the coefficients found so far.
  void Durbin(const float* r, float* e, float* coefficients);
  // Logs a model whose error grows at some order, or ends below 0; 1 when it did.
  int Stability(const float* e) const;

 private:
  int valid_ = 0;
  int n_ = 0;
  int p_ = 0;
  // Sums and recursion run in double precision: a voiced frame at a high sampling rate is
  // predictable to 1 part in 10^6 or better, and single-precision rounding of that size turns
  // the error negative part-way, leaving an empty envelope.
  void AutocorrelationOf(const float* frame, double* r) const;
  void DurbinOf(const double* r, double* e, double* a);
  template <class T>
  int StabilityOf(const T* e) const;

  std::vector<double> r_;
  std::vector<double> a_;
  std::vector<double> e_;
  std::vector<double> k_;
  std::vector<double> matrix_;  // (p + 1) x (p + 1): column i holds the coefficients of order i
};
