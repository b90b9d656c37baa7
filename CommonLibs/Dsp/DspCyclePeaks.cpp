#include "DspCyclePeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "DspCycleRefine.h"

namespace {

constexpr double kCutoffHz = 5000;
constexpr double kTransitionHz = 1000;  // from 4.5 to 5.5 kHz

// Where, as a fraction of the period after a span's start, the response's main peak may lie for
// the span to be read as it is, and where a moved span puts it.
constexpr double kEarliestPeak = 0.15;
constexpr double kLatestPeak = 0.65;
constexpr double kPeakAfterStart = 0.3;
// The length of the mean of the peaks' phases as unit vectors under which they hold no common place.
constexpr double kCommonPlace = 0.9;
// How far before its closure, as a fraction of the period, a span moved there starts.
constexpr double kBeforeClosure = 0.05;
// The longest cycle read, one at 30 Hz; how many samples are filtered at a time.
constexpr double kLongestCycleMs = 1000.0 / 30;
constexpr int kSide = 4;

}  // namespace

cCyclePeak::cCyclePeak(int fs) {
  if (fs <= 0 || kCutoffHz + kTransitionHz / 2 >= fs / 2.0) return;
  // A Blackman window needs some 5.5 / (transition / fs) taps.
  const int m = static_cast<int>(std::ceil(2.75 * fs / kTransitionHz));
  half_.assign(static_cast<std::size_t>(m) + 1, 0.0);
  const double a = 2 * kCutoffHz / fs;
  double sum = 0;
  for (int k = 0; k <= m; ++k) {
    const double ideal = k == 0 ? a : std::sin(std::numbers::pi * a * k) / (std::numbers::pi * k);
    const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * k / m) + 0.08 * std::cos(2 * std::numbers::pi * k / m);
    half_[static_cast<std::size_t>(k)] = ideal * window;
    sum += (k == 0 ? 1 : 2) * half_[static_cast<std::size_t>(k)];
  }
  // Unit gain at 0 Hz.
  for (double& h : half_) h /= sum;
}

float cCyclePeak::Peak(const short* x, int n, int from, int to, int* at) const {
  from = std::max(from, 0);
  to = std::min(to, n);
  if (at != nullptr) *at = from;
  if (x == nullptr || from >= to) return 0;
  double largest = 0;
  int where = StrongestAt(from, to, [&](int k) { return x[k]; }, &largest);
  if (half_.empty() || largest == 0) {
    if (at != nullptr) *at = where;
    return static_cast<float>(largest);
  }
  // The band-limited peak lies where the samples are large: the noise above the band would have to reach a quarter of
  // the peak to hide it below half the largest sample. They are filtered four at a time.
  double best = 0, y[kSide];
  int group[kSide], count = 0;
  for (int k = from; k <= to; ++k) {
    if (k < to) {
      if (2 * std::abs(x[k]) < largest) continue;
      group[count++] = k;
      if (count < kSide) continue;
    }
    Filtered(x, n, group, count, y);
    for (int i = 0; i < count; ++i)
      if (std::fabs(y[i]) > best) best = std::fabs(y[i]), where = group[i];
    count = 0;
  }
  if (at != nullptr) *at = where;
  return static_cast<float>(best);
}

double cCyclePeak::Filtered(const short* x, int n, int k) const {
  auto sample = [&](int t) { return static_cast<double>(x[std::clamp(t, 0, n - 1)]); };
  if (half_.empty()) return sample(k);
  double y = half_[0] * sample(k);
  for (std::size_t j = 1; j < half_.size(); ++j) y += half_[j] * (sample(k - static_cast<int>(j)) + sample(k + static_cast<int>(j)));
  return y;
}

void cCyclePeak::Filtered(const short* x, int n, const int* at, int count, double* y) const {
  const int m = static_cast<int>(half_.size()) - 1;
  const double* const h = half_.data();
  // kSide at a time while all lie the filter's half length inside x: each output is summed in the same order as
  // alone, and the chains of additions run side by side; successive samples are read as rows, several at once.
  int i = 0;
  for (const int* g = at; i + kSide <= count && m > 0 && *std::min_element(g, g + kSide) - m >= 0 &&
                          *std::max_element(g, g + kSide) + m < n; i += kSide, g += kSide) {
    auto sum = [&](auto sample) {
      double v[kSide];
      for (int l = 0; l < kSide; ++l) v[l] = h[0] * sample(l, 0);
      for (int j = 1; j <= m; ++j)
        for (int l = 0; l < kSide; ++l) v[l] += h[j] * (static_cast<double>(sample(l, -j)) + static_cast<double>(sample(l, j)));
      std::copy(v, v + kSide, y + i);
    };
    if (g[kSide - 1] - g[0] == kSide - 1) sum([row = x + g[0]](int l, int j) { return row[l + j]; });
    else sum([&](int l, int j) { return x[g[l] + j]; });
  }
  for (; i < count; ++i) y[i] = Filtered(x, n, at[i]);
}

