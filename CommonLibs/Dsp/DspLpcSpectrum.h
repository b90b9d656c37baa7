// cLpcSpectrum: the LPC spectral envelope g / |A| of a short 16-bit frame, on the bins of the
// suite's FFT magnitude spectra (bin i stands for (rate / 2) x i / bin count).
#pragma once

#include <memory>
#include <vector>

class cFourier;
class cLPC;
class cSignalWindowing;

class cLpcSpectrum {
 public:
  // Valid for an order of 1 to 64 and a frame longer than the order. A pre-emphasis coefficient
  // above 0 filters the frame in place before the analysis.
  cLpcSpectrum(int n, int order, float preEmphasis);
  ~cLpcSpectrum();
  cLpcSpectrum(const cLpcSpectrum&) = delete;
  cLpcSpectrum& operator=(const cLpcSpectrum&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }

  // The envelope of n samples (their pre-emphasis written back into the frame): bin-count values
  // owned by this object, valid until the next call; null for a null frame or an invalid object.
  float* Compute(short* frame, short offset);

  int GetSpectrumSize() const { return binCount_; }
  int GetFFTSize() const { return N_; }

 private:
  int valid_ = 0;
  int p_ = 0;
  int n_ = 0;
  int N_ = 0;
  int binCount_ = 0;
  float preEmphasis_ = 0;
  std::unique_ptr<cSignalWindowing> window_;
  std::vector<float> work_;  // the windowed frame, then the padded coefficients, then the envelope
  std::unique_ptr<cLPC> lpc_;
  std::unique_ptr<cFourier> fourier_;
};
