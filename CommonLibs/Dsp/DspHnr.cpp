#include "DspHnr.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "DspFourier.h"
#include "DspOwnHarmonics.h"

namespace {

// Candidate F0 bins tried, best harmonic sum first.
constexpr size_t kF0Candidates = 50;
// A harmonic's peak is searched this many bins on either side of its nominal bin.
constexpr int kHarmonicSearch = 4;
// Harmonics whose peaks refine a fractional F0.
constexpr int kRefineHarmonics = 60;

// Bins on either side of a harmonic's nominal place where its peak is looked for: wide enough
// for a fractional estimate's error, narrow enough never to reach the next harmonic's lobe.
int HarmonicReach(double f0Bins) { return std::clamp(static_cast<int>(f0Bins / 4), 1, 2); }

// A bin index for a value in bins, kept within [-1, limit] so that no float reaches an int out of
// range.
int TruncateBin(double v, int limit) {
  if (!(v > -1.0)) return -1;
  if (v >= limit) return limit;
  return static_cast<int>(v);
}

// The shares of one band: sr in %, HNR as a ratio, NNE in dB; 0 where undefined.
void BandShares(double total, double harmonic, float* sr, float* hnr, float* nne) {
  if (total > 0) *sr = static_cast<float>(100.0 * harmonic / total);
  const double noise = total - harmonic;
  if (noise > 0) *hnr = static_cast<float>(harmonic / noise);
  if (noise > 0 && total > 0) *nne = static_cast<float>(10.0 * std::log10(noise / total));
}

}  // namespace

int FindF0Bin(const float* X, int size, int low, int high) {
  if (X == nullptr) return -1;
  // Bin 0 would never end the harmonic sum, and a local maximum needs both neighbours.
  low = std::max(low, 1);
  high = std::min(high, size - 1);
  if (low >= high) return -1;
  const float threshold = 0.1f * *std::max_element(X + low, X + high);
  std::vector<double> sums(static_cast<size_t>(high - low));
  for (int b = low; b < high; ++b) {
    double sum = 0;
    for (int m = b; m < size; m += b) sum += X[m];
    sums[b - low] = sum;
  }
  std::vector<int> order(sums.size());
  std::iota(order.begin(), order.end(), low);
  const size_t best = std::min(kF0Candidates, order.size());
  std::partial_sort(order.begin(), order.begin() + best, order.end(), [&](int u, int v) {
    const double su = sums[u - low];
    const double sv = sums[v - low];
    return su > sv || (su == sv && u < v);
  });
  for (size_t i = 0; i < best; ++i) {
    const int b = order[i];
    if (X[b] > X[b - 1] && X[b] > X[b + 1] && X[b] > threshold) return b;
  }
  return -1;
}

double SpectrumEnergy(const float* X, int size, int from, int to) {
  if (X == nullptr) return 0;
  double energy = 0;
  for (int i = std::max(from, 0); i < std::min(to, size); ++i) energy += double(X[i]) * X[i];
  return energy;
}

namespace {

// `band` counts only the lobes' bins inside [from, to), so that the harmonic energy of a band is
// never more than the band's; without it a lobe that straddles `from` counts whole.
double LobesEnergy(const float* X, int size, int from, int to, double f0Bins, float halfWidth, HarmonicEdge edge,
                   bool band) {
  from = std::max(from, 0);
  to = std::min(to, size);
  if (X == nullptr || !(f0Bins >= 1) || from >= to || !(halfWidth >= 0)) return 0;
  int whole = 0;
  double edgeWeight = 0;  // weight of the squared magnitude of the bin just outside the whole lobe
  if (edge == HarmonicEdge::kRounded) {
    whole = static_cast<int>(std::min<double>(halfWidth + 0.5, size));
  } else {
    whole = static_cast<int>(std::min<double>(halfWidth, size));
    const double fraction = halfWidth - whole;
    edgeWeight = fraction * fraction;
  }
  // Each bin's weight is the largest any lobe gives it: at a low F0 neighbouring lobes overlap,
  // and a bin summed twice would push the harmonic share past 100 % and the noise below zero.
  std::vector<double> weight(static_cast<size_t>(size), 0.0);
  // The harmonics' nominal bins, h x F0 to the nearest bin: with a whole F0 bin they are its
  // multiples; with a fractional one they stay on the harmonics however high they go.
  long long h = std::max<long long>(1, static_cast<long long>(std::ceil(from / f0Bins - 1e-9)));
  for (;; ++h) {
    const double nominal = std::nearbyint(double(h) * f0Bins);
    if (nominal >= to) break;
    const int k = static_cast<int>(nominal);
    if (k < from) continue;
    const int lo = std::max(1, k - kHarmonicSearch);
    const int hi = std::min(size - 1, k + kHarmonicSearch);
    if (lo > hi) break;
    const int d = static_cast<int>(std::max_element(X + lo, X + hi + 1) - X);
    for (int i = std::max(1, d - whole); i <= std::min(size - 1, d + whole); ++i) weight[i] = 1.0;
    if (edgeWeight > 0) {
      if (d - whole - 1 > 0) weight[d - whole - 1] = std::max(weight[d - whole - 1], edgeWeight);
      if (d + whole + 1 < size) weight[d + whole + 1] = std::max(weight[d + whole + 1], edgeWeight);
    }
  }
  double energy = 0;
  for (int i = band ? std::max(from, 1) : 1; i < (band ? to : size); ++i) energy += weight[i] * X[i] * X[i];
  return energy;
}

}  // namespace

