#include "DspClipped.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "DspLpc.h"
#include "DspSymmetricSolve.h"

namespace torvi::dsp {

namespace {

// A recording's largest value counts as its converter's limit from here (-0.8 dB of full scale):
// a smooth peak of a loud voice stays on one sample value for less than a sample, one of a quiet
// voice may for several.
constexpr int kNearFullScale = 30000;
constexpr int kLeastClippedRuns = 3;
// Samples in a run: two near the top of a loud sine can round to one value, three only below 40 Hz.
constexpr int kShortestClippedRun = 3;
// The model: its order covers 0.9 ms of signal (the formants' resonances, two coefficients each,
// to 20 kHz at 44.1 kHz), read on 23 ms of waveform around the run (two periods of a low voice).
constexpr double kModelMs = 0.9;
constexpr int kLeastOrder = 8;
constexpr double kContextMs = 23;
// A run longer than this many orders is left cut: the model's prediction fades over it.
constexpr int kLongestRestoredRun = 4;
// Each run is restored again from its neighbours' restored values, the model read again on them.
constexpr int kPasses = 3;

struct ClippedRun {
  int first, last;
  double level;  // where the run was cut
  int sign;
};

// The runs of kShortestClippedRun samples or more at value v; none where they are fewer than
// kLeastClippedRuns.
void RunsAt(const short* x, int n, short v, int sign, std::vector<ClippedRun>& runs) {
  const std::size_t before = runs.size();
  for (int i = 0; i < n;) {
    if (x[i] != v) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < n && x[j + 1] == v) ++j;
    if (j - i + 1 >= kShortestClippedRun) runs.push_back({i, j, static_cast<double>(v), sign});
    i = j + 1;
  }
  if (runs.size() - before < kLeastClippedRuns) runs.resize(before);
}

}  // namespace

bool RestoreClippedSamples(const short* x, int n, int fs, std::vector<short>& restored) {
  restored.clear();
  if (x == nullptr || n < 4 || fs <= 0) return false;
  const auto [lo, hi] = std::minmax_element(x, x + n);
  std::vector<ClippedRun> runs;
  if (*hi >= kNearFullScale) RunsAt(x, n, *hi, 1, runs);
  if (*lo <= -kNearFullScale) RunsAt(x, n, *lo, -1, runs);
  if (runs.empty()) return false;
  std::sort(runs.begin(), runs.end(), [](const ClippedRun& a, const ClippedRun& b) { return a.first < b.first; });

  const int order = std::clamp(static_cast<int>(std::lround(fs * kModelMs / 1000)), kLeastOrder, cLPC::kMaxOrder);
  const int context = std::max(4 * order, static_cast<int>(std::lround(fs * kContextMs / 1000)));
  if (context > n) return false;
  std::vector<double> y(x, x + n), window(static_cast<std::size_t>(context));
  for (int i = 0; i < context; ++i)
    window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / context);
  cLPC lpc(context, order);
  if (lpc.IsNotValid()) return false;
  std::vector<float> frame(static_cast<std::size_t>(context)), coefficients(static_cast<std::size_t>(order) + 1);
  std::vector<double> a, ra(static_cast<std::size_t>(order) + 1), m, v, errors;
  for (int pass = 0; pass < kPasses; ++pass) {
    int modelAt = -1;
    for (const ClippedRun& run : runs) {
      const int u = run.last - run.first + 1;
      // The fit needs the model's whole reach on both sides of the run.
      if (u > kLongestRestoredRun * order || run.first < 2 * order || run.last + 2 * order >= n) continue;
      // The model is read on the context window centred on the run (shifted to lie within x); runs
      // within a quarter of the window of where it was last read share it.
      const int centre = (run.first + run.last) / 2;
      if (modelAt < 0 || std::abs(centre - modelAt) > context / 4) {
        const int from = std::clamp(centre - context / 2, 0, n - context);
        for (int i = 0; i < context; ++i)
          frame[static_cast<std::size_t>(i)] =
              static_cast<float>(y[static_cast<std::size_t>(from + i)] * window[static_cast<std::size_t>(i)]);
        lpc.Compute(frame.data(), coefficients.data());
        modelAt = centre;
        a.assign(coefficients.begin(), coefficients.end());
        for (int d = 0; d <= order; ++d) {
          double sum = 0;
          for (int k = 0; k + d <= order; ++k)
            sum += a[static_cast<std::size_t>(k)] * a[static_cast<std::size_t>(k + d)];
          ra[static_cast<std::size_t>(d)] = sum;
        }
      }
      if (a[0] != 1.0) continue;  // a silent context
      // The prediction errors e(t) = sum a(k) y(t - k) over the run and the model's reach after it,
      // the run's samples taken as 0; the run's values z then minimise the sum of (e(t) + the
      // run's part of it)^2, whose normal equations are Toeplitz in the model's autocorrelation ra.
      errors.assign(static_cast<std::size_t>(u + order), 0.0);
      for (int t = run.first; t <= run.last + order; ++t) {
        double e = 0;
        for (int k = 0; k <= order; ++k) {
          const int at = t - k;
          if (at < run.first || at > run.last) e += a[static_cast<std::size_t>(k)] * y[static_cast<std::size_t>(at)];
        }
        errors[static_cast<std::size_t>(t - run.first)] = e;
      }
      // The solve reads the lower triangle only.
      m.assign(static_cast<std::size_t>(u) * u, 0.0);
      v.assign(static_cast<std::size_t>(u), 0.0);
      for (int i = 0; i < u; ++i) {
        for (int j = std::max(0, i - order); j <= i; ++j)
          m[static_cast<std::size_t>(i) * u + j] = ra[static_cast<std::size_t>(i - j)];
        m[static_cast<std::size_t>(i) * u + i] *= 1 + 1e-9;
        double s = 0;
        for (int k = 0; k <= order; ++k) s += a[static_cast<std::size_t>(k)] * errors[static_cast<std::size_t>(i + k)];
        v[static_cast<std::size_t>(i)] = -s;
      }
      if (!SolveSymmetric(m, v, static_cast<std::size_t>(u))) continue;
      // The voice went at least as far as the level where it was cut, and no further than the
      // copy can hold.
      const double most = kRestoredScale * 32767.0;
      for (int i = 0; i < u; ++i) {
        const double z = v[static_cast<std::size_t>(i)];
        y[static_cast<std::size_t>(run.first + i)] =
            run.sign > 0 ? std::clamp(z, run.level, most) : std::clamp(z, -most, run.level);
      }
    }
  }
  restored.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    restored[static_cast<std::size_t>(i)] = static_cast<short>(
        std::clamp(std::lround(y[static_cast<std::size_t>(i)] / kRestoredScale), -32768L, 32767L));
  return true;
}

}  // namespace torvi::dsp