double ResponseSpanOffset(const short* x, int n, double samplesPerMs, const PitchPeriod* records, int s, int e,
                          bool ownPeaks) {
  if (x == nullptr || records == nullptr || n <= 0 || !(samplesPerMs > 0)) return 0;
  // The phases of the cycles' largest samples, averaged as angles: a peak a little before a
  // boundary and one a little after it lie close together.
  double sumCos = 0, sumSin = 0, samples = 0;
  int count = 0;
  std::vector<double> phases;
  std::vector<int> kinds;  // each phase's cycle, odd or even
  int ofKind[2] = {};
  for (int i = s; i < e; ++i) {
    const PitchPeriod& r = records[i];
    if (!(r.f0 > 0) || !(r.end > r.start)) continue;
    const double a = samplesPerMs * r.start, b = samplesPerMs * r.end;
    if (!(a >= 0) || !(b < n)) continue;
    const int from = static_cast<int>(std::ceil(a)), to = static_cast<int>(b);
    double largest = 0;
    const int at = StrongestAt(from, to, [&](int k) { return x[k]; }, &largest);
    if (largest <= 0) continue;
    phases.push_back((at - a) / (b - a));
    kinds.push_back(i % 2);
    ++ofKind[i % 2];
    const double angle = 2 * std::numbers::pi * phases.back();
    sumCos += std::cos(angle);
    sumSin += std::sin(angle);
    samples += b - a;
    ++count;
  }
  if (count == 0) return 0;
  double phase = std::atan2(sumSin, sumCos) / (2 * std::numbers::pi);
  if (phase < 0) phase += 1;
  double move = phase - kPeakAfterStart;
  if (std::hypot(sumCos, sumSin) < kCommonPlace * count) {
    if (!ownPeaks) return 0;
    // The place, within kEarliestPeak period, that holds most of the peaks, and how many of each kind of cycle. Where
    // the place alternates with the cycles (a voice alternating long and short periods, whose ringing builds up alike
    // only every other cycle), the other kind's peaks lie elsewhere and the spans are left as they are.
    int most = 0, mostOfKind[2] = {};
    const int steps = static_cast<int>(samples / count);
    for (int k = 0; k < steps; ++k) {
      const double at = static_cast<double>(k) / steps;
      int near[2] = {};
      for (std::size_t j = 0; j < phases.size(); ++j) {
        const double d = std::fabs(phases[j] - at);
        if (std::min(d, 1 - d) < kEarliestPeak) ++near[kinds[j]];
      }
      if (near[0] + near[1] > most) most = near[0] + near[1], mostOfKind[0] = near[0], mostOfKind[1] = near[1], move = at - kEarliestPeak;
    }
    if (2 * mostOfKind[0] <= ofKind[0] || 2 * mostOfKind[1] <= ofKind[1]) return 0;
  } else if (phase >= kEarliestPeak && phase <= kLatestPeak) return 0;
  // The smaller move: a peak late in the span becomes the next span's.
  if (move >= 0.5) move -= 1;
  if (move < -0.5) move += 1;
  return move * samples / count;
}

double ExcitationSpanOffset(const short* x, int n, double samplesPerMs, const PitchPeriod* records, int s, int e) {
  if (x == nullptr || records == nullptr || n <= 1 || !(samplesPerMs > 0) || e - s < 2) return 0;
  // The records that can be read: voiced, inside the signal, no longer than a cycle at 30 Hz.
  const double longest = samplesPerMs * kLongestCycleMs;
  std::vector<double> starts;
  double periods = 0;
  for (int i = s; i < e; ++i) {
    const double first = samplesPerMs * records[i].start;
    const double length = samplesPerMs * (double(records[i].end) - double(records[i].start));
    if (!(records[i].f0 > 0 && first >= 0 && length > 0 && length <= longest && first + length < n)) continue;
    starts.push_back(first);
    periods += length;
  }
  if (starts.size() < 2) return 0;
  const double period = periods / static_cast<double>(starts.size());
  const int h = static_cast<int>(period / 2);
  if (h < 2) return 0;
  return ExcitationOffset(x, n, starts, 0, static_cast<int>(starts.size()) - 1, h) - kBeforeClosure * period;
}
