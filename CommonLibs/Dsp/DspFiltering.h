// Filterng: the filter toolbox for 16-bit signals: windowed-sinc FIR filters applied by FFT
// overlap-add, running-mean low-pass and DC removal, fourth-order Butterworth filters and a
// bilinear-transform IIR filter (Butterworth or Bessel, orders 1 to 9).
// Every operation returns 0 on success and -1, with a trace line, on a refused argument.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "DspFourier.h"

class Filterng {
 public:
  // Serves every operation except the FIR ones.
  Filterng();
  // FIR filters of `length` taps; length + 1 must be a power of two (255: blocks of 256, FFT 512).
  explicit Filterng(int length);
  ~Filterng();
  Filterng(const Filterng&) = delete;
  Filterng& operator=(const Filterng&) = delete;

  int IsNotValid() const { return valid_ ? 0 : 1; }

  // Four cascaded running means whose widths follow the cut-off fc (Hz) at rate fs.
  int QuickLowPassSignalFiltering(float fc, float fs, int n, const short* in, short* out) const;
  // The input minus a running mean of 2 fs / fc samples.
  int QuickHighPassSignalFiltering(float fc, float fs, int n, const short* in, short* out) const;
  // Removes the mean; in == out is allowed.
  int QuickCutDC(float fs, int n, const short* in, short* out) const;
  // Fourth-order Butterworth high-pass; the first 20 ms of `in` are faded in, in place.
  int HighPass4Butterworth(float fc, float fs, int n, short* in, short* out) const;
  // Fourth-order Butterworth low-pass, its delay taken out; the first 20 ms of `in` are faded in.
  int LowPass4Butterworth(float fc, float fs, int n, short* in, short* out) const;
  // kind 0 low-pass at f1, 1 high-pass at f1, 2 band-pass from f1 to f2; family 3 Bessel,
  // anything else Butterworth; order 1 to 9. in == out is allowed.
  int BilinearFilter(float f1, float f2, float fs, int n, const short* in, short* out, int kind,
                     int family, int order) const;

  // FIR filters (need the constructor with a length).
  int bandPassSignalFiltering(float f1, float f2, float fs, int n, const short* in, short* out);
  int lowPassSignalFiltering(float fc, float fs, int n, const short* in, short* out);
  // kind 0 low-pass, else high-pass; fc normalised to the sampling rate.
  int DesignLowOrHighPassFilter(int kind, float fc);
  // kind 2 band-pass, else band-reject; f1, f2 normalised to the sampling rate.
  int DesignBandPassOrRejectFilter(int kind, float f1, float f2);

 private:
  int DesignWindowedSinc(double centreTap, bool complement, const std::function<double(int)>& sideTap);
  int ApplyFir(int n, const short* in, short* out);

  int valid_ = 0;
  int L_ = 0;
  int B_ = 0;
  int M_ = 0;
  std::unique_ptr<cFourier> responseFourier_;
  std::vector<FftComplex> coefficients_;  // the filter's response H, M values
  std::unique_ptr<cFourier> dataFourier_;
};
