#include "DspFiltering.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

#include "DspWindowing.h"
#include "Trace.h"

namespace {

constexpr int kMaxOrder = 9;
// Blocks over which QuickCutDC averages; each block weighs one whatever its length.
constexpr int kDcBlock = 16384;

bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

short Saturate(long long v) {
  return static_cast<short>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX));
}

// Saturates, then truncates toward zero.
short SaturateTruncate(double v) {
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  if (std::isnan(v)) return 0;
  return static_cast<short>(static_cast<int>(v));
}

// A running-mean width from its computed value: at least one sample, at most `limit`.
int Width(float w, int limit) {
  if (!(w >= 1.0f)) return 1;
  if (w >= static_cast<float>(limit)) return limit;
  return static_cast<int>(w);
}

// Truncated float mean of an integer sum.
short Mean(long long sum, int count) {
  return static_cast<short>(static_cast<int>(static_cast<float>(sum) / static_cast<float>(count)));
}

// One running mean of width d over work[0 .. n-1]; the mean of the d samples starting at j lands
// at out[j + h]. The first h + 1 values hold the first mean and the last d values the mean of the
// last d samples, so the edges stay at the signal's level. A signal no longer than the width gives
// its own mean.
void RunningMeanPass(const short* work, int n, int d, int h, short* out) {
  if (n <= d) {
    long long all = 0;
    for (int j = 0; j < n; ++j) all += work[j];
    std::fill(out, out + n, Mean(all, n));
    return;
  }
  long long s = 0;
  for (int j = 0; j < d; ++j) s += work[j];
  std::fill(out, out + h + 1, Mean(s, d));
  for (int j = 1; j <= n - d; ++j) {
    s += work[j + d - 1] - work[j - 1];
    out[j + h] = Mean(s, d);
  }
  std::fill(out + (n - d), out + n, Mean(s, d));
}

// The analogue prototypes 1 / sum q[m] s^m, q[0] = 1, normalised to -3 dB at 1 rad/s.
constexpr double kButterworth[kMaxOrder + 1][kMaxOrder + 1] = {
    {1},
    {1, 1},
    {1, 1.4142, 1},
    {1, 2, 2, 1},
    {1, 2.6131, 3.4142, 2.6131, 1},
    {1, 3.2361, 5.2361, 5.2361, 3.2361, 1},
    {1, 3.8637, 7.4641, 9.1416, 7.4641, 3.8637, 1},
    {1, 4.4938, 10.0973, 14.5909, 14.5909, 10.0973, 4.4938, 1},
    {1, 5.1256, 13.1362, 21.8443, 25.6861, 21.8443, 13.1362, 5.1256, 1},
    {1, 5.7585, 16.5805, 31.1606, 41.9822, 41.9822, 31.1606, 16.5805, 5.7585, 1},
};
constexpr double kBessel[kMaxOrder + 1][kMaxOrder + 1] = {
    {1},
    {1, 1},
    {1, 1.3616, 0.618},
    {1, 1.7556, 1.2327976, 0.3606876},
    {1, 2.1138, 1.91491832, 0.89947682, 0.19013321},
    {1, 2.4266, 2.61733615, 1.58802263, 0.5505878373, 0.089079144},
    {1, 2.7033, 3.32166252, 2.394436192, 1.078733342, 0.2916126808, 0.03753685229},
    {1, 2.9509, 4.01909506, 3.294528608, 1.767652789, 0.6259481961, 0.1368210925, 0.01441816476},
    {1, 3.1794, 4.71730775, 4.285163351, 2.620020738, 1.110669212, 0.3210218945, 0.05832322359,
     0.005150916018},
    {1, 3.3909, 5.411107461, 5.351861985, 3.629731692, 1.758405842, 0.6115865348, 0.1481394956,
     0.02283398531, 0.001720617956},
};

// A digital section y[i] = gain * sum b[k] x[i-k] - sum a[k] y[i-k] (a[0] = 1), zero initial
// state. The histories live here, so a section may write over the array it reads.
struct IirSection {
  int order = 0;
  double gain = 1.0;
  double b[kMaxOrder + 1] = {};
  double a[kMaxOrder + 1] = {};
  double xh[kMaxOrder + 1] = {};  // xh[k - 1] = x[i - k]
  double yh[kMaxOrder + 1] = {};

