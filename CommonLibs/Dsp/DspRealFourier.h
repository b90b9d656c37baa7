// cRealFourier: the magnitude spectrum of a real frame of n points (zero-padded to N, the power
// of two at or above n) by one complex transform of N/2 points, the frame's even and odd samples
// as its real and imaginary parts, and the split of that transform into the N/2 + 1 bins of the
// real frame. The complex transform is the suite's radix-2 one, with twiddles from the same
// constant, its values kept as separate real and imaginary arrays and its twiddles stage by stage,
// so that the compiler vectorises the butterflies. The window is applied as the frame is packed,
// and the scaling and magnitudes are taken in the split's own pass.
#pragma once

#include <vector>

class cRealFourier {
 public:
  explicit cRealFourier(int n);
  ~cRealFourier();
  cRealFourier(const cRealFourier&) = delete;
  cRealFourier& operator=(const cRealFourier&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }
  int GetFrameLength() const { return n_; }
  int GetSize() const { return N_; }
  int GetSpectrumSize() const { return N_ / 2 + 1; }

  // What the split writes for each bin: the magnitude divided by N, or its square root (the
  // sonagram's value, whose 20 log10 of the square is the level in dB).
  enum class Output { kMagnitude, kRootMagnitude };

  // The spectrum of frame[i] x window[i], i < n (a null window: none), into out[0 .. N/2].
  // The object's buffers are used, so one object serves one thread at a time.
  void Compute(const float* frame, const float* window, float* out, Output output);

 private:
  // The windowed frame into bit-reversed order, through the transform's first two stages.
  void Pack();
  // The stages from the third on.
  void Transform();

  int valid_ = 0;
  int n_ = 0;
  int N_ = 1;
  int M_ = 0;                    // N / 2 complex points
  std::vector<int> reversed_;    // bit-reversed place of each of the M points
  std::vector<float> stageRe_;   // twiddles of the stage of half-size h at [h, 2h)
  std::vector<float> stageIm_;
  std::vector<float> splitCos_;  // cos and sin of 2 pi k / N, k = 0 .. M
  std::vector<float> splitSin_;
  std::vector<float> padded_;   // the windowed frame, zero-padded to N
  std::vector<float> re_;
  std::vector<float> im_;
};
