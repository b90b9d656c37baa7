#include "DspHnr.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Candidate F0 bins tried, best harmonic sum first.
constexpr size_t kF0Candidates = 50;
// A harmonic's peak is searched this many bins on either side of its nominal bin.
constexpr int kHarmonicSearch = 4;
// Harmonics whose peaks refine a fractional F0.
constexpr int kRefineHarmonics = 60;
// A sub-multiple of the F0 bin is the voice's F0 when the harmonics only it has carry at least
// this share of the energy of the harmonics it shares with the bin: a true F0's in-between
// harmonics are of the same order, a false one's fall in the valleys between harmonics, tens of
// dB down.
constexpr double kOwnHarmonicShare = 0.1;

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

double LowestHarmonicF0Bins(const float* X, int size, int lowBin, int highBin, int f0Bin, float halfWidth) {
  if (X == nullptr || f0Bin <= 0) return -1;
  double f = RefineF0Bins(X, size, f0Bin);
  const int whole = static_cast<int>(std::clamp<double>(halfWidth + 0.5, 0, size));
  // Energy of the lobes on the peaks near the harmonics h of a candidate F0: `own` those that
  // share no factor with k (no coarser candidate has them), `shared` the multiples of k, which
  // are the harmonics of the F0 the candidate divides.
  const auto shares = [&](double candidate, int k, double& own, double& shared) {
    own = shared = 0;
    const int reach = HarmonicReach(candidate);
    for (int h = 1; h * candidate < size - 1; ++h) {
      const bool isOwn = std::gcd(h, k) == 1, isShared = h % k == 0;
      if (!isOwn && !isShared) continue;
      const double at = PeakNear(X, size, h * candidate, reach);
      if (at < 0) continue;
      const int d = static_cast<int>(std::nearbyint(at));
      double lobe = 0;
      for (int i = std::max(1, d - whole); i <= std::min(size - 1, d + whole); ++i) lobe += double(X[i]) * X[i];
      (isOwn ? own : shared) += lobe;
    }
  };
  // A voice whose fundamental and low harmonics are weak beside a formant can give its largest
  // harmonic sum to a multiple of F0; a true F0 shows in the harmonics between those.
  for (int pass = 0; pass < 3; ++pass) {
    bool lowered = false;
    for (int k : {4, 3, 2}) {
      // F0 refined on the picked bin's harmonics is already as close as its peaks place it: a
      // sub-multiple is its exact fraction (refining it on its own weaker in-between peaks could
      // only pull it off the harmonics it shares).
      const double candidate = f / k;
      const long bin = std::lround(candidate);
      if (!(bin > lowBin && bin < highBin)) continue;
      double own = 0, shared = 0;
      shares(candidate, k, own, shared);
      if (shared > 0 && own >= kOwnHarmonicShare * shared) {
        f = candidate;
        lowered = true;
        break;
      }
    }
    if (!lowered) break;
  }
  return f;
}

void ComputeHnr(float nyquistHz, float f0MinHz, float f0MaxHz, const float* magnitude, int binCount,
                float halfWidthBins, HnrResult* out) {
  if (out == nullptr) return;
  *out = HnrResult{};
  if (nyquistHz == 0 || binCount <= 0 || magnitude == nullptr || !std::isfinite(nyquistHz)) return;
  const double binsPerHz = binCount / double(nyquistHz);
  const int lowBin = TruncateBin(binsPerHz * f0MinHz, binCount);
  const int highBin = TruncateBin(binsPerHz * f0MaxHz, binCount);
  const int m = FindF0Bin(magnitude, binCount, lowBin, highBin);
  if (!(lowBin < m && m < highBin)) {
    out->f0 = -1;
    return;
  }
  // F0 and the harmonics' places come from the harmonics' own peaks: whole-bin multiples drift
  // off them (a bin is 5.4 Hz at 22.05 kHz, 10.8 Hz at 44.1 kHz).
  const double f0Bins = LowestHarmonicF0Bins(magnitude, binCount, lowBin, highBin, m, halfWidthBins);
  out->f0 = static_cast<float>(f0Bins / binsPerHz);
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