  double Next(double x) {
    double forward = b[0] * x;
    double feedback = 0.0;
    for (int k = 1; k <= order; ++k) {
      forward += b[k] * xh[k - 1];
      feedback += a[k] * yh[k - 1];
    }
    const double y = gain * forward - feedback;
    Push(x, y);
    return y;
  }
  void Push(double x, double y) {
    for (int k = order - 1; k > 0; --k) {
      xh[k] = xh[k - 1];
      yh[k] = yh[k - 1];
    }
    xh[0] = x;
    yh[0] = y;
  }
};

// Bilinear transform s = c (1 - 1/z) / (1 + 1/z) of the prototype q of the given order; a
// high-pass is the low-pass mirrored about a quarter of the rate (odd coefficients negated).
IirSection DesignSection(int order, const double* q, double c, bool highPass) {
  IirSection section;
  section.order = order;
  double denominator[kMaxOrder + 1] = {};
  for (int m = 0; m <= order; ++m) {
    double poly[kMaxOrder + 1] = {1.0};  // (1 - z)^m (1 + z)^(order - m), z standing for 1/z
    for (int f = 0; f < order; ++f) {
      const double sign = f < m ? -1.0 : 1.0;
      for (int k = f + 1; k > 0; --k) poly[k] += sign * poly[k - 1];
    }
    const double weight = q[m] * std::pow(c, m);
    for (int k = 0; k <= order; ++k) denominator[k] += weight * poly[k];
  }
  section.gain = 1.0 / denominator[0];
  double binomial = 1.0;
  for (int k = 0; k <= order; ++k) {
    section.b[k] = binomial;
    section.a[k] = denominator[k] * section.gain;
    binomial = binomial * (order - k) / (k + 1);
    if (highPass && k % 2 == 1) {
      section.b[k] = -section.b[k];
      section.a[k] = -section.a[k];
    }
  }
  return section;
}

// One bilinear section over the signal: outputs saturated to 16 bits and truncated toward zero,
// the unsaturated values kept in the recursion.
void RunBilinear(IirSection section, int n, const short* in, short* out) {
  bool warnedAfterStart = false;
  for (int i = 0; i < n; ++i) {
    const double y = section.Next(in[i]);
    if (y > 32767.0 || y < -32768.0) {
      if (i < section.order || !warnedAfterStart) torvi::TraceText("Signal surtension\n");
      if (i >= section.order) warnedAfterStart = true;
    }
    out[i] = SaturateTruncate(y);
  }
}

short RoundSaturate(double y) { return SaturateTruncate(y + 0.5); }

// Fades in the first 20 ms so that the filter does not ring on a signal that starts off zero.
void FadeIn(float fs, int n, short* in) {
  const int m = static_cast<int>(std::min(fs * 20.0 / 1000.0, static_cast<double>(INT_MAX)));
  for (int i = 0; i < m && i < n; ++i) {
    in[i] = static_cast<short>(static_cast<int>(static_cast<double>(i) / m * in[i]));
  }
}

}  // namespace

Filterng::Filterng() : valid_(1) {}

Filterng::Filterng(int length) {
  // length + 1 a power of two, and 2 (length + 1) still an int
  if (length < 1 || length >= (1 << 29) || ((length + 1) & length) != 0) {
    torvi::TraceText("Filterng::Bad filter size");
    return;
  }
  L_ = length;
  B_ = length + 1;
  M_ = 2 * B_;
  responseFourier_ = std::unique_ptr<cFourier>(new (std::nothrow) cFourier(M_));
  dataFourier_ = std::unique_ptr<cFourier>(new (std::nothrow) cFourier(M_));
  if (!responseFourier_ || responseFourier_->IsNotValid() || !dataFourier_ || dataFourier_->IsNotValid()) {
    torvi::TraceText("Filterng:: Fourier classes not valid");
    return;
  }
  if (!torvi::dsp::TryResize(coefficients_, static_cast<std::size_t>(M_))) {
    torvi::TraceText("Filterng::N.E.M");
    return;
  }
  valid_ = 1;
}

Filterng::~Filterng() = default;

int Filterng::QuickLowPassSignalFiltering(float fc, float fs, int n, const short* in, short* out) const {
  if (!Positive(fc) || !Positive(fs) || n <= 0 || in == nullptr || out == nullptr) {
    torvi::TraceText("QuickLowPassSignalFiltering : bad parameters");
    return -1;
  }
  std::vector<short> work;
  if (!torvi::dsp::TryResize(work, static_cast<std::size_t>(n))) {
    torvi::TraceText("QuickLowPassSignalFiltering : N.E.M");
    return -1;
  }
  // The four passes go back and forth between work and out, the first from in (which out may be)
  // and the last into out: no pass copies its result.
  const short* source = in;
  for (int i = 4; i <= 7; ++i) {
    // The width is a 16-bit count: saturated there rather than wrapped.
    const int d = Width(4.0f * fs / (2.0f * fc * static_cast<float>(i)), SHRT_MAX);
    short* const target = i % 2 == 0 ? work.data() : out;
    RunningMeanPass(source, n, d, d / 2, target);
    source = target;
  }
  return 0;
}

