// cFourier: in-place radix-2 complex FFT of N points (N the power of two at or above the size
// asked for), with a quarter-period twiddle table, and the magnitude spectrum of real frames.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

// One complex value as the spectra store it: real part, then imaginary part.
struct FftComplex {
  float re;
  float im;
};

namespace torvi::dsp {
// Resizes without throwing: false when the memory is not there, so callers can write their
// "N.E.M" trace and stay invalid instead of letting an exception cross the layer.
template <class T>
bool TryResize(std::vector<T>& v, std::size_t count) {
  try {
    v.assign(count, T{});
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// 2π as the analysis programs always used it: the FFT twiddles and the analysis windows come from
// it, so that spectra stay comparable with earlier results to the last float bit.
inline constexpr double kTwiddleTwoPi = 6.283185307;
}  // namespace torvi::dsp

class cFourier {
 public:
  explicit cFourier(int n);
  ~cFourier();
  cFourier(const cFourier&) = delete;
  cFourier& operator=(const cFourier&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }

  // In place on N values; scale 1 divides every output by N.
  void ForwardFFT(FftComplex* x, int scale);
  void InverseFFT(FftComplex* x, int scale);

  // The caller's frame must hold N floats: values n .. N - 1 are zeroed in it. Returns the
  // N/2 + 1 magnitudes, owned by this object and valid until the next call; null frame: null.
  float* GetMagnitudeSpectrum(float* frame, int scale);

  int GetSize() const { return N_; }
  int GetSpectrumSize() const { return spectrumSize_; }

 private:
  void FFT(FftComplex* x, int sign, int scale);

  int valid_ = 0;
  std::vector<FftComplex> twiddle_;  // N/4 + 1 values
  std::vector<FftComplex> work_;     // N values and one spare
  std::vector<float> magnitude_;     // N values and one spare
  int n_ = 0;
  int N_ = 1;
  int spectrumSize_ = 1;
};
