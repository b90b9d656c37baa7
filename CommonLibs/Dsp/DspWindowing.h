// cSignalWindowing: a symmetric Hamming window of n points applied to 16-bit frames.
#pragma once

#include <vector>

class cSignalWindowing {
 public:
  explicit cSignalWindowing(int n);
  ~cSignalWindowing();
  cSignalWindowing(const cSignalWindowing&) = delete;
  cSignalWindowing& operator=(const cSignalWindowing&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }

  // The mode that callers ask for the window with.
  static constexpr short kHammingMode = 1;

  // Mode 2: out[i] = x[i] - offset (no window); any other mode: (x[i] - offset) * w[i].
  void ApplyWindow(short mode, const short* x, short offset, float* out) const;

  float* GetWindow() { return table_.data(); }
  const float* GetWindow() const { return table_.data(); }
  int GetLength() const { return n_; }

 private:
  int valid_ = 0;
  int n_ = 0;
  std::vector<float> table_;  // n values and one spare
};