double HarmonicEnergy(const float* X, int size, int from, int to, int f0Bin, float halfWidth, HarmonicEdge edge) {
  return f0Bin > 0 ? LobesEnergy(X, size, from, to, double(f0Bin), halfWidth, edge, false) : 0.0;
}

double HarmonicEnergyAt(const float* X, int size, int from, int to, double f0Bins, float halfWidth,
                        HarmonicEdge edge) {
  return LobesEnergy(X, size, from, to, f0Bins, halfWidth, edge, true);
}

double PeakNear(const float* X, int size, double at, int reach) {
  if (X == nullptr || size < 3 || !(at > 0) || at >= size) return -1;
  const int centre = static_cast<int>(std::nearbyint(at));
  const int lo = std::max(1, centre - reach);
  const int hi = std::min(size - 2, centre + reach);
  if (lo > hi) return -1;
  const int d = static_cast<int>(std::max_element(X + lo, X + hi + 1) - X);
  // The largest bin of the reach must be a peak of its own, not the slope of a neighbour's.
  if (!(X[d] > X[d - 1] && X[d] >= X[d + 1])) return -1;
  if (!(X[d - 1] > 0 && X[d + 1] > 0)) return d;
  // A parabola through the log magnitudes: a windowed sinusoid's lobe is close to a Gaussian,
  // whose logarithm is one.
  const double a = std::log(double(X[d - 1])), b = std::log(double(X[d])), c = std::log(double(X[d + 1]));
  const double curvature = a - 2 * b + c;
  if (!(curvature < 0)) return d;
  return d + std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5);
}

double RefineF0Bins(const float* X, int size, double f0Bins) {
  if (X == nullptr || !(f0Bins >= 1)) return f0Bins;
  const int reach = HarmonicReach(f0Bins);
  // Least squares of h x F0 on the peaks found, each weighted by its power, updated harmonic
  // by harmonic so that the next one is looked for where the estimate so far puts it.
  double f = f0Bins, num = 0, den = 0;
  for (int h = 1; h * f < size - 1 && h <= kRefineHarmonics; ++h) {
    const double at = PeakNear(X, size, h * f, reach);
    if (at < 0) continue;
    const double power = double(X[static_cast<int>(std::nearbyint(at))]) * X[static_cast<int>(std::nearbyint(at))];
    num += power * h * at;
    den += power * double(h) * h;
    f = num / den;
  }
  // The peaks refine the estimate; they never move it to another bin's F0.
  return std::fabs(f - f0Bins) <= 1.0 ? f : f0Bins;
}