int Filterng::QuickHighPassSignalFiltering(float fc, float fs, int n, const short* in, short* out) const {
  if (!Positive(fc) || !Positive(fs) || n <= 0 || in == nullptr || out == nullptr) {
    torvi::TraceText("QuickHighPassSignalFiltering : bad parameters");
    return -1;
  }
  std::vector<short> mean;
  if (!torvi::dsp::TryResize(mean, static_cast<std::size_t>(n))) {
    torvi::TraceText("QuickHighPassSignalFiltering : N.E.M");
    return -1;
  }
  RunningMeanPass(in, n, Width(2.0f * fs / fc, INT_MAX), 0, mean.data());
  for (int j = 0; j < n; ++j) out[j] = Saturate(static_cast<long long>(in[j]) - mean[j]);
  return 0;
}

int Filterng::QuickCutDC(float fs, int n, const short* in, short* out) const {
  if (!Positive(fs) || n <= 0 || in == nullptr || out == nullptr) {
    torvi::TraceText("QuickCutDC : bad parameters");
    return -1;
  }
  double sumOfMeans = 0.0;
  int blocks = 0;
  for (int start = 0; start < n; start += kDcBlock) {
    const int count = std::min(kDcBlock, n - start);
    long long sum = 0;
    for (int i = start; i < start + count; ++i) sum += in[i];
    sumOfMeans += static_cast<double>(sum) / count;
    ++blocks;
    if (n - start <= kDcBlock) break;
  }
  const int d = static_cast<int>(sumOfMeans / blocks + 0.5);
  if (d == 0) {
    if (out != in) std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(short));
    return 0;
  }
  for (int i = 0; i < n; ++i) out[i] = Saturate(static_cast<long long>(in[i]) - d);
  return 0;
}

int Filterng::HighPass4Butterworth(float fc, float fs, int n, short* in, short* out) const {
  // A cut-off at or above half the rate would give an unstable recursion.
  if (!Positive(fc) || !Positive(fs) || fc >= fs / 2.0f || n <= 0 || in == nullptr || out == nullptr) {
    torvi::TraceText("HighPass4Butterworth : bad parameters");
    return -1;
  }
  FadeIn(fs, n, in);
  IirSection section = DesignSection(4, kButterworth[4], std::tan(std::numbers::pi * fc / fs), true);
  for (int i = 0; i < n; ++i) {
    if (i < 4) {
      section.Push(in[i], in[i]);
      out[i] = in[i];
    } else {
      out[i] = RoundSaturate(section.Next(in[i]));
    }
  }
  return 0;
}

int Filterng::LowPass4Butterworth(float fc, float fs, int n, short* in, short* out) const {
  if (!Positive(fc) || !Positive(fs) || fc >= fs / 2.0f || n <= 0 || in == nullptr || out == nullptr) {
    torvi::TraceText("LowPass4Butterworth : bad parameters");
    return -1;
  }
  FadeIn(fs, n, in);
  IirSection section = DesignSection(4, kButterworth[4], 1.0 / std::tan(std::numbers::pi * fc / fs), false);
  // The output is advanced by the filter's group delay; out[i - advance] is written once in[i]
  // has been read, so in == out is safe.
  const double delay = std::min(0.4 / fc * fs + 0.5, static_cast<double>(INT_MAX));
  const int advance = static_cast<int>(delay);
  short last = 0;
  for (int i = 0; i < n; ++i) {
    if (i < 4) {
      section.Push(in[i], in[i]);
      last = in[i];
    } else {
      last = RoundSaturate(section.Next(in[i]));
    }
    if (i >= advance) out[i - advance] = last;
  }
  for (int i = std::max(0, n - advance); i < n; ++i) out[i] = last;
  return 0;
}

