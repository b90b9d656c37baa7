// Filterng: the filter toolbox for 16-bit signals: windowed-sinc FIR filters applied by FFT
// overlap-add, running-mean low-pass and DC removal, fourth-order Butterworth filters and a
// bilinear-transform IIR filter (Butterworth or Bessel, orders 1 to 9).
// Every operation returns 0 on success and -1, with a trace line, on a refused argument.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "DspFourier.h"
#include "MathComplex.h"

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

// IirDesign: the coefficients of a recursive filter of the Butterworth, Chebyshev or Bessel
// family (low-pass, band-pass, high-pass or band-stop), by the bilinear transform. A design of its
// own, apart from Filterng::BilinearFilter; its results need not match that one to the last bit.
class IirDesign {
 public:
  enum Family { kButterworth = 1, kChebyshev = 2, kBessel = 3 };
  enum Response { kLowPass = 1, kBandPass = 2, kHighPass = 3, kBandStop = 4 };

  // Each value is taken only when valid (family 1 to 3, response 1 to 4, order >= 0, fs >= 0,
  // each corner in [0, fs / 2), ripple >= 0, and above 0 for Chebyshev); otherwise the previous
  // value stays. The corners are ordered so that f1 <= f2: a single corner (low-pass, high-pass)
  // is the upper one, f2.
  void SetParameters(int family, int response, int order, double fs, double f1, double f2, double rippleDb);
  double Nyquist() const { return fs_ / 2.0; }

  // 0 on success; -1 with a trace when the parameters cannot be designed (no sampling rate or
  // corner, a band without width, an order beyond the tables, a Bessel band-pass or band-stop),
  // leaving an order 0 filter that passes nothing.
  int Design();

  // Index = power of z^-1, 0 .. Order().
  const double* Numerator() const { return numerator_.data(); }
  const double* Denominator() const { return denominator_.data(); }
  // The degree of the coefficient polynomials: n, or 2 ceil(n / 2) for a Bessel filter, whose
  // first-order section is a biquad with a common (1 + z^-1) or (1 - z^-1) factor.
  int Order() const { return order_; }

  // |H(e^jw)| of the designed coefficients, gain included, at f Hz.
  double Magnitude(double f) const;

  // The coefficient table (and the roots of a Butterworth or Chebyshev design) as trace texts.
  void Print() const;

  static constexpr int kMaxCoefficients = 50;

 private:
  int DesignBessel();
  int DesignPoleZero();

  int family_ = kButterworth;
  int response_ = kLowPass;
  int n_ = 0;
  double f1_ = 0.0;
  double f2_ = 0.0;
  double fs_ = 0.0;
  double rippleDb_ = 0.0;

  int order_ = 0;
  std::vector<double> numerator_ = std::vector<double>(kMaxCoefficients, 0.0);
  std::vector<double> denominator_ = std::vector<double>(kMaxCoefficients, 0.0);
  // z-plane roots of a Butterworth or Chebyshev design: the poles, then the zeros.
  std::vector<MathComplex> roots_;
  int poleCount_ = 0;
};

// IirFilter: runs designed coefficients over 16-bit samples in direct form.
class IirFilter {
 public:
  // The flag is kept for the callers' convention; the output is always held here until
  // TakeOutput() hands it over.
  explicit IirFilter(bool ownsOutput) : ownsOutput_(ownsOutput) {}

  // 1 on success; 0 with "SetSignal : bad parameters" when fs, n or samples is 0 or null (the
  // samples are borrowed), "SetSignal : N.E.M" when the output cannot be allocated. The output
  // holds n zeros until Run.
  int SetSignal(double fs, int n, const short* samples);
  // y[i] = (sum b[j] x[i-j] - sum_{j>=1} a[j] y[i-j]) / a[0], j = 0 .. order, with the past
  // outputs kept unrounded; each stored output is rounded to the nearest (floor(y + 0.5)) and
  // saturated to 16 bits. 1 on success, 0 without signal or usable coefficients, or with
  // "Filtrage : N.E.M".
  int Run(const double* numerator, const double* denominator, int order);

  const short* Output() const { return output_.data(); }
  std::vector<short> TakeOutput() { return std::move(output_); }
  bool OwnsOutput() const { return ownsOutput_; }

 private:
  bool ownsOutput_;
  double fs_ = 0.0;
  int n_ = 0;
  const short* input_ = nullptr;
  std::vector<short> output_;
};