namespace {

// A period is the voice's when its normalised autocorrelation reaches this: white noise stays
// well under it, a voice at 0 dB harmonics-to-noise reaches 0.5.
constexpr double kVoicedCorrelation = 0.4;
// A shorter period whose multiple is the best one is taken when it repeats as well, within
// kShorterPeriodMargin plus kNoiseMarginShare of what the best lacks of 1: a true period does
// about as well as its multiples (jitter weighs more on the longer lags, noise makes the longer
// lags' values the less certain, as the window leaves fewer samples to them), while a harmonic on
// a formant repeats clearly worse than the fundamental's period.
constexpr double kShorterPeriodMargin = 0.03;
constexpr double kNoiseMarginShare = 0.5;
// A multiple of the period is looked for this share of the period on either side.
constexpr double kMultipleReach = 0.1;
// The harmonics of the longer period read where a shorter one is judged on the spectrum.
constexpr int kOwnHarmonics = 12;

struct LagPeak {
  double lag = 0;
  double value = 0;
};

// The circular autocorrelation of a real sequence whose power spectrum is power[0 .. N/2], at
// lags 0 .. N - 1 (the inverse transform of the power spectrum); empty unless N is a power of two.
std::vector<double> InversePower(const std::vector<double>& power) {
  const int fftSize = 2 * (static_cast<int>(power.size()) - 1);
  cFourier fourier(fftSize);
  if (fourier.IsNotValid() || fourier.GetSize() != fftSize) return {};
  std::vector<FftComplex> x(static_cast<std::size_t>(fftSize), FftComplex{0.0f, 0.0f});
  for (int k = 0; k < static_cast<int>(power.size()); ++k) {
    x[k].re = static_cast<float>(power[k]);
    if (k > 0 && k < fftSize / 2) x[fftSize - k].re = x[k].re;
  }
  fourier.InverseFFT(x.data(), 0);
  std::vector<double> r(static_cast<std::size_t>(fftSize));
  for (int i = 0; i < fftSize; ++i) r[i] = x[i].re;
  return r;
}

// The autocorrelation of the analysed frame at lags 0 .. last, from its power spectrum (the
// inverse transform of |X|^2), normalised to 1 at lag 0 and divided by the Hamming window's own
// autocorrelation, so that a periodic voice reads near 1 at every multiple of its period instead
// of a value falling with the lag that would favour the shortest. Empty when it cannot be had.
std::vector<double> FrameAutocorrelation(const float* X, int size, double halfWidth, int last) {
  const int fftSize = 2 * (size - 1);
  // The window's main lobe spans 2 bins of its own length on either side: 2 x fftSize / n here.
  const int n = static_cast<int>(std::lround(std::clamp(2.0 * fftSize / halfWidth, 2.0, double(fftSize))));
  // The frame's mean, with the window's main lobe around it (bins up to the half width), is no
  // part of its repetition: an offset would add a slow swell to every lag.
  std::vector<double> power(static_cast<std::size_t>(size), 0.0);
  for (int k = static_cast<int>(std::min<double>(halfWidth, size)) + 1; k < size; ++k) power[k] = double(X[k]) * X[k];
  const std::vector<double> signal = InversePower(power);
  // The window's autocorrelation, circular as the transform's is: from its own power spectrum.
  cFourier fourier(fftSize);
  if (signal.empty() || fourier.IsNotValid() || fourier.GetSize() != fftSize) return {};
  std::vector<FftComplex> w(static_cast<std::size_t>(fftSize), FftComplex{0.0f, 0.0f});
  for (int i = 0; i < n; ++i) w[i].re = static_cast<float>(0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1)));
  fourier.ForwardFFT(w.data(), 0);
  for (int k = 0; k < size; ++k) power[k] = double(w[k].re) * w[k].re + double(w[k].im) * w[k].im;
  const std::vector<double> window = InversePower(power);
  if (window.empty() || !(signal[0] > 0) || !(window[0] > 0)) return {};
  std::vector<double> r(static_cast<std::size_t>(std::min(last + 1, fftSize)), 0.0);
  for (std::size_t lag = 0; lag < r.size(); ++lag) {
    const double wl = window[lag] / window[0];
    r[lag] = wl > 0.05 ? signal[lag] / signal[0] / wl : 0.0;
  }
  return r;
}

// The local maxima of r strictly inside [first, last], placed by a parabola.
std::vector<LagPeak> LagPeaks(const std::vector<double>& r, int first, int last) {
  std::vector<LagPeak> peaks;
  for (int lag = std::max(first, 1); lag <= last && lag + 1 < static_cast<int>(r.size()); ++lag) {
    const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
    if (!(b > a && b >= c)) continue;
    const double curvature = a - 2 * b + c;
    const double shift = curvature < 0 ? std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0;
    peaks.push_back({lag + shift, curvature < 0 ? b - 0.25 * (a - c) * shift : b});
  }
  return peaks;
}

// Whether the harmonics of base (fractional bins) that are not multiples of k are the voice's own
// (torvi::dsp::HasOwnHarmonics), over the first kOwnHarmonics of base, each read at its largest
// magnitude within a bin of its place.
bool HasOwnHarmonicsBins(const float* X, int size, double base, int k) {
  const auto at = [&](double bin) {
    const int b = static_cast<int>(std::lround(bin));
    return b >= 0 && b < size ? double(X[b]) * X[b] : 0.0;
  };
  const auto peak = [&](double bin) { return std::max({at(bin - 1), at(bin), at(bin + 1)}); };
  int most = 0;
  while (most < kOwnHarmonics && ((most + 1) / k + 1) * k * base + 1 < size) ++most;
  return torvi::dsp::HasOwnHarmonics(base, k, most, at, peak);
}

