// cSigFFTcompute: the normalised magnitude spectrum of one 16-bit frame (window, zero padding
// to the transform size, FFT, magnitudes divided by N).
#pragma once

#include <memory>
#include <vector>

class cFourier;
class cSignalWindowing;

class cSigFFTcompute {
 public:
  explicit cSigFFTcompute(int n);
  ~cSigFFTcompute();
  cSigFFTcompute(const cSigFFTcompute&) = delete;
  cSigFFTcompute& operator=(const cSigFFTcompute&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }

  // Frame of n samples; window mode as cSignalWindowing::ApplyWindow. Returns N/2 + 1
  // magnitudes owned by this object, valid until the next call; null frame: null.
  float* ComputeSpectrum(const short* frame, short mode);

  int GetSize() const { return N_; }
  int GetSpectrumSize() const { return spectrumSize_; }

 private:
  int valid_ = 0;
  int N_ = 0;
  int spectrumSize_ = 0;
  std::unique_ptr<cSignalWindowing> window_;
  std::vector<float> work_;  // room for the frame and its zero padding up to N
  std::unique_ptr<cFourier> fourier_;
};