int Filterng::BilinearFilter(float f1, float f2, float fs, int n, const short* in, short* out, int kind,
                             int family, int order) const {
  if (!Positive(fs) || n <= 0 || in == nullptr || out == nullptr || !Positive(f1) || f1 > fs / 2.0f ||
      !(f2 >= 0.0f) || f2 > fs / 2.0f || order < 1 || order > kMaxOrder) {
    torvi::TraceText("BilinearFilter : bad parameters");
    return -1;
  }
  if (kind < 0 || kind > 2) return 0;
  const double* q = family == 3 ? kBessel[order] : kButterworth[order];
  if (kind == 2) {
    if (!(f2 > 0.0f)) return -1;
    const float lo = std::min(f1, f2);
    const float hi = std::max(f1, f2);
    RunBilinear(DesignSection(order, q, 1.0 / std::tan(std::numbers::pi * hi / fs), false), n, in, out);
    RunBilinear(DesignSection(order, q, std::tan(std::numbers::pi * lo / fs), true), n, out, out);
    return 0;
  }
  const double t = std::tan(std::numbers::pi * f1 / fs);
  RunBilinear(DesignSection(order, q, kind == 0 ? 1.0 / t : t, kind == 1), n, in, out);
  return 0;
}

int Filterng::DesignLowOrHighPassFilter(int kind, float fc) {
  if (!(fc > 0.0f && fc < 0.5f)) {
    torvi::TraceText("Filterng::Bad normalised cut off frequency");
    return -1;
  }
  const double f = fc;
  return DesignWindowedSinc(kind == 0 ? 2.0 * f : 1.0 - 2.0 * f, kind != 0,
                            [f](int m) { return std::sin(2.0 * f * m * std::numbers::pi) / (m * std::numbers::pi); });
}

int Filterng::DesignBandPassOrRejectFilter(int kind, float f1, float f2) {
  if (!(f1 > 0.0f && f1 < f2 && f2 < 0.5f)) {
    torvi::TraceText("Filterng::Bad normalised cut off frequencies");
    return -1;
  }
  const double width = static_cast<double>(f2) - f1;
  const double centre = static_cast<double>(f1) + f2;
  return DesignWindowedSinc(kind == 2 ? 2.0 * width : 1.0 - 2.0 * width, kind != 2, [width, centre](int m) {
    return 2.0 * std::sin(width * m * std::numbers::pi) * std::cos(centre * m * std::numbers::pi) / (m * std::numbers::pi);
  });
}

// The L taps: `centreTap` at the centre, sideTap(m) at distance m on both sides under the Hamming
// window (negated for the complementary high-pass or band-reject), then their response H.
int Filterng::DesignWindowedSinc(double centreTap, bool complement, const std::function<double(int)>& sideTap) {
  if (!valid_ || !responseFourier_) {
    torvi::TraceText("Filterng:: Fourier classes not valid");
    return -1;
  }
  cSignalWindowing window(L_);
  std::vector<float> taps;
  if (window.IsNotValid() || !torvi::dsp::TryResize(taps, static_cast<std::size_t>(L_))) {
    torvi::TraceText("Filterng::N.E.M");
    return -1;
  }
  const float* w = window.GetWindow();
  const int c = (L_ - 1) / 2;
  taps[c] = static_cast<float>(centreTap);
  for (int m = 1; m <= c; ++m) {
    const double v = complement ? -sideTap(m) : sideTap(m);
    taps[c + m] = static_cast<float>(v * w[c + m]);
    taps[c - m] = static_cast<float>(v * w[c - m]);
  }
  for (int k = 0; k < M_; ++k) coefficients_[k] = {k < L_ ? taps[k] : 0.0f, 0.0f};
  responseFourier_->ForwardFFT(coefficients_.data(), 0);
  return 0;
}

int Filterng::bandPassSignalFiltering(float f1, float f2, float fs, int n, const short* in, short* out) {
  if (!Positive(f1) || !Positive(f2) || !(f1 < f2) || !Positive(fs) || n <= 0 || in == nullptr ||
      out == nullptr) {
    torvi::TraceText("bandPassSignalFiltering : bad parameters");
    return -1;
  }
  if (DesignBandPassOrRejectFilter(2, f1 / fs, f2 / fs) != 0) {
    torvi::TraceText("bandPassSignalFiltering: Cannot DesignBandPassOrRejectFilter");
    return -1;
  }
  const int applied = ApplyFir(n, in, out);
  if (applied == -2) torvi::TraceText("bandPassSignalFiltering: N.E.M");
  return applied == 0 ? 0 : -1;
}

int Filterng::lowPassSignalFiltering(float fc, float fs, int n, const short* in, short* out) {
  if (!Positive(fc) || !Positive(fs) || n <= 0 || in == nullptr || out == nullptr) {
    torvi::TraceText("lowPassSignalFiltering : bad parameters");
    return -1;
  }
  if (DesignLowOrHighPassFilter(0, fc / fs) != 0) {
    torvi::TraceText("lowPassSignalFiltering: Cannot DesignLowOrHighPassFilter");
    return -1;
  }
  const int applied = ApplyFir(n, in, out);
  if (applied == -2) torvi::TraceText("lowPassSignalFiltering: N.E.M");
  return applied == 0 ? 0 : -1;
}