// The F0 (fractional bins) whose period the frame repeats at best, looked for between the periods
// of twice highBin and lowBin; -1 when it repeats nowhere there. Of periods that repeat about as well
// as the best, the shortest that divides it is the voice's (the best may be two of its periods),
// unless the harmonics of the best between the shorter's are the voice's own.
double PeriodF0Bins(const float* X, int size, float halfWidth, int lowBin, int highBin) {
  if (!(halfWidth > 0) || size < 3 || lowBin < 1 || highBin <= lowBin) return -1;
  const int fftSize = 2 * (size - 1);
  // Periods down to half the band's shortest are looked at too: a voice above the band repeats at
  // two of its periods inside it, and must not be read there.
  const int first = std::max(2, static_cast<int>(std::floor(0.5 * fftSize / highBin)) - 1);
  const int last = std::min(fftSize / 2, static_cast<int>(std::ceil(double(fftSize) / lowBin)) + 1);
  if (first >= last) return -1;
  const std::vector<double> r = FrameAutocorrelation(X, size, halfWidth, last + 1);
  if (r.empty()) return -1;
  const std::vector<LagPeak> peaks = LagPeaks(r, first, last);
  const auto best = std::max_element(peaks.begin(), peaks.end(),
                                     [](const LagPeak& a, const LagPeak& b) { return a.value < b.value; });
  if (best == peaks.end() || best->value < kVoicedCorrelation) return -1;
  LagPeak chosen = *best;
  const double needed = best->value - kShorterPeriodMargin - kNoiseMarginShare * std::max(0.0, 1.0 - best->value);
  for (const LagPeak& p : peaks) {
    if (p.lag >= chosen.lag || p.value < needed) continue;
    const double ratio = best->lag / p.lag;
    if (std::round(ratio) >= 2 && std::fabs(ratio - std::round(ratio)) <= 0.03 * ratio &&
        !HasOwnHarmonicsBins(X, size, fftSize / best->lag, static_cast<int>(std::round(ratio)))) {
      chosen = p;
      break;
    }
  }
  // One peak's place is moved by noise on a broad top (a voice near a sinusoid) by a few percent;
  // the period's multiples place it k times more closely: a least-squares line through the
  // origin over the highest peak near each multiple.
  double num = 0, den = 0;
  for (int k = 1; k * chosen.lag <= last; ++k) {
    const LagPeak* near = nullptr;
    for (const LagPeak& p : peaks) {
      if (std::fabs(p.lag - k * chosen.lag) <= kMultipleReach * chosen.lag && (near == nullptr || p.value > near->value))
        near = &p;
    }
    if (near == nullptr || near->value < needed) continue;
    num += k * near->lag;
    den += double(k) * k;
  }
  return fftSize / (den > 0 ? num / den : chosen.lag);
}

}  // namespace

void ComputeHnr(float nyquistHz, float f0MinHz, float f0MaxHz, const float* magnitude, int binCount,
                float halfWidthBins, HnrResult* out) {
  if (out == nullptr) return;
  *out = HnrResult{};
  if (nyquistHz == 0 || binCount <= 0 || magnitude == nullptr || !std::isfinite(nyquistHz)) return;
  const double binsPerHz = binCount / double(nyquistHz);
  const int lowBin = TruncateBin(binsPerHz * f0MinHz, binCount);
  const int highBin = TruncateBin(binsPerHz * f0MaxHz, binCount);
  // The period comes from the frame's repetition, which a harmonic on a formant cannot take
  // over as it takes over a sum of harmonics' magnitudes; F0 and the harmonics' places are then
  // refined on the harmonics' own peaks (a bin is 5.4 Hz at 22.05 kHz, 10.8 Hz at 44.1 kHz).
  const double period = PeriodF0Bins(magnitude, binCount, halfWidthBins, std::max(lowBin, 1), highBin);
  const double f0Bins = period > 0 ? RefineF0Bins(magnitude, binCount, period) : -1.0;
  // The transform's bins are nyquistHz / (binCount - 1) apart; the band is on the coarser grid.
  const double f0Hz = f0Bins * nyquistHz / std::max(binCount - 1, 1);
  if (!(period > 0 && lowBin < f0Hz * binsPerHz && f0Hz * binsPerHz < highBin)) {
    out->f0 = -1;
    return;
  }
  out->f0 = static_cast<float>(f0Hz);
  const double total = SpectrumEnergy(magnitude, binCount, 1, binCount);
  const double harmonic = HarmonicEnergyAt(magnitude, binCount, 1, binCount, f0Bins, halfWidthBins);
  BandShares(total, harmonic, &out->sr, &out->hnr, &out->nne);
  const int from1k = TruncateBin(binsPerHz * 1000.0, binCount);
  const double totalHf = SpectrumEnergy(magnitude, binCount, from1k, binCount);
  const double harmonicHf = HarmonicEnergyAt(magnitude, binCount, from1k, binCount, f0Bins, halfWidthBins);
  BandShares(totalHf, harmonicHf, &out->srHf, &out->hnrHf, &out->nneHf);
}

double SpectrumLevelDb(double v) {
  return v > 0 ? std::max(20.0 * std::log10(v), -20.0) : 0.0;
}

double LpcEnvelopeLevelDb(double v) {
  return v > 0 ? std::max(20.0 * std::log10(v) - 20.0, -20.0) : 0.0;
}
