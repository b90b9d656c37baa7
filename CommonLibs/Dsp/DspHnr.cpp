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

double HarmonicEnergy(const float* X, int size, int from, int to, int f0Bin, float halfWidth, HarmonicEdge edge) {
  from = std::max(from, 0);
  to = std::min(to, size);
  if (X == nullptr || f0Bin <= 0 || from >= to || !(halfWidth >= 0)) return 0;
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
  const int firstMultiple = std::max(f0Bin, (from + f0Bin - 1) / f0Bin * f0Bin);
  for (int k = firstMultiple; k < to; k += f0Bin) {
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
  for (int i = 1; i < size; ++i) energy += weight[i] * X[i] * X[i];
  return energy;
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
  out->f0 = static_cast<float>(m / binsPerHz);
  const double total = SpectrumEnergy(magnitude, binCount, 1, binCount);
  const double harmonic = HarmonicEnergy(magnitude, binCount, 1, binCount, m, halfWidthBins);
  BandShares(total, harmonic, &out->sr, &out->hnr, &out->nne);
  const int from1k = TruncateBin(binsPerHz * 1000.0, binCount);
  const double totalHf = SpectrumEnergy(magnitude, binCount, from1k, binCount);
  const double harmonicHf = HarmonicEnergy(magnitude, binCount, from1k, binCount, m, halfWidthBins);
  BandShares(totalHf, harmonicHf, &out->srHf, &out->hnrHf, &out->nneHf);
}

double SpectrumLevelDb(double v) {
  return v > 0 ? std::max(20.0 * std::log10(v), -20.0) : 0.0;
}

double LpcEnvelopeLevelDb(double v) {
  return v > 0 ? std::max(20.0 * std::log10(v) - 20.0, -20.0) : 0.0;
}