// Overlap-add by blocks of B samples, each zero-padded to M, so that the L taps' tail of one
// block adds into the next. Returns -2 when the output array cannot be made, -1 when the work
// arrays cannot.
int Filterng::ApplyFir(int n, const short* in, short* out) {
  std::vector<float> output;
  if (n > INT_MAX - L_ || !torvi::dsp::TryResize(output, static_cast<std::size_t>(n) + L_)) return -2;
  std::vector<FftComplex> block;
  std::vector<float> overlap;
  if (!torvi::dsp::TryResize(block, static_cast<std::size_t>(M_)) ||
      !torvi::dsp::TryResize(overlap, static_cast<std::size_t>(B_))) {
    torvi::TraceText("Filterng::N.E.M");
    return -1;
  }
  const float fM = static_cast<float>(M_);
  const int half = M_ / 2;
  auto filterBlock = [&](int start, int count) {
    for (int k = 0; k < M_; ++k) block[k] = {k < count ? static_cast<float>(in[start + k]) : 0.0f, 0.0f};
    dataFourier_->ForwardFFT(block.data(), 0);
    for (int k = 0; k <= half; ++k) {
      const FftComplex x = block[k];
      const FftComplex h = coefficients_[k];
      block[k] = {x.re * h.re - x.im * h.im, x.re * h.im + x.im * h.re};
    }
    for (int k = half + 1; k < M_; ++k) block[k] = {block[M_ - k].re, -block[M_ - k].im};
    dataFourier_->InverseFFT(block.data(), 0);
  };
  int p = 0;
  while (n - p > B_) {
    filterBlock(p, B_);
    for (int k = 0; k < B_; ++k) {
      output[p + k] = overlap[k] + block[k].re / fM;
      overlap[k] = block[B_ + k].re / fM;
    }
    p += B_;
  }
  filterBlock(p, n - p);
  for (int k = 0; k < B_; ++k) output[p + k] = overlap[k] + block[k].re / fM;
  for (int k = 0; p + B_ + k < n + B_ / 2; ++k) output[p + B_ + k] = block[B_ + k].re / fM;
  // The taps are centred: the filter's delay is taken out here.
  const int delay = (L_ + 1) / 2 - 1;
  for (int k = 0; k < n; ++k) out[k] = SaturateTruncate(output[k + delay]);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// IirDesign and IirFilter

namespace {

// Second-order sections 1 + a s + b s^2 of the Bessel low-pass, normalised to its 3 dB
// frequency; b = 0 marks the first-order section of an odd order.
struct BesselSection {
  double a;
  double b;
};
constexpr int kBesselMaxOrder = 12;
const std::vector<BesselSection> kBesselSections[kBesselMaxOrder + 1] = {
    {},
    {{1.0, 0.0}},
    {{1.361654, 0.618034}},
    {{0.999629, 0.477191}, {0.756043, 0.0}},
    {{0.774254, 0.388991}, {1.339664, 0.488904}},
    {{0.621595, 0.324533}, {1.140177, 0.412845}, {0.665639, 0.0}},
    {{0.513054, 0.275641}, {0.968607, 0.350473}, {1.221734, 0.388718}},
    {{0.433228, 0.238072}, {0.830363, 0.301095}, {1.094437, 0.339457}, {0.593694, 0.0}},
    {{0.372765, 0.208745}, {0.720236, 0.262125}, {0.975366, 0.297924}, {1.11125, 0.316161}},
    {{0.325742, 0.185418}, {0.63196, 0.231049}, {0.871017, 0.263562}, {1.024356, 0.283414}, {0.538619, 0.0}},
    {{0.288318, 0.166512}, {0.560356, 0.205909}, {0.781532, 0.235149}, {0.939275, 0.254934}, {1.021499, 0.264964}},
    {{0.25794, 0.150928}, {0.501515, 0.185268}, {0.705206, 0.211495}, {0.860698, 0.230458}, {0.958389, 0.241998},
     {0.495859, 0.0}},
    {{0.232862, 0.137889}, {0.452546, 0.168086}, {0.640003, 0.19164}, {0.789953, 0.209464}, {0.894879, 0.221511},
     {0.948908, 0.227595}},
};

// p(z^-1) times (c0 + c1 z^-1 + c2 z^-2), in place; p holds `degree` + 1 coefficients and room
// for two more.
void MultiplyQuadratic(double* p, int degree, double c0, double c1, double c2) {
  for (int k = degree + 2; k >= 0; --k) {
    double v = c0 * (k <= degree ? p[k] : 0.0);
    if (k >= 1 && k - 1 <= degree) v += c1 * p[k - 1];
    if (k >= 2) v += c2 * p[k - 2];
    p[k] = v;
  }
}

// The coefficients (powers of z^-1) of prod (1 - r z^-1) over the roots; conjugate roots come in
// pairs, so the imaginary parts vanish.
void PolynomialFromRoots(const MathComplex* roots, int count, double* out) {
  std::vector<MathComplex> p(static_cast<std::size_t>(count) + 1);
  p[0] = MathComplex(1.0, 0.0);
  for (int i = 0; i < count; ++i) {
    for (int k = i + 1; k >= 1; --k) p[k] = p[k] - roots[i] * p[k - 1];
  }
  for (int k = 0; k <= count; ++k) out[k] = p[k].Re();
}

// sum c[k] z^-k at z.
MathComplex EvaluateAt(const double* c, int degree, MathComplex z) {
  const MathComplex zInv = MathComplex(1.0, 0.0) / z;
  MathComplex sum;
  for (int k = degree; k >= 0; --k) sum = sum * zInv + MathComplex(c[k], 0.0);
  return sum;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

void IirDesign::SetParameters(int family, int response, int order, double fs, double f1, double f2,
                              double rippleDb) {
  if (family >= kButterworth && family <= kBessel) family_ = family;
  if (response >= kLowPass && response <= kBandStop) response_ = response;
  if (order >= 0) n_ = order;
  if (Finite(fs) && fs >= 0.0) fs_ = fs;
  auto corner = [this](double f) { return Finite(f) && f >= 0.0 && f < fs_ / 2.0; };
  if (corner(f1)) f1_ = f1;
  if (corner(f2)) f2_ = f2;
  // A zero ripple would make the Chebyshev pole radius infinite.
  if (Finite(rippleDb) && rippleDb >= 0.0 && !(family_ == kChebyshev && rippleDb == 0.0)) rippleDb_ = rippleDb;
  if (f1_ > f2_) std::swap(f1_, f2_);
}

int IirDesign::Design() {
  order_ = 0;
  std::fill(numerator_.begin(), numerator_.end(), 0.0);
  std::fill(denominator_.begin(), denominator_.end(), 0.0);
  denominator_[0] = 1.0;
  roots_.clear();
  poleCount_ = 0;
  const bool band = response_ == kBandPass || response_ == kBandStop;
  bool ok = fs_ > 0.0 && f2_ > 0.0 && f2_ < fs_ / 2.0 && (!band || f1_ > 0.0) && (!band || f1_ < f2_);
  if (family_ == kBessel) {
    ok = ok && !band && n_ <= kBesselMaxOrder;
  } else {
    // Poles and zeros share the root table: n of each, 2 n for a band design.
    ok = ok && (band ? 4 * n_ : 2 * n_) <= kMaxCoefficients;
    ok = ok && !(family_ == kChebyshev && !(rippleDb_ > 0.0));
  }
  if (!ok) {
    torvi::TraceText("IirDesign::Design : bad parameters\n");
    return -1;
  }
  return family_ == kBessel ? DesignBessel() : DesignPoleZero();
}

int IirDesign::DesignBessel() {
  const auto& sections = kBesselSections[n_];
  const double k = std::tan(std::numbers::pi * f2_ / fs_);
  double* num = numerator_.data();
  double* den = denominator_.data();
  num[0] = 1.0;
  int degree = 0;
  int index = 0;
  for (const BesselSection s : sections) {
    double b0, b1, b2, a1, a2;
    if (response_ == kLowPass) {
      const double t = 1.0 / (k * k + s.a * k + s.b);
      b0 = k * k * t;
      b1 = 2.0 * b0;
      b2 = b0;
      a1 = 2.0 * (k * k - s.b) * t;
      a2 = (k * k - s.a * k + s.b) * t;
    } else {
      const double r = 1.0 / (s.a * k + 1.0 + s.b * k * k);
      b0 = r;
      b1 = -2.0 * r;
      b2 = r;
      a1 = 2.0 * (s.b * k * k - 1.0) * r;
      a2 = (1.0 - s.a * k + s.b * k * k) * r;
    }
    torvi::TraceFormat("\nSection : %d\n", ++index);
    torvi::TraceFormat("\nB0=%e  B1=%e  B2=%e", b0, b1, b2);
    torvi::TraceFormat("\nA0=%e  A1=%e  A2=%e\n", 1.0, a1, a2);
    MultiplyQuadratic(num, degree, b0, b1, b2);
    MultiplyQuadratic(den, degree, 1.0, a1, a2);
    degree += 2;
  }
  order_ = degree;
  return 0;
}

int IirDesign::DesignPoleZero() {
  const int n = n_;
  const int half = (n + 1) / 2;
  // Chebyshev: ripple factor r; the pass band swings between 1 / r and 1, and an even order
  // starts it at 1 / r at the reference frequency.
  double g = 1.0;
  double sh = 1.0;
  double ch = 1.0;
  if (family_ == kChebyshev) {
    const double r = std::pow(10.0, rippleDb_ / 20.0);
    if (n % 2 == 0) g = r;
    const double d = std::pow((r + 1.0) / std::sqrt((r - 1.0) * (r + 1.0)), 1.0 / n);
    sh = (d - 1.0 / d) / 2.0;
    ch = (d + 1.0 / d) / 2.0;
  }
  const bool highPass = response_ == kHighPass;
  const bool inverted = highPass || response_ == kBandStop;
  const double bandWidth = highPass ? f2_ : f2_ - f1_;
  const double upper = highPass ? fs_ / 2.0 : f2_;
  const double t = std::tan(std::numbers::pi * bandWidth / fs_);
  const double c = std::cos(std::numbers::pi * (f1_ + upper) / fs_) / std::cos(std::numbers::pi * bandWidth / fs_);

  // The z-plane roots of one s-plane value: each complex root is followed by its conjugate; a
  // real value whose band roots are complex gives one conjugate pair, not two.
  std::vector<MathComplex> poles;
  std::vector<MathComplex> zeros;
  const MathComplex one(1.0, 0.0);
  auto transform = [&](MathComplex p, std::vector<MathComplex>& out) {
    auto add = [&out](MathComplex z) {
      out.push_back(z);
      if (z.Im() != 0.0) out.emplace_back(z.Re(), -z.Im());
    };
    const MathComplex tp = MathComplex(t, 0.0) * p;
    if (response_ == kLowPass || response_ == kHighPass) {
      add((one + tp) / (one - tp));
      return;
    }
    const MathComplex root = (MathComplex(4.0 * c * c, 0.0) - MathComplex(4.0, 0.0) * (one - tp * tp)).Sqrt();
    const MathComplex twoC(2.0 * c, 0.0);
    const MathComplex denominator = MathComplex(2.0, 0.0) * (one - tp);
    const MathComplex first = (twoC + root) / denominator;
    add(first);
    if (p.Im() == 0.0 && first.Im() != 0.0) return;
    add((twoC - root) / denominator);
  };
  const double theta0 = n % 2 == 1 ? 0.0 : std::numbers::pi / (2.0 * n);
  for (int k = 0; k < half; ++k) {
    const double theta = theta0 + k * std::numbers::pi / n;
    MathComplex p(-sh * std::cos(theta), ch * std::sin(theta));
    // Removes the rounding residue of sin(0) so the real pole of an odd order stays real.
    if (k == 0 && n % 2 == 1) p.SetIm(0.0);
    if (inverted) {
      const double m = p.Re() * p.Re() + p.Im() * p.Im();
      p = MathComplex(p.Re() / m, p.Im() / m);
    }
    transform(p, poles);
  }
  // High-pass and band-stop: the prototype's zeros at infinity land at s = 0.
  const int extraZeros = highPass ? half : response_ == kBandStop ? half + n / 2 : 0;
  for (int k = 0; k < extraZeros; ++k) transform(MathComplex(), zeros);
  const int poleCount = static_cast<int>(poles.size());
  for (int k = 0; static_cast<int>(zeros.size()) < poleCount; ++k) {
    double z = -1.0;
    if (highPass) z = 1.0;
    if (response_ == kBandPass) z = k % 2 == 0 ? -1.0 : 1.0;
    zeros.emplace_back(z, 0.0);
  }
  zeros.resize(static_cast<std::size_t>(poleCount));

  order_ = poleCount;
  PolynomialFromRoots(poles.data(), poleCount, denominator_.data());
  PolynomialFromRoots(zeros.data(), poleCount, numerator_.data());

  // Gain 1 / g at the reference frequency: 0 Hz, fs / 2 for a high-pass, the band's centre.
  MathComplex reference(1.0, 0.0);
  if (highPass) reference = MathComplex(-1.0, 0.0);
  if (response_ == kBandPass) {
    const double w0 = std::acos(std::clamp(c, -1.0, 1.0));
    reference = MathComplex(std::cos(w0), std::sin(w0));
  }
  const MathComplex gainN = EvaluateAt(numerator_.data(), order_, reference);
  const MathComplex gainD = EvaluateAt(denominator_.data(), order_, reference);
  const double scale = gainN.Modulus() == 0.0 ? 1.0 : (gainD / (gainN * MathComplex(g, 0.0))).Re();
  for (int k = 0; k <= order_; ++k) numerator_[k] *= scale;

  poleCount_ = poleCount;
  roots_ = std::move(poles);
  roots_.insert(roots_.end(), zeros.begin(), zeros.end());
  return 0;
}

double IirDesign::Magnitude(double f) const {
  if (!(fs_ > 0.0)) return 0.0;
  const double w = 2.0 * std::numbers::pi * f / fs_;
  const MathComplex z(std::cos(w), std::sin(w));
  const MathComplex d = EvaluateAt(denominator_.data(), order_, z);
  if (d.Modulus() == 0.0) return 0.0;
  return EvaluateAt(numerator_.data(), order_, z).Modulus() / d.Modulus();
}

void IirDesign::Print() const {
  torvi::TraceText("z plane Denominator\tNumerator\n");
  for (int i = 0; i <= order_; ++i) torvi::TraceFormat("%d\t%e\t%e\n", i, denominator_[i], numerator_[i]);
  if (family_ == kBessel) return;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const MathComplex& r = roots_[i];
    if (r.Im() < 0.0) continue;
    torvi::TraceFormat("%s%e\t%e\n", static_cast<int>(i) < poleCount_ ? "poles " : "zeros ", r.Re(), r.Im());
  }
}

int IirFilter::SetSignal(double fs, int n, const short* samples) {
  if (!(fs > 0.0) || n <= 0 || samples == nullptr) {
    torvi::TraceText("SetSignal : bad parameters");
    return 0;
  }
  fs_ = fs;
  n_ = n;
  input_ = samples;
  if (!torvi::dsp::TryResize(output_, static_cast<std::size_t>(n))) {
    torvi::TraceText("SetSignal : N.E.M");
    input_ = nullptr;
    n_ = 0;
    return 0;
  }
  return 1;
}

int IirFilter::Run(const double* numerator, const double* denominator, int order) {
  if (input_ == nullptr || output_.size() != static_cast<std::size_t>(n_) || numerator == nullptr ||
      denominator == nullptr || order < 0 || !(std::isfinite(denominator[0]) && denominator[0] != 0.0)) {
    return 0;
  }
  // Past inputs and unrounded past outputs, block by block with the last `order` values of the
  // previous block in front: the recursion never sees a rounded output.
  constexpr int kBlock = 4096;
  const int h = order;
  std::vector<double> x;
  std::vector<double> y;
  if (!torvi::dsp::TryResize(x, static_cast<std::size_t>(h) + kBlock) ||
      !torvi::dsp::TryResize(y, static_cast<std::size_t>(h) + kBlock)) {
    torvi::TraceText("Filtrage : N.E.M");
    return 0;
  }
  const double* b = numerator;
  const double* a = denominator;
  const double inverse = 1.0 / a[0];
  short* out = output_.data();
  for (int start = 0; start < n_; start += kBlock) {
    const int count = std::min(kBlock, n_ - start);
    for (int k = 0; k < count; ++k) x[h + k] = input_[start + k];
    for (int k = 0; k < count; ++k) {
      const int p = h + k;
      double forward = 0.0;
      double feedback = 0.0;
      for (int j = 0; j <= h; ++j) forward += b[j] * x[p - j];
      for (int j = 1; j <= h; ++j) feedback += a[j] * y[p - j];
      const double v = (forward - feedback) * inverse;
      y[p] = v;
      // The stored copy: rounded to the nearest (halves up; truncating y + 0.5 toward zero would
      // lift every negative value by one), saturated so that an overshoot near full scale cannot
      // wrap into a sign flip.
      const double r = std::floor(v + 0.5);
      out[start + k] = r >= 32767.0 ? short{32767} : r <= -32768.0 ? short{-32768}
                                                   : std::isnan(r) ? short{0}
                                                                   : static_cast<short>(r);
    }
    std::copy(x.begin() + count, x.begin() + count + h, x.begin());
    std::copy(y.begin() + count, y.begin() + count + h, y.begin());
  }
  return 1;
}
