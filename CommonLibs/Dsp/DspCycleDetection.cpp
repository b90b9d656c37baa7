#include "DspCycleDetection.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <new>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DspCyclePeaks.h"
#include "DspFiltering.h"
#include "DspLpc.h"
#include "Trace.h"


// DEBUGTRACE begin
#include <cstdlib>
static void DebugStage(const char* name, const PitchPeriod* r, int count) {
  if (std::getenv("CYCLE_TRACE") == nullptr) return;
  double sum = 0, sq = 0, jit = 0; int n = 0, pairs = 0; double prev = 0;
  for (int i = 0; i < count; ++i) {
    static const double from = std::getenv("CYCLE_FROM") ? std::atof(std::getenv("CYCLE_FROM")) : 500;
    static const double to = std::getenv("CYCLE_TO") ? std::atof(std::getenv("CYCLE_TO")) : 2500;
    if (r[i].start < from || r[i].start > to) continue;
    if (std::getenv("CYCLE_DUMP") && std::strstr(std::getenv("CYCLE_DUMP"), name)) std::fprintf(stderr, "  %s %.2f %.2f %.2f\n", name, r[i].start, r[i].end - r[i].start, r[i].f0);
    if (!(r[i].f0 > 0)) { prev = 0; continue; }
    sum += r[i].f0; sq += r[i].f0 * r[i].f0; ++n;
    if (prev > 0) { jit += std::fabs(r[i].f0 - prev); ++pairs; }
    prev = r[i].f0;
  }
  const double m = n ? sum / n : 0;
  std::fprintf(stderr, "STAGE %-10s voiced %4d mean %7.2f sd %7.2f jitter%% %6.3f\n", name, n, m,
               n ? std::sqrt(std::max(0.0, sq / n - m * m)) : 0.0, pairs && m > 0 ? 100 * jit / pairs / m : 0.0);
}
static bool DebugSkip(const char* what) { const char* s = std::getenv("CYCLE_SKIP"); return s && std::strstr(s, what); }
// DEBUGTRACE end
namespace {

constexpr int kGrowth = 256;

// Position of the first smallest sample of [from, to) below 32767, or -1.
int MinimumIn(const short* x, int from, int to) {
  int best = 32767, at = -1;
  for (int k = from; k < to; ++k) {
    if (x[k] < best) {
      best = x[k];
      at = k;
    }
  }
  return at;
}

// Position of the first largest of sign x y[k] over [from, to) above -32767, or -1 (y indexed
// from its own origin).
int MaximumIn(const short* y, int from, int to, int sign) {
  int best = -32767, at = -1;
  for (int k = from; k < to; ++k) {
    if (sign * y[k] > best) {
      best = sign * y[k];
      at = k;
    }
  }
  return at;
}

bool Grow(std::vector<PitchPeriod>& records) {
  try {
    records.resize(records.size() + kGrowth);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

cCycleDetection::cCycleDetection(const short* samples, int fs, int n, const PitchParams* params,
                                 const FrameGrid* grid, PitchPeriod* frames, int frameCount)
    : x_(samples), fs_(fs), n_(n), params_(params), grid_(grid), frames_(frames), frameCount_(frameCount) {
  if (!samples || !params || !grid || !frames || fs <= 0 || n <= 0 || frameCount <= 0) return;
  if (params->f0Min <= 0 || params->f0Max <= 0 || grid->frameStep <= 0) return;
  frames_[frameCount_].f0 = 0;
  minLag_ = static_cast<int>(fs / params->f0Max);
  maxLag_ = static_cast<int>(fs / params->f0Min);
  stepD_ = fs * static_cast<double>(grid->frameStep) / 1000.0;
  stepI_ = static_cast<int>(stepD_);
  if (stepI_ < 1) return;
  try {
    cycles_.assign(static_cast<std::size_t>(frameCount), PitchPeriod{});
    marks_.assign(static_cast<std::size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cCycleDetection : N.E.M");
    return;
  }
  valid_ = 1;
}

float cCycleDetection::frameF0(int frame) const {
  // Frames past the last record are unvoiced, like the sentinel after it.
  return frame >= 0 && frame < frameCount_ ? frames_[frame].f0 : 0.0f;
}

int cCycleDetection::periodAt(int k, bool realStep) const {
  const int frame = realStep ? static_cast<int>(k / stepD_) : k / stepI_;
  const float f0 = frameF0(frame);
  return f0 > 0 ? static_cast<int>(fs_ / f0) : 0;
}

int cCycleDetection::anchorEnd(int s, int e) const {
  while (e > s && periodAt(e - 1, false) < 2) --e;
  return e;
}

void cCycleDetection::mark(int k, int code, int fraction) {
  marks_[k] = static_cast<short>(10 * fraction + code);
}

void cCycleDetection::setCode(int k, int code) {
  marks_[k] = static_cast<short>(marks_[k] / 10 * 10 + code);
}

namespace {

// Normalised correlation of x[a .. a + length) with x[b .. b + length).
double PeriodMatch(const short* x, int a, int b, int length) {
  double product = 0, ea = 0, eb = 0;
  for (int t = 0; t < length; ++t) {
    const double u = x[a + t], v = x[b + t];
    product += u * v;
    ea += u * u;
    eb += v * v;
  }
  return ea > 0 && eb > 0 ? product / std::sqrt(ea * eb) : 0;
}

}  // namespace

double cCycleDetection::runPeriod(int k) const {
  // The median F0 of the voiced frames within kRunPeriodFrames of k's: a few frames read at a
  // harmonic or an octave off do not move it.
  const int frame = k / stepI_;
  float values[2 * kRunPeriodFrames + 1];
  int count = 0;
  for (int f = std::max(0, frame - kRunPeriodFrames); f <= std::min(frameCount_ - 1, frame + kRunPeriodFrames); ++f)
    if (frames_[f].f0 > 0) values[count++] = frames_[f].f0;
  if (count == 0) return 0;
  std::nth_element(values, values + count / 2, values + count);
  return fs_ / static_cast<double>(values[count / 2]);
}

double cCycleDetection::markingRoughness(int s, int e) const {
  // The marks of the run and of its margins.
  const int margin = fs_ / 50;
  int previous = -1, cycles = 0, wrong = 0, changes = 0;
  int before = 0;
  double change = 0;
  long covered = 0;
  for (int k = std::max(0, s - margin); k < std::min(n_, e + margin); ++k) {
    if (marks_[k] == 0) continue;
    if (previous >= 0 && code(k) != kMarkAfterGap) {
      const double expected = runPeriod((previous + k) / 2);
      const int length = k - previous;
      ++cycles;
      covered += length;
      if (expected > 0 && std::fabs(length / expected - 1) > 0.2) ++wrong;
      if (before > 0 && expected > 0) {
        change += std::abs(length - before) / expected;
        ++changes;
      }
      before = length;
    } else {
      before = 0;
    }
    previous = k;
  }
  if (cycles == 0 || covered < 0.8 * (e - s) || wrong > 0.03 * cycles || changes == 0) return DBL_MAX;
  return change / changes;
}

void cCycleDetection::markByPeriodMatching(int s, int e) {
  // Clears what the run's first marking left, margins included, and walks from the run's
  // largest trough one whole period at a time: each boundary is where the period after it best
  // matches the period after the boundary before. A whole period of waveform holds the cycle's
  // shape, which noise and a formant's ringing do not imitate; the alignment then settles every
  // boundary on the average of its neighbours.
  const int margin = fs_ / 50;
  for (int k = std::max(0, s - margin); k < std::min(n_, e + margin); ++k) marks_[k] = 0;
  const int anchorTo = anchorEnd(s, e);
  const double p0 = runPeriod((s + anchorTo) / 2);
  if (!(p0 >= 2)) return;
  const int h = static_cast<int>(p0 / 2);
  const int lowest = MinimumIn(x_, std::min(anchorTo - 1, s + h), std::max(s + h + 1, anchorTo - h));
  if (lowest < 0) return;
  auto step = [&](int k, int direction) {
    const double p = runPeriod(k);
    if (!(p >= 2)) return -1;
    const int length = static_cast<int>(p);
    const int half = length / 2;
    const int lo = static_cast<int>(0.8 * p), hi = static_cast<int>(std::ceil(1.2 * p));
    int best = -1;
    double bestMatch = -2;
    for (int l = lo; l <= hi; ++l) {
      const int next = k + direction * l;
      if (next - half < 0 || next + length - half > n_ || k - half < 0 || k + length - half > n_) continue;
      const double m = PeriodMatch(x_, k - half, next - half, length);
      if (m > bestMatch) {
        bestMatch = m;
        best = next;
      }
    }
    return best;
  };
  int earliest = lowest;
  mark(lowest, kMarkCycle);
  for (int k = lowest; k > s;) {
    const int b = step(k, -1);
    if (b < 0) break;
    mark(b, kMarkCycle);
    earliest = k = b;
  }
  setCode(earliest, earliest > 0 ? kMarkAfterGap : kMarkOnset);
  int last = lowest;
  for (int k = lowest; k < e;) {
    const int b = step(k, 1);
    if (b < 0) {
      if (last != earliest) setCode(last, kMarkLast);
      break;
    }
    mark(b, kMarkCycle);
    last = k = b;
  }
}

void cCycleDetection::markByMinima(int s, int e) {
  // Marking walks from its anchor by the periods of the frames: an anchor where no period is
  // read would lose the whole run.
  const int lowest = MinimumIn(x_, s, anchorEnd(s, e));
  const int anchor = lowest >= 0 ? lowest : s;
  mark(anchor, kMarkCycle);
  // With no window before it, the anchor opens the run after an unvoiced stretch unless it is
  // the first sample of the signal.
  int lastStart = anchor;
  int earliest = anchor;
  for (int k = anchor; k > s;) {
    const int p = periodAt(k, false);
    if (p < 2) break;
    lastStart = k - static_cast<int>(1.25 * p);
    if (lastStart < 0) break;
    const int m = MinimumIn(x_, lastStart, k - static_cast<int>(0.75 * p));
    if (m < 0) break;
    mark(m, kMarkCycle);
    earliest = k = m;
  }
  setCode(earliest, lastStart > 0 ? kMarkAfterGap : kMarkOnset);
  int last = earliest;
  for (int k = anchor; k < e;) {
    const int p = periodAt(k, false);
    if (p < 2) break;
    const int end = k + static_cast<int>(1.25 * p);
    if (end >= n_) {
      setCode(last, kMarkLast);
      break;
    }
    const int m = MinimumIn(x_, k + static_cast<int>(0.75 * p), end);
    if (m < 0) break;
    mark(m, kMarkCycle);
    last = k = m;
  }
}

bool cCycleDetection::peakTest(int j, int period) const {
  const int q = static_cast<int>(0.25 * period);
  const int h = q / 2;
  if (j - q < 0 || j + q >= n_) return false;
  return x_[j] >= x_[j - q] && x_[j] >= x_[j + q] && x_[j] >= x_[j - h] && x_[j] >= x_[j + h];
}

int cCycleDetection::peakDepth(int j, int d) const {
  const int from = d < 0 ? std::max(0, j + d) : j;
  const int to = d < 0 ? j : std::min(n_, j + d);
  int lowest = x_[j];
  for (int k = from; k < to; ++k) lowest = std::min(lowest, static_cast<int>(x_[k]));
  return x_[j] - lowest;
}

void cCycleDetection::markByPeaks(int s, int e) {
  int anchor = -1, best = -32767;
  for (int j = s + 1; j <= e - 2; ++j) {
    if (x_[j] <= best) continue;
    const float f0 = frameF0(static_cast<int>(j / stepD_));
    if (f0 > 30 && peakTest(j, static_cast<int>(fs_ / f0))) {
      best = x_[j];
      anchor = j;
    }
  }
  if (anchor < 0) return;
  mark(anchor, kMarkCycle);
  const float anchorF0 = frameF0(static_cast<int>(anchor / stepD_));
  const int p0 = static_cast<int>(anchorF0 > 30 ? fs_ / anchorF0 : fs_ / 30.0f);
  const int reference = std::max(peakDepth(anchor, -p0), peakDepth(anchor, p0));

  int last = anchor, depth = reference, lastStart = anchor;
  for (int k = anchor; k > s;) {
    const int p = periodAt(k, true);
    if (p < 2) break;
    lastStart = k - static_cast<int>(1.25 * p);
    if (lastStart < 0) break;
    const int c = MaximumIn(x_, lastStart, k - static_cast<int>(0.75 * p), 1);
    if (c < 0) break;
    k = c;
    const int d = std::min(peakDepth(c, -p), peakDepth(c, p));
    if (d > depth / 3 && peakTest(c, p)) {
      mark(c, kMarkCycle);
      depth = d;
      last = c;
    } else {
      setCode(last, kMarkAfterGap);
    }
  }
  setCode(last, lastStart > 0 ? kMarkAfterGap : kMarkOnset);

  last = anchor;
  depth = reference;
  bool gap = false;
  int lastEnd = 0;
  for (int k = anchor; k < e;) {
    const int p = periodAt(k, true);
    if (p < 2) break;
    lastEnd = k + static_cast<int>(1.25 * p);
    if (lastEnd >= n_) break;
    const int c = MaximumIn(x_, k + static_cast<int>(0.75 * p), lastEnd, 1);
    if (c < 0) break;
    const int d = std::min(peakDepth(c, -p), peakDepth(c, p));
    if (d > depth / 3 && peakTest(c, p)) {
      mark(c, gap ? kMarkAfterGap : kMarkCycle);
      depth = d;
      last = c;
      gap = false;
    } else {
      gap = true;
    }
    k = c;
  }
  if (code(last) != kMarkAfterGap && lastEnd >= n_) setCode(last, kMarkLast);
}

int CrossingFraction(int a, int b) {
  if (a == 0) return 0;
  if (b == 0) return 100;
  if ((a > 0) == (b > 0)) return 0;
  const int f = static_cast<int>(100.0 * a / (a - b) + 0.5);
  return f < 0 || f > 100 ? 0 : f;
}

void cCycleDetection::markByZeroCrossings(int s, int e) {
  const int margin = fs_ / 50;
  s = std::max(s, margin);
  e = std::min(e, n_ - margin);
  if (e <= s) return;

  // quickFilterOnVoiced: the stretch and its margins, low-passed just above its mean F0.
  const int from = s - margin;
  const int length = e + margin - from;
  const int lastFrame = std::min((e + margin) / stepI_, frameCount_ - 1);
  double sum = 0;
  int voiced = 0;
  for (int f = from / stepI_; f < lastFrame; ++f) {
    if (frames_[f].f0 != 0) {
      sum += frames_[f].f0;
      ++voiced;
    }
  }
  if (voiced == 0) {
    torvi::TraceText("quickFilterOnVoiced : bad segment");
    return;
  }
  std::vector<short> filtered;
  try {
    filtered.assign(static_cast<std::size_t>(1.2 * length), 0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("quickFilterOnVoiced : N.E.M");
    return;
  }
  Filterng filter;
  if (filter.IsNotValid()) {
    torvi::TraceText("quickFilterOnVoiced : non valid filter");
    return;
  }
  const float cutoff = static_cast<float>(1.3 * sum / voiced);
  if (filter.QuickLowPassSignalFiltering(cutoff, static_cast<float>(fs_), length, x_ + from, filtered.data()) != 0) {
    return;
  }
  const short* y = filtered.data() - from;  // y[k] belongs to sample k

  // The walks go from the largest value by the periods of the frames: a largest value where no
  // period is read would lose the whole run.
  int peak = -1, largest = 0;
  for (int k = s, last = anchorEnd(s, e); k < last; ++k) {
    if (std::abs(y[k]) > largest) {
      largest = std::abs(y[k]);
      peak = k;
    }
  }
  if (peak < 0) return;
  const int sign = y[peak] > 0 ? 1 : -1;
  auto crossingBelow = [&](int j, int lowest) {
    for (int c = j; c >= lowest; --c) {
      if (sign * y[c] < 0) return c;
    }
    return -1;
  };
  auto markCrossing = [&](int c, int code) { mark(c, code, CrossingFraction(y[c], y[c + 1])); };

  // markBackward
  const int first = crossingBelow(peak, s);
  if (first >= 0) {
    markCrossing(first, kMarkCycle);
    int earliest = first;
    bool lastSearchFound = true;
    for (int k = peak;;) {
      const int p = periodAt(k, false);
      if (p < 2) break;
      const int start = k - static_cast<int>(1.25 * p);
      if (start < s) break;
      const int next = MaximumIn(y, start, k - static_cast<int>(0.75 * p), sign);
      if (next < 0) break;
      const int c = crossingBelow(next, s);
      lastSearchFound = c >= 0;
      if (c < 0) break;
      markCrossing(c, kMarkCycle);
      earliest = c;
      k = next;
    }
    if (lastSearchFound) setCode(earliest, kMarkAfterGap);
  }
  // markForward
  bool firstForward = true;
  for (int k = peak;;) {
    const int p = periodAt(k, false);
    if (p < 2) break;
    const int end = k + static_cast<int>(1.25 * p);
    if (end > e) break;
    const int next = MaximumIn(y, k + static_cast<int>(0.75 * p), end, sign);
    if (next < 0) break;
    const int c = crossingBelow(next, peak);
    if (c < 0) break;
    markCrossing(c, firstForward && first < 0 ? kMarkAfterGap : kMarkCycle);
    firstForward = false;
    k = next;
  }
}

int DecodeCycleMarks(const short* marks, int n, int fs, float f0Min, float f0Max,
                     std::vector<PitchPeriod>& records) {
  const float msPerSample = 1000.0f / fs;
  auto cycleF0 = [&](const PitchPeriod& r) {
    const float f0 = 1000.0f / (r.end - r.start);
    return f0 > f0Max || f0 < f0Min ? 0.0f : f0;
  };
  int r = 0, lastCode = 0;
  if (records.empty() && !Grow(records)) {
    torvi::TraceText("pitchDetectionByCycle: N.E.M");
    return -1;
  }
  records[0].start = 0;
  for (int i = 0; i < n; ++i) {
    if (marks[i] == 0) continue;
    if (r + 1 >= static_cast<int>(records.size()) - 1 && !Grow(records)) {
      torvi::TraceText("pitchDetectionByCycle: N.E.M");
      return -1;
    }
    const int code = marks[i] % 10;
    const float t = msPerSample * (i + (marks[i] / 10) / 100.0f);
    switch (code) {
      case kMarkCycle:
        records[r].end = t;
        records[r].f0 = cycleF0(records[r]);
        records[++r].start = t;
        break;
      case kMarkOnset:
        records[r].start = t;
        break;
      case kMarkAfterGap:
        records[r].end = t;
        records[r].f0 = 0;
        records[++r].start = t;
        break;
      case kMarkLast:
        records[r].end = t;
        records[r].f0 = cycleF0(records[r]);
        break;
      default:
        continue;
    }
    lastCode = code;
  }
  // The cycle closed by a last mark is a cycle like the others: it is counted.
  if (lastCode != kMarkLast) {
    records[r].end = (n - 1) * msPerSample;
    records[r].f0 = 0;
  }
  return r + 1;
}

namespace {

template <typename T>
double CubicBetween(const T* x, int n, double t) {
  // Inside the signal the four samples need no holding, and the whole part of a positive time is
  // its truncation.
  if (t >= 1.0 && t < n - 2.0) {
    const int i = static_cast<int>(t);
    const double f = t - static_cast<double>(i);
    const double p0 = x[i - 1], p1 = x[i], p2 = x[i + 1], p3 = x[i + 2];
    return p1 + 0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
  }
  if (n <= 0 || !std::isfinite(t)) return 0;
  // Beyond the ends the held end values are all there is.
  t = std::clamp(t, -2.0, static_cast<double>(n) + 1.0);
  const double floorT = std::floor(t);
  const int i = static_cast<int>(floorT);
  const double f = t - floorT;
  auto at = [&](int k) { return static_cast<double>(x[std::clamp(k, 0, n - 1)]); };
  const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
  return p1 + 0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
}

// Adds x interpolated at start + t to out[t - from] for every t of [from, to). Where all four
// samples each point needs lie inside x, the ends need no holding and the whole part of a
// positive time is its truncation: the same sums as CubicBetween, without its checks per point.
template <typename T>
void AddBetween(const T* x, int n, double start, int from, int to, double* out) {
  if (from >= to) return;
  if (start + from >= 1.0 && start + (to - 1) < n - 2.0) {
    for (int t = from; t < to; ++t) {
      const double u = start + t;
      const int i = static_cast<int>(u);
      const double f = u - static_cast<double>(i);
      const double p0 = x[i - 1], p1 = x[i], p2 = x[i + 1], p3 = x[i + 2];
      out[t - from] += p1 + 0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
    }
    return;
  }
  for (int t = from; t < to; ++t) out[t - from] += CubicBetween(x, n, start + t);
}

// x interpolated at start, start + 1, ... into out[0 .. count): every point shares the fraction,
// so the four weights of CubicBetween's cubic are reckoned once.
void RowBetween(const float* x, int n, double start, int count, float* out) {
  if (count <= 0) return;
  if (!(start >= 1.0 && start + (count - 1) < n - 2.0)) {
    for (int u = 0; u < count; ++u) out[u] = static_cast<float>(CubicBetween(x, n, start + u));
    return;
  }
  const int i = static_cast<int>(start);
  const double f = start - static_cast<double>(i);
  const double w0 = 0.5 * f * (-1 + f * (2 - f)), w1 = 1 + 0.5 * f * f * (-5 + 3 * f);
  const double w2 = 0.5 * f * (1 + f * (4 - 3 * f)), w3 = 0.5 * f * f * (f - 1);
  const float* p = x + i - 1;
  for (int u = 0; u < count; ++u) out[u] = static_cast<float>(w0 * p[u] + w1 * p[u + 1] + w2 * p[u + 2] + w3 * p[u + 3]);
}

}  // namespace

double SampleBetween(const short* x, int n, double t) { return CubicBetween(x, n, t); }
double SampleBetween(const float* x, int n, double t) { return CubicBetween(x, n, t); }

namespace {


// Neighbours on each side whose average waveform a boundary is matched against.
constexpr int kAlignNeighbours = 4;

// A boundary never overtakes its neighbours. Where two of a pass's boundaries next would cross (a
// cycle marked twice as the phonation fades leaves two boundaries a few samples apart, which a pass
// may place the other way round), both keep their places from before the pass, and so on outward
// until all are in order again; the rest of the run keeps the pass. Dropping the whole pass for them
// left every other boundary of the run where it was, pulled toward its neighbours. A pair already
// back at its places is left as it is, so the loop ends even if before were out of order.
void KeepInOrder(const std::vector<double>& before, std::vector<double>& next) {
  for (bool crossed = true; crossed;) {
    crossed = false;
    for (std::size_t k = 1; k < next.size(); ++k) {
      if (next[k] > next[k - 1] || (next[k] == before[k] && next[k - 1] == before[k - 1])) continue;
      next[k] = before[k];
      next[k - 1] = before[k - 1];
      crossed = true;
    }
  }
}

// The local period (samples) around boundary k of b.
double PeriodAround(const std::vector<double>& b, int k) {
  const int m = static_cast<int>(b.size()) - 1;
  const int lo = std::max(0, k - 1), hi = std::min(m, k + 1);
  return (b[static_cast<std::size_t>(hi)] - b[static_cast<std::size_t>(lo)]) / (hi - lo);
}

// The working memory of a pass of boundary matching. Every boundary's waveform is part of the
// pattern of the 2 * kAlignNeighbours boundaries around it: it is interpolated once per pass and
// kept, with the boundary position it was taken at, for all of them. A pass asks for its
// boundaries from the first (k = 0) on, and neither the samples nor the boundaries change until
// the next pass starts again from the first: that start clears what was kept.
struct MatchScratch {
  struct Window {
    double at = 0;
    int from = 0, to = 0;  // the interpolated times around `at`: [from, to)
    std::vector<double> values;
  };
  std::vector<Window> windows;
  std::vector<double> sums;  // the pattern, then the score of each shift
  std::vector<double> line;  // the samples the shifts of one boundary look at
  const void* samples = nullptr;
  const double* boundaries = nullptr;

  template <typename T>
  void Start(const T* x, const std::vector<double>& b) {
    samples = x;
    boundaries = b.data();
    windows.resize(b.size());
    for (Window& w : windows) w.from = w.to = 0;
  }

  // x interpolated at b[q] + t for t in [from, to), as SampleBetween gives it.
  template <typename T>
  const double* Around(const T* x, int n, const std::vector<double>& b, int q, int from, int to) {
    Window& w = windows[static_cast<std::size_t>(q)];
    const double at = b[static_cast<std::size_t>(q)];
    if (!(w.at == at && w.from <= from && to <= w.to)) {
      // The neighbours' windows differ a little with their periods: a margin serves them all.
      const int margin = 4 + (to - from) / 16;
      const bool kept = w.at == at && w.to > w.from;
      const int lo = (kept ? std::min(from, w.from) : from) - margin;
      const int hi = (kept ? std::max(to, w.to) : to) + margin;
      w.at = at;
      w.from = lo;
      w.to = hi;
      w.values.assign(static_cast<std::size_t>(hi - lo), 0.0);
      AddBetween(x, n, at, lo, hi, w.values.data());
    }
    return w.values.data() + (from - w.from);
  }
};

#if defined(__SSE2__)
// The products with the pattern and the energies of the 2 * kPairs shifts of line that start at
// line[0], line[1], ...: two shifts to a register, every sum taken in the order of t.
template <int kPairs>
void ScoreShifts(const double* line, const double* pattern, int length, double* products, double* energies) {
  static_assert(kPairs >= 1 && kPairs <= 4);
  __m128d p0 = _mm_setzero_pd(), p1 = p0, p2 = p0, p3 = p0, e0 = p0, e1 = p0, e2 = p0, e3 = p0;
  auto add = [](__m128d& p, __m128d& e, __m128d v, __m128d w) {
    p = _mm_add_pd(p, _mm_mul_pd(v, w));
    e = _mm_add_pd(e, _mm_mul_pd(v, v));
  };
  for (int t = 0; t < length; ++t) {
    const __m128d w = _mm_set1_pd(pattern[t]);
    const double* const y = line + t;
    add(p0, e0, _mm_loadu_pd(y), w);
    if constexpr (kPairs > 1) add(p1, e1, _mm_loadu_pd(y + 2), w);
    if constexpr (kPairs > 2) add(p2, e2, _mm_loadu_pd(y + 4), w);
    if constexpr (kPairs > 3) add(p3, e3, _mm_loadu_pd(y + 6), w);
  }
  const __m128d p[4] = {p0, p1, p2, p3}, e[4] = {e0, e1, e2, e3};
  for (int i = 0; i < kPairs; ++i) {
    _mm_storeu_pd(products + 2 * i, p[i]);
    _mm_storeu_pd(energies + 2 * i, e[i]);
  }
}
#endif

// The best position of boundary k of b (samples): the shift within [-reach, reach] samples of its
// whole-sample position at which the waveform over [from, to) samples around it correlates best
// (normalised) with the average waveform around the neighbouring boundaries, refined between
// samples by the parabola through the best correlation and its two neighbours.
template <typename T>
double AlignedBoundary(const T* x, int n, const std::vector<double>& b, int k, int reach, int from, int to,
                       MatchScratch& pattern, double* match = nullptr) {
  const int m = static_cast<int>(b.size()) - 1;
  if (k == 0 || pattern.samples != x || pattern.boundaries != b.data() || pattern.windows.size() != b.size())
    pattern.Start(x, b);
  const double here = b[static_cast<std::size_t>(k)];
  const int centre = static_cast<int>(std::lround(here));
  if (to - from < 4 || centre - reach + from - 2 < 0 || centre + reach + to + 2 >= n) return here;
  const int length = to - from, shifts = 2 * reach + 1;
  pattern.sums.resize(static_cast<std::size_t>(length + shifts));
  double* const sum = pattern.sums.data();
  double* const score = sum + length;
  // The pattern: at each time, the neighbours' waveforms added in their order.
  const double* parts[2 * kAlignNeighbours];
  int count = 0;
  for (int q = std::max(0, k - kAlignNeighbours); q <= std::min(m, k + kAlignNeighbours); ++q)
    if (q != k) parts[count++] = pattern.Around(x, n, b, q, from, to);
  int t = 0;
#if defined(__SSE2__)
  for (; t + 2 <= length; t += 2) {
    __m128d total = _mm_setzero_pd();
    for (int i = 0; i < count; ++i) total = _mm_add_pd(total, _mm_loadu_pd(parts[i] + t));
    _mm_storeu_pd(sum + t, total);
  }
#endif
  for (; t < length; ++t) {
    double total = 0;
    for (int i = 0; i < count; ++i) total += parts[i][t];
    sum[t] = total;
  }
  double patternEnergy = 0;
  for (t = 0; t < length; ++t) patternEnergy += sum[t] * sum[t];
  if (match != nullptr) *match = 0;
  // Several shifts at a time, each with sums of its own taken in the same order as alone: their
  // chains of additions run side by side.
  const T* const window = x + (centre - reach + from);
  auto scored = [](double product, double energy) { return energy > 0 ? product / std::sqrt(energy) : 0; };
  int s = 0;
#if defined(__SSE2__)
  {
    // The samples the shifts look at, as doubles once; two shifts to a register, up to eight at a
    // time. An odd count takes one more shift (one sample further, inside the margin checked
    // above), whose score is not used.
    const int even = shifts + (shifts & 1);
    pattern.line.assign(window, window + (length + even - 1));
    const double* const line = pattern.line.data();
    double products[8], energies[8];
    for (; s < even;) {
      const int pairs = std::min(4, (even - s) / 2);
      switch (pairs) {
        case 4: ScoreShifts<4>(line + s, sum, length, products, energies); break;
        case 3: ScoreShifts<3>(line + s, sum, length, products, energies); break;
        case 2: ScoreShifts<2>(line + s, sum, length, products, energies); break;
        default: ScoreShifts<1>(line + s, sum, length, products, energies); break;
      }
      for (int l = 0; l < 2 * pairs && s + l < shifts; ++l) score[s + l] = scored(products[l], energies[l]);
      s += 2 * pairs;
    }
    s = shifts;
  }
#endif
  for (; s + 4 <= shifts; s += 4) {
    double p0 = 0, p1 = 0, p2 = 0, p3 = 0, e0 = 0, e1 = 0, e2 = 0, e3 = 0;
    const T* const y = window + s;
    for (int t = 0; t < length; ++t) {
      const double w = sum[t];
      const double v0 = y[t], v1 = y[t + 1], v2 = y[t + 2], v3 = y[t + 3];
      p0 += v0 * w;
      e0 += v0 * v0;
      p1 += v1 * w;
      e1 += v1 * v1;
      p2 += v2 * w;
      e2 += v2 * v2;
      p3 += v3 * w;
      e3 += v3 * v3;
    }
    score[s] = scored(p0, e0);
    score[s + 1] = scored(p1, e1);
    score[s + 2] = scored(p2, e2);
    score[s + 3] = scored(p3, e3);
  }
  for (; s < shifts; ++s) {
    double product = 0, energy = 0;
    const T* const y = window + s;
    for (int t = 0; t < length; ++t) {
      const double v = y[t];
      product += v * sum[t];
      energy += v * v;
    }
    score[s] = scored(product, energy);
  }
  int best = 0;
  for (int i = 1; i < shifts; ++i)
    if (score[i] > score[best]) best = i;
  if (match != nullptr && patternEnergy > 0) *match = score[best] / std::sqrt(patternEnergy);
  // On the edge of the reach the boundary moves that far only: the next pass goes on from there.
  if (best <= 0 || best >= 2 * reach) return centre + (best - reach);
  const double left = score[best - 1], middle = score[best], right = score[best + 1];
  const double curvature = left - 2 * middle + right;
  const double fraction = curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
  return centre + (best - reach) + fraction;
}

// Where, as a fraction of the period after boundary k of b, the glottal closure lies: the
// steepest slope of the waveform averaged over the boundaries around k, in [-1/2, 1/2). The
// closure is the sharpest event of a cycle; the largest level may belong to the opening, which
// follows the period before.
double ExcitationPhase(const short* x, int n, const std::vector<double>& b, int k) {
  const int m = static_cast<int>(b.size()) - 1;
  const double period = PeriodAround(b, k);
  const int h = static_cast<int>(period / 2);
  double best = 0, phase = 0;
  for (int t = -h; t < h; ++t) {
    double sum = 0;
    for (int q = std::max(0, k - kAlignNeighbours); q <= std::min(m, k + kAlignNeighbours); ++q)
      sum += SampleBetween(x, n, b[static_cast<std::size_t>(q)] + t + 0.5) -
             SampleBetween(x, n, b[static_cast<std::size_t>(q)] + t - 0.5);
    if (std::fabs(sum) > best) {
      best = std::fabs(sum);
      phase = t / period;
    }
  }
  return phase;
}

constexpr double kPi = 3.14159265358979323846;

// The speech is pre-emphasised (one zero at 0.97) before any all-pole model is fitted to it or
// its residual is read.
constexpr double kPreEmphasis = 0.97;

template <typename T>
T Emphasised(const short* x, int n, int k) {
  return k >= 1 && k < n ? x[k] - static_cast<T>(kPreEmphasis) * x[k - 1] : T(0);
}

// The residual e passed through the all-pole model a (a[0] = 1) again with every pole's bandwidth
// widened by widenHz: the formants come back much damped. A model fitted by the covariance method
// is not sure to be stable: a synthesis that grows without bound is refused (false, e unchanged).
bool WidenFormants(const std::vector<double>& a, int fs, double widenHz, std::vector<float>& e) {
  const std::size_t terms = a.size();
  const double g = std::exp(-kPi * widenHz / fs);
  std::vector<double> damped(terms);
  double power = 1;
  for (std::size_t i = 0; i < terms; ++i, power *= g) damped[i] = a[i] * power;
  std::vector<float> out(e.size());
  double peakIn = 0, peakOut = 0;
  for (std::size_t k = 0; k < e.size(); ++k) {
    double v = e[k];
    for (std::size_t i = 1; i < terms && i <= k; ++i) v -= damped[i] * out[k - i];
    out[k] = static_cast<float>(v);
    peakIn = std::max(peakIn, std::fabs(static_cast<double>(e[k])));
    peakOut = std::max(peakOut, std::fabs(v));
  }
  if (!(peakOut < 1e4 * (peakIn + 1))) return false;
  e.swap(out);
  return true;
}

// Above some 4 kHz a residual holds mostly noise (and the recording's quantisation): a centred
// moving average over 0.2 ms keeps the excitation's timing and drops it.
void SmoothResidual(int fs, std::vector<float>& e) {
  const int span = static_cast<int>(0.2 * fs / 1000.0 + 0.5);
  if (span <= 1) return;
  const std::vector<float> copy = e;
  double sum = 0;
  for (int k = 0; k < static_cast<int>(copy.size()); ++k) {
    sum += copy[static_cast<std::size_t>(k)];
    if (k >= span) sum -= copy[static_cast<std::size_t>(k - span)];
    if (k - span / 2 >= 0) e[static_cast<std::size_t>(k - span / 2)] = static_cast<float>(sum / std::min(k + 1, span));
  }
}

// The prediction residual of x over [from, to) into e (e[0] belongs to sample from): the
// pre-emphasised signal through the inverse of one all-pole model of the whole stretch (the
// autocorrelations of its successive 40 ms frames summed). It keeps the excitation of each cycle and drops
// the formants' ringing, which carries one cycle into the next. A model that changed along the
// stretch would move the residual's shape, and the boundaries with it, from frame to frame.
// widenHz > 0 passes the residual through the model again with every pole's bandwidth widened
// by that much: the formants come back much damped, so they ring little into the next cycle,
// while noise the inverse filter raised far above the voice (where the voice has little energy)
// is brought down with them. model, when given, receives the inverse filter (a[0] = 1);
// mostFrames > 0 fits it on at most about that many frames spread over the stretch. smooth = false
// leaves out the smoothing, for a caller that weighs the residual's bands itself.
bool PredictionResidual(const short* x, int n, int fs, int from, int to, std::vector<float>& e, double widenHz,
                        std::vector<double>* model = nullptr, int mostFrames = 0, bool smooth = true) {
  const int order = std::min(cLPC::kMaxOrder, fs / 1000 + 2);
  const int hop = std::max(1, fs / 100), length = 4 * hop;
  if (from < 1 || to > n || to - from < length) return false;
  cLPC lpc(length, order);
  if (lpc.IsNotValid()) return false;
  auto emphasised = [&](int k) { return Emphasised<float>(x, n, k); };
  const std::size_t terms = static_cast<std::size_t>(order) + 1;
  std::vector<float> frame(static_cast<std::size_t>(length)), r(terms), error(terms), a(terms);
  std::vector<double> sum(terms, 0.0);
  std::vector<double> hamming(static_cast<std::size_t>(length));
  for (int j = 0; j < length; ++j) hamming[static_cast<std::size_t>(j)] = 0.54 - 0.46 * std::cos(2 * kPi * j / (length - 1));
  // With a limit, every so many frames, spread over the whole stretch.
  const int frames = (to - from) / length;
  const int every = mostFrames > 0 && frames > mostFrames ? (frames + mostFrames - 1) / mostFrames : 1;
  for (int start = from; start + length <= to; start += every * length) {
    for (int j = 0; j < length; ++j)
      frame[static_cast<std::size_t>(j)] = static_cast<float>(emphasised(start + j) * hamming[static_cast<std::size_t>(j)]);
    lpc.Autocorrelation(frame.data(), r.data());
    for (std::size_t i = 0; i < terms; ++i) sum[i] += r[i];
  }
  if (!(sum[0] > 0)) return false;
  for (std::size_t i = 0; i < terms; ++i) r[i] = static_cast<float>(sum[i] / sum[0]);
  lpc.Durbin(r.data(), error.data(), a.data());
  // The emphasised stretch with the order's samples before it, then the inverse filter.
  std::vector<float> y(static_cast<std::size_t>(to - from + order));
  for (int k = from - order; k < to; ++k) y[static_cast<std::size_t>(k - from + order)] = emphasised(k);
  e.assign(static_cast<std::size_t>(to - from), 0.0f);
  // Eight outputs at a time, each summed in the same order as alone.
  constexpr std::size_t kSide = 8;
  std::size_t k = 0;
  for (; k + kSide <= e.size(); k += kSide) {
    const float* past = y.data() + k + static_cast<std::size_t>(order);
    float v[kSide];
    for (std::size_t l = 0; l < kSide; ++l) v[l] = past[l];
    for (int i = 1; i <= order; ++i) {
      const float c = a[static_cast<std::size_t>(i)];
      for (std::size_t l = 0; l < kSide; ++l) v[l] += c * past[static_cast<std::ptrdiff_t>(l) - i];
    }
    for (std::size_t l = 0; l < kSide; ++l) e[k + l] = v[l];
  }
  for (; k < e.size(); ++k) {
    const float* past = y.data() + k + static_cast<std::size_t>(order);
    float v = past[0];
    for (int i = 1; i <= order; ++i) v += a[static_cast<std::size_t>(i)] * past[-i];
    e[k] = v;
  }
  if (widenHz > 0 && !WidenFormants(std::vector<double>(a.begin(), a.end()), fs, widenHz, e)) return false;
  if (smooth) SmoothResidual(fs, e);
  if (model != nullptr) model->assign(a.begin(), a.end());
  return true;
}

// Where the closed phase of a cycle is taken to begin and end, after the closure: later than the
// excitation's own spread, and earlier than the opening of any usual voice (open quotients of 0.5
// to 0.7 leave a third of the period or more).
constexpr double kClosedFromMs = 0.3, kClosedToPeriod = 0.35;

// The closed stretch (ms) of a cycle of the given period (ms).
double ClosedStretchMs(double periodMs) { return kClosedToPeriod * periodMs - kClosedFromMs; }

// An all-pole model a (a[0] = 1) of x's pre-emphasised stretch [from, to) fitted only where the
// glottis is closed, from kClosedFromMs after each closure to kClosedToPeriod of the period after
// it, the samples of all the run's closed stretches (b: its boundaries, in samples) pooled by the
// covariance method (each sample predicted from its own past, wherever that lies). While the
// glottis is open the tract is coupled to the trachea and its formants are damped and moved; a
// model of whole frames takes them too wide, and its residual keeps some of the first formant's
// ringing, which pulls the boundaries as it pulls the waveform's. Closed, the tract rings freely,
// and a model of those stretches takes the ringing away. The closure is where the cycles of the
// plain residual (plain[0] belongs to sample from), averaged on b, have their strongest
// excitation; closurePhase receives it as a fraction of the period after the boundaries.
bool FitClosedPhaseModel(const short* x, int n, int fs, int from, int to, const std::vector<double>& b,
                         const std::vector<float>& plain, std::vector<double>& a, double& closurePhase) {
  const int order = std::min(cLPC::kMaxOrder, fs / 1000 + 2);
  const int m = static_cast<int>(b.size()) - 1;
  if (m < 2 || from < 1 || to > n || plain.size() != static_cast<std::size_t>(to - from)) return false;
  const double meanPeriod = (b.back() - b.front()) / m;
  const int h = static_cast<int>(meanPeriod / 2);
  double strongest = 0;
  closurePhase = 0;
  for (int t = -h; t < h; ++t) {
    double sum = 0;
    for (int k = 0; k <= m; ++k) sum += SampleBetween(plain.data(), to - from, b[static_cast<std::size_t>(k)] - from + t);
    if (std::fabs(sum) > strongest) {
      strongest = std::fabs(sum);
      closurePhase = t / meanPeriod;
    }
  }
  auto emphasised = [&](int k) { return Emphasised<double>(x, n, k); };
  const std::size_t terms = static_cast<std::size_t>(order) + 1;
  // phi[i][j] (j >= i): the sum over the closed stretches' samples t of s(t - i) s(t - j). Over
  // one stretch [t0, t1) each diagonal follows from its first term: phi[i][j] = phi[i - 1][j - 1]
  // + s(t0 - i) s(t0 - j) - s(t1 - i) s(t1 - j).
  std::vector<double> phi(terms * terms, 0.0), local(terms * terms);
  const int skip = std::max(1, static_cast<int>(std::lround(kClosedFromMs * fs / 1000.0)));
  int samples = 0;
  for (int k = 0; k <= m; ++k) {
    const double period = PeriodAround(b, k);
    const double closure = b[static_cast<std::size_t>(k)] + closurePhase * period;
    const int t0 = std::max(from + order, static_cast<int>(std::ceil(closure)) + skip);
    const int t1 = std::min(to, static_cast<int>(std::floor(closure + kClosedToPeriod * period)));
    if (t1 <= t0) continue;
    for (std::size_t j = 0; j < terms; ++j) {
      double sum = 0;
      for (int t = t0; t < t1; ++t) sum += emphasised(t) * emphasised(t - static_cast<int>(j));
      local[j] = sum;
    }
    for (std::size_t i = 1; i < terms; ++i)
      for (std::size_t j = i; j < terms; ++j) {
        const int di = static_cast<int>(i), dj = static_cast<int>(j);
        local[i * terms + j] = local[(i - 1) * terms + (j - 1)] + emphasised(t0 - di) * emphasised(t0 - dj) -
                               emphasised(t1 - di) * emphasised(t1 - dj);
      }
    for (std::size_t i = 0; i < terms; ++i)
      for (std::size_t j = i; j < terms; ++j) phi[i * terms + j] += local[i * terms + j];
    samples += t1 - t0;
  }
  if (samples < 4 * order || !(phi[0] > 0)) return false;
  // The normal equations sum_j phi[i][j] a[j] = -phi[0][i], i, j = 1 .. order, by Cholesky; a
  // little added to the diagonal keeps them solvable where the stretches leave a direction unexcited.
  const std::size_t p = static_cast<std::size_t>(order);
  std::vector<double> l(p * p, 0.0), z(p);
  a.assign(terms, 0.0);
  double trace = 0;
  for (std::size_t i = 1; i <= p; ++i) trace += phi[i * terms + i];
  const double loading = 1e-6 * trace / static_cast<double>(p);
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double v = phi[(j + 1) * terms + (i + 1)] + (i == j ? loading : 0.0);
      for (std::size_t q = 0; q < j; ++q) v -= l[i * p + q] * l[j * p + q];
      if (i != j) {
        l[i * p + j] = v / l[j * p + j];
      } else if (v > 0) {
        l[i * p + i] = std::sqrt(v);
      } else {
        return false;
      }
    }
  }
  for (std::size_t i = 0; i < p; ++i) {
    double v = -phi[i + 1];
    for (std::size_t q = 0; q < i; ++q) v -= l[i * p + q] * z[q];
    z[i] = v / l[i * p + i];
  }
  for (std::size_t i = p; i-- > 0;) {
    double v = z[i];
    for (std::size_t q = i + 1; q < p; ++q) v -= l[q * p + i] * a[q + 1];
    a[i + 1] = v / l[i * p + i];
  }
  a[0] = 1;
  return true;
}

// The prediction residual of x over [from, to) into e, as PredictionResidual gives it, through the
// closed-phase model a (widenHz as there).
bool ClosedPhaseResidual(const short* x, int n, int fs, int from, int to, const std::vector<double>& a,
                         double widenHz, std::vector<float>& e) {
  const std::size_t terms = a.size();
  if (terms < 2 || from < 1 || to > n || to <= from) return false;
  auto emphasised = [&](int k) { return Emphasised<double>(x, n, k); };
  e.assign(static_cast<std::size_t>(to - from), 0.0f);
  for (int k = from; k < to; ++k) {
    double v = 0;
    for (std::size_t i = 0; i < terms; ++i) v += a[i] * emphasised(k - static_cast<int>(i));
    e[static_cast<std::size_t>(k - from)] = static_cast<float>(v);
  }
  if (widenHz > 0 && !WidenFormants(a, fs, widenHz, e)) return false;
  SmoothResidual(fs, e);
  return true;
}

// The power spectra of a residual's noise and of the residual itself over a run, as autocorrelations
// (lags 0 .. order) summed over its cycles: y holds len samples and bb the run's boundaries counted
// in them. Each cycle is read from half a period before its closure (closure: a fraction of the
// period after the boundary) to half a period after it, where the boundaries were matched; its
// noise is what is left when the average of its neighbours over the same span, brought to the
// cycle's own level, is taken away, as the cycle noise measure splits a cycle. At most 80 cycles
// in the middle of the run are read; each span is tapered. False where fewer than 8 spans could be
// read or one of the two is empty.
bool CycleSpectra(const float* y, int len, const std::vector<double>& bb, double closure, int order,
                  std::vector<double>& noise, std::vector<double>& total) {
  constexpr int kMostCycles = 80, kFewestCycles = 8;
  const int m = static_cast<int>(bb.size()) - 1;
  if (m < 2 * kAlignNeighbours + kFewestCycles || order < 1) return false;
  const std::size_t terms = static_cast<std::size_t>(order) + 1;
  noise.assign(terms, 0.0);
  total.assign(terms, 0.0);
  std::vector<double> own, around;
  const int first = std::max(kAlignNeighbours, m / 2 - kMostCycles / 2);
  const int last = std::min(m - kAlignNeighbours, first + kMostCycles);
  int used = 0;
  for (int k = first; k < last; ++k) {
    const double period = PeriodAround(bb, k);
    const int from = static_cast<int>(std::lround((closure - 0.5) * period));
    const int to = static_cast<int>(std::lround((closure + 0.5) * period));
    const int span = to - from;
    if (span < 2 * order || span < 8) continue;
    bool inside = true;
    for (int q = k - kAlignNeighbours; q <= k + kAlignNeighbours && inside; ++q) {
      const double at = bb[static_cast<std::size_t>(q)];
      inside = at + from - 2 >= 0 && at + to + 2 < len;
    }
    if (!inside) continue;
    own.assign(static_cast<std::size_t>(span), 0.0);
    around.assign(static_cast<std::size_t>(span), 0.0);
    for (int q = k - kAlignNeighbours; q <= k + kAlignNeighbours; ++q) {
      const double at = bb[static_cast<std::size_t>(q)];
      AddBetween(y, len, at, from, to, (q == k ? own : around).data());
    }
    double product = 0, energy = 0;
    for (std::size_t t = 0; t < own.size(); ++t) {
      product += own[t] * around[t];
      energy += around[t] * around[t];
    }
    const double gain = energy > 0 ? product / energy : 0;
    for (int t = 0; t < span; ++t) {
      const double taper = 0.54 - 0.46 * std::cos(2 * kPi * t / (span - 1));
      const double value = own[static_cast<std::size_t>(t)];
      own[static_cast<std::size_t>(t)] = (value - gain * around[static_cast<std::size_t>(t)]) * taper;
      around[static_cast<std::size_t>(t)] = value * taper;
    }
    for (std::size_t i = 0; i < terms; ++i) {
      double r = 0, rt = 0;
      for (std::size_t t = i; t < own.size(); ++t) {
        r += own[t] * own[t - i];
        rt += around[t] * around[t - i];
      }
      noise[i] += r;
      total[i] += rt;
    }
    ++used;
  }
  return used >= kFewestCycles && noise[0] > 0 && total[0] > 0;
}

// An all-pole spectrum fitted to autocorrelations r (lags 0 .. order): power at a frequency given as
// a fraction of the sampling rate.
struct AllPoleSpectrum {
  std::vector<double> a;
  double gain = 0;

  bool Fit(const std::vector<double>& r) {
    const int order = static_cast<int>(r.size()) - 1;
    if (order < 1 || order > cLPC::kMaxOrder || !(r[0] > 0)) return false;
    const std::size_t terms = r.size();
    std::vector<float> normalised(terms), error(terms), c(terms);
    for (std::size_t i = 0; i < terms; ++i) normalised[i] = static_cast<float>(r[i] / r[0]);
    cLPC lpc(order + 1, order);
    if (lpc.IsNotValid()) return false;
    lpc.Durbin(normalised.data(), error.data(), c.data());
    a.assign(c.begin(), c.end());
    gain = std::max(0.0, static_cast<double>(error[static_cast<std::size_t>(order)])) * r[0];
    return gain > 0;
  }
  double PowerAt(double f) const {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      re += a[i] * std::cos(2 * kPi * f * static_cast<double>(i));
      im -= a[i] * std::sin(2 * kPi * f * static_cast<double>(i));
    }
    return gain / std::max(1e-30, re * re + im * im);
  }
};

// The prediction residual of x over [from, to) into e, each band weighted by how much of it is
// voice (b: the run's boundaries in samples, closure: where the closure lies, a fraction of the
// period after them). The inverse filter whitens the voice and so lifts the noise where the voice
// is weak (the high band of a dark vowel) far above it. A boundary matched on such a residual is
// timed mostly by noise there; the fixed smoothing the other residuals get only guesses where that
// is. Here the residual's noise and total spectra are read over the run's cycles (CycleSpectra)
// and the residual passes through a zero-phase filter of 1 ms whose gain at each frequency is
// (1 - noise / total)^2: bands the voice holds keep their weight, bands below a signal-to-noise
// ratio of about 1 drop out, and the excitation's timing stays where it is. The gain is not raised
// above 1 where the voice stands far above the noise (the matched filter's 1 / noise weighting
// would): there a cycle's low band, which also holds the glottal pulse's change of shape with the
// periods around it, would time the boundary. False where the run gives no spectra.
bool VoiceWeightedResidual(const short* x, int n, int fs, int from, int to, const std::vector<double>& b,
                           double closure, std::vector<float>& e) {
  constexpr int kSpectrumOrder = 12;
  constexpr double kFilterMs = 1.0;
  constexpr int kBins = 256;
  if (!PredictionResidual(x, n, fs, from, to, e, 0.0, nullptr, 0, false)) return false;
  std::vector<double> bb = b;
  for (double& t : bb) t -= from;
  std::vector<double> noiseR, totalR;
  AllPoleSpectrum noise, total;
  if (!CycleSpectra(e.data(), static_cast<int>(e.size()), bb, closure, kSpectrumOrder, noiseR, totalR) ||
      !noise.Fit(noiseR) || !total.Fit(totalR))
    return false;
  // The neighbours' average keeps an eighth of their noise, which the split counts as the cycle's.
  noise.gain *= 2.0 * kAlignNeighbours / (2.0 * kAlignNeighbours + 1.0);
  std::vector<double> weight(kBins + 1);
  for (int j = 0; j <= kBins; ++j) {
    const double f = 0.5 * j / kBins;
    const double share = std::clamp(1.0 - noise.PowerAt(f) / total.PowerAt(f), 0.0, 1.0);
    weight[static_cast<std::size_t>(j)] = share * share;
  }
  // The filter's taps: the gains' cosine series, tapered to the filter's length.
  const int half = std::max(1, static_cast<int>(kFilterMs * fs / 1000.0 / 2));
  std::vector<double> taps(static_cast<std::size_t>(2 * half + 1));
  for (int t = -half; t <= half; ++t) {
    double v = 0;
    for (int j = 0; j <= kBins; ++j)
      v += (j == 0 || j == kBins ? 0.5 : 1.0) * weight[static_cast<std::size_t>(j)] * std::cos(kPi * j * t / kBins);
    const double taper = 0.5 + 0.5 * std::cos(kPi * t / (half + 1));
    taps[static_cast<std::size_t>(t + half)] = v * taper / kBins;
  }
  std::vector<float> out(e.size(), 0.0f);
  const int count = static_cast<int>(e.size());
  for (int k = 0; k < count; ++k) {
    double v = 0;
    const int lo = std::max(-half, -k), hi = std::min(half, count - 1 - k);
    for (int t = lo; t <= hi; ++t) v += taps[static_cast<std::size_t>(t + half)] * e[static_cast<std::size_t>(k + t)];
    out[static_cast<std::size_t>(k)] = static_cast<float>(v);
  }
  e.swap(out);
  return true;
}

// The waveform's boundaries b corrected by the linear function of the two periods around each one
// (less their local mean) that best predicts, over the run, how far the residual's boundaries r lie
// from them. The waveform's boundaries lean toward where their neighbours put them (the ringing of
// the cycle before lies later or earlier in the window as that period was longer or shorter), by
// an amount the periods around each boundary tell; the residual's are not pulled so, and their
// noise, independent of those periods, averages out over the run's cycles.
// withOuter adds the next period out on each side to the function: where the residual is free of
// the ringing (the closed-phase model's), it shows that the pull also follows the period before
// last, whose ringing the pattern still holds, and the smoothing left by the two inner periods
// alone is undone better. A residual that keeps some ringing or much noise (the frame model's at
// high voices) gives the wider function more to follow of its own errors.
// Gauss-Jordan elimination with partial pivoting of the first n rows and columns of s, each row
// operation carried into the same row of rhs (its first columns entries): s ends diagonal, and the
// solution's row i is rhs[i] / s[i][i]. False when a column's pivot is not above least(s), read as
// the column is reached: the data leave the system undetermined.
template <std::size_t N, std::size_t C, typename Least>
bool Eliminate(double (&s)[N][N], int n, double (&rhs)[N][C], int columns, Least least) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row)
      if (std::fabs(s[row][col]) > std::fabs(s[pivot][col])) pivot = row;
    if (!(std::fabs(s[pivot][col]) > least(s))) return false;
    std::swap(s[col], s[pivot]);
    std::swap(rhs[col], rhs[pivot]);
    for (int row = 0; row < n; ++row) {
      if (row == col) continue;
      const double f = s[row][col] / s[col][col];
      for (int c = 0; c < n; ++c) s[row][c] -= f * s[col][c];
      for (int c = 0; c < columns; ++c) rhs[row][c] -= f * rhs[col][c];
    }
  }
  return true;
}

// Boundaries among whose periods one lies far from the median of its neighbours' (a cycle marked
// twice or skipped, as at the ends of a phonation) take no part: a period off by half its length
// weighs in a least-squares fit as hundreds of ordinary ones, and set the run's correction alone.
std::vector<double> CorrectedByResidual(const std::vector<double>& b, const std::vector<double>& r, bool withOuter) {
  constexpr double kFarFromMedian = 0.25;
  constexpr int kMostTerms = 5;
  const int m = static_cast<int>(b.size()) - 1;
  const int outer = withOuter ? 1 : 0;
  const int terms = 3 + 2 * outer;
  std::vector<double> corrected = b;
  if (m < 10 + 2 * outer) return corrected;
  auto periodAt = [&](int q) { return b[static_cast<std::size_t>(q + 1)] - b[static_cast<std::size_t>(q)]; };
  auto localPeriod = [&](int k) {
    const int lo = std::max(0, k - kAlignNeighbours), hi = std::min(m, k + kAlignNeighbours);
    return (b[static_cast<std::size_t>(hi)] - b[static_cast<std::size_t>(lo)]) / (hi - lo);
  };
  // u[0] = 1; u[1], u[2]: the periods before and after boundary k; u[3], u[4]: the outer ones.
  auto regressors = [&](int k, double u[kMostTerms]) {
    const double mean = localPeriod(k);
    u[0] = 1.0;
    u[1] = periodAt(k - 1) - mean;
    u[2] = periodAt(k) - mean;
    if (outer > 0) {
      u[3] = periodAt(k - 2) - mean;
      u[4] = periodAt(k + 1) - mean;
    }
  };
  std::vector<char> regular(static_cast<std::size_t>(m + 1), 0);
  for (int k = 1 + outer; k < m - outer; ++k) {
    double around[2 * kAlignNeighbours];
    int count = 0;
    for (int q = std::max(0, k - kAlignNeighbours); q < std::min(m, k + kAlignNeighbours); ++q) around[count++] = periodAt(q);
    std::nth_element(around, around + count / 2, around + count);
    const double median = around[count / 2];
    bool near = true;
    for (int q = k - 1 - outer; q <= k + outer && near; ++q) near = std::fabs(periodAt(q) - median) <= kFarFromMedian * median;
    regular[static_cast<std::size_t>(k)] = near;
  }
  // Least squares through the normal equations.
  double s[kMostTerms][kMostTerms] = {}, t[kMostTerms][1] = {};
  for (int k = 1; k < m; ++k) {
    if (!regular[static_cast<std::size_t>(k)]) continue;
    double u[kMostTerms];
    regressors(k, u);
    const double d = r[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)];
    for (int row = 0; row < terms; ++row) {
      t[row][0] += u[row] * d;
      for (int col = 0; col < terms; ++col) s[row][col] += u[row] * u[col];
    }
  }
  if (!Eliminate(s, terms, t, 1, [](const auto&) { return 1e-9; })) return corrected;
  double coefficient[kMostTerms] = {};
  for (int i = 1; i < terms; ++i) coefficient[i] = t[i][0] / s[i][i];
  const double c1 = coefficient[1], c2 = coefficient[2];
  // The same correction written as alpha times the mean of the two periods (less the local mean)
  // plus gamma times half their difference (half the boundary's second difference: gamma > 0 draws
  // the boundary toward the midpoint of its neighbours, gamma < 0 pushes it away). A boundary's own
  // error changes its two periods in opposite directions, exactly as a change of period does, so
  // the fitted gamma cannot tell the pull of the ringing from the noise that the residual shares
  // with the waveform (both are read off the same noisy cycles); the mean of the two periods does
  // not hold the boundary's own error and alpha is free of it. A gamma < 0 amplifies the
  // boundaries' scatter, and is taken only in the share of the half differences' variance that is
  // variation of the periods: with periods uncorrelated from cycle to cycle, a scatter of variance
  // v adds v / 2 to the variance of the mean and 3 v / 2 to that of the half difference. A
  // gamma > 0 only smooths, and is kept whole. The outer periods do not hold the boundary's own
  // error either, and their terms are kept whole.
  const double alpha = c1 + c2;
  double gamma = c2 - c1;
  if (gamma < 0) {
    double sumS = 0, sumA = 0, sumS2 = 0, sumA2 = 0;
    int rows = 0;
    for (int k = 1; k < m; ++k) {
      if (!regular[static_cast<std::size_t>(k)]) continue;
      double u[kMostTerms];
      regressors(k, u);
      const double sk = 0.5 * (u[1] + u[2]), ak = 0.5 * (u[2] - u[1]);
      sumS += sk;
      sumA += ak;
      sumS2 += sk * sk;
      sumA2 += ak * ak;
      ++rows;
    }
    const double count = std::max(1, rows);
    const double varS = sumS2 / count - (sumS / count) * (sumS / count);
    const double varA = sumA2 / count - (sumA / count) * (sumA / count);
    const double reliability = varA > 0 ? std::clamp((1.5 * varS - 0.5 * varA) / varA, 0.0, 1.0) : 0.0;
    gamma *= reliability;
  }
  for (int k = 1; k < m; ++k) {
    if (!regular[static_cast<std::size_t>(k)]) continue;
    double u[kMostTerms];
    regressors(k, u);
    double shift = 0.5 * alpha * (u[1] + u[2]) + 0.5 * gamma * (u[2] - u[1]);
    for (int i = 3; i < terms; ++i) shift += coefficient[i] * u[i];
    corrected[static_cast<std::size_t>(k)] += shift;
  }
  return corrected;
}

// Moves the waveform's boundaries b toward their positions on the prediction residual. The
// formants' ringing overlaps the next cycle and pulls each waveform boundary toward where its
// neighbours predict it, which smooths the periods into one another and reads a high jitter low;
// the residual carries little ringing but more noise. The waveform's boundaries are first
// corrected by what the residual's show of that pull over the whole run, then moved on toward the
// residual's as far as its cycles match one another (the mean normalised correlation with their
// neighbours' average): not at all at 0.7 or less, where its noise scatters the boundaries more
// than what is left of the pull, all the way at 0.95.
// The plain residual comes first. Where it is not clean enough to be taken whole, the same residual
// weighted band by band by its share of voice (VoiceWeightedResidual) and one with widened formants
// are tried too: the inverse filter raises the noise most where the voice is weakest (the high
// band of a dark vowel); the weighted one drops the bands where the run's noise outweighs the
// voice, the widened one brings them down at the price of a little ringing. Of the results, the one
// whose periods change least from cycle to cycle is kept: all are freed of most of the pull, so the
// rougher one is the one noise moves more.
// Low voices, whose closed phases last 2 ms or more, keep the plain residual only where it is
// clean enough to be taken whole; otherwise both residuals come from the closed-phase model, whose
// residual is cleaner. Its unwidened residual is matched over the closure only (from 0.15 period
// before it to 0.3 after): what it keeps of the open phase is the glottal pulse itself, whose shape
// follows the period before. Higher voices leave the model too few samples free of the
// excitation, and in noise its residual came out noisier than the plain one.
void RefineOnResidual(const short* x, int n, int fs, double phase, std::vector<double>& b, std::vector<double>& next,
                      MatchScratch& pattern) {
  // Which model each residual comes from, and how far its formants are widened.
  struct Residual {
    bool closedPhase;
    double widenHz;
    bool voiceWeighted;  // VoiceWeightedResidual's
  };
  constexpr Residual kFrameModel[3] = {{false, 0.0, false}, {false, 0.0, true}, {false, 200.0, false}};
  constexpr Residual kClosedPhaseModel[3] = {{false, 0.0, false}, {true, 0.0, false}, {true, 200.0, false}};
  constexpr double kNone = 0.7, kWhole = 0.95;
  constexpr double kClosedMinMs = 2.0;
  const double period = (b.back() - b.front()) / static_cast<double>(b.size() - 1);
  const bool lowVoice = ClosedStretchMs(1000.0 * period / fs) >= kClosedMinMs;
  const int from = std::max(1, static_cast<int>(std::floor(b.front() - 2 * period)) - fs / 50);
  const int to = std::min(n, static_cast<int>(std::ceil(b.back() + 2 * period)) + fs / 50);
  const int length = to - from;
  std::vector<double> best, refined, plain, model;
  double bestRoughness = 0, closurePhase = phase;
  std::vector<float> e, plainResidual;
  bool fitted = false;
  for (const Residual& residual : lowVoice ? std::span<const Residual>(kClosedPhaseModel) : std::span<const Residual>(kFrameModel)) {
    const double widen = residual.widenHz;
    // Where the closed-phase model cannot be fitted, the frame model's residual is all there is.
    const bool probe = lowVoice && !residual.closedPhase;
    if (residual.closedPhase && !fitted) {
      fitted = true;
      if (!FitClosedPhaseModel(x, n, fs, from, to, b, plainResidual, model, closurePhase)) model.clear();
    }
    const bool overClosed = residual.closedPhase && !model.empty() && ClosedPhaseResidual(x, n, fs, from, to, model, widen, e);
    if (residual.voiceWeighted) {
      if (!VoiceWeightedResidual(x, n, fs, from, to, plain.empty() ? b : plain, phase, e)) continue;
    } else if (!overClosed && !PredictionResidual(x, n, fs, from, to, e, widen)) {
      return;
    }
    if (probe) plainResidual = e;
    const double closure = overClosed ? closurePhase : phase;
    // Boundaries counted from the start of the residual; a later residual starts where the
    // plain one settled, which leaves less to move.
    const bool settled = !plain.empty();
    refined = settled ? plain : b;
    for (double& t : refined) t -= from;
    double matchSum = 0;
    for (int pass = settled ? 1 : 0; pass < 3; ++pass) {
      next = refined;
      matchSum = 0;
      for (int k = 0; k < static_cast<int>(b.size()); ++k) {
        const double p = PeriodAround(refined, k);
        const int reach = std::max(2, static_cast<int>(p / 100));
        // The whole period around the closure: the residual carries little besides the
        // excitation, so a long window adds no ringing, only more of the pulse's shape (but see
        // above for the closed-phase model's).
        const bool overClosure = overClosed && widen == 0;
        const int wFrom = static_cast<int>(std::lround((closure - (overClosure ? 0.15 : 0.5)) * p));
        const int wTo = static_cast<int>(std::lround((closure + (overClosure ? 0.3 : 0.5)) * p));
        double match = 0;
        next[static_cast<std::size_t>(k)] = AlignedBoundary(e.data(), length, refined, k, reach, wFrom, wTo, pattern, &match);
        matchSum += match;
      }
      KeepInOrder(refined, next);
      refined.swap(next);
    }
    for (double& t : refined) t += from;
    const double quality = matchSum / static_cast<double>(b.size());
    if (probe && quality < kWhole) continue;
    if (plain.empty()) plain = refined;
    const double w = std::clamp((quality - kNone) / (kWhole - kNone), 0.0, 1.0);
    // How rough the plain blend of the two is (the correction would smooth away some noise and
    // hide the difference).
    double roughness = 0;
    auto blended = [&](std::size_t k) { return b[k] + w * (refined[k] - b[k]); };
    for (std::size_t k = 1; k + 1 < b.size(); ++k) roughness += std::fabs(blended(k + 1) - 2 * blended(k) + blended(k - 1));
    if (best.empty() || roughness < bestRoughness) {
      best = CorrectedByResidual(b, refined, overClosed);
      for (std::size_t k = 0; k < b.size(); ++k) best[k] += w * (refined[k] - best[k]);
      bestRoughness = roughness;
    }
    if (quality >= kWhole && !residual.voiceWeighted) break;
  }
  bool ordered = !best.empty();
  for (std::size_t k = 1; k < best.size() && ordered; ++k) ordered = best[k] > best[k - 1];
  if (ordered) b.swap(best);
}

}  // namespace

int JoinSplitCycles(std::vector<PitchPeriod>& records, int count, float f0Min, float f0Max) {
  constexpr int kAround = 8, kMostParts = 3;
  std::vector<PitchPeriod> out;
  std::vector<float> around;
  try {
    out.reserve(records.size());
  } catch (const std::bad_alloc&) {
    torvi::TraceText("pitchDetectionByCycle: N.E.M");
    return -1;
  }
  auto length = [&](int j) { return records[static_cast<std::size_t>(j)].end - records[static_cast<std::size_t>(j)].start; };
  for (int i = 0; i < count; ++i) {
    const PitchPeriod& r = records[static_cast<std::size_t>(i)];
    int last = i;
    if (r.f0 > 0) {
      around.clear();
      for (int j = std::max(0, i - kAround); j <= std::min(count - 1, i + kAround); ++j)
        if (j != i && records[static_cast<std::size_t>(j)].f0 > 0) around.push_back(length(j));
      if (around.size() >= 4) {
        // The period that holds most of the time around: a stretch of halved cycles is as many
        // records as the whole cycles beside it but half their time, and would tip a plain median.
        std::sort(around.begin(), around.end());
        double total = 0;
        for (const float a : around) total += a;
        double median = around.back(), before = 0;
        for (const float a : around) {
          before += a;
          if (2 * before >= total) {
            median = a;
            break;
          }
        }
        // Records each well short of a period that together make one, within 12 %.
        double sum = length(i);
        for (int j = i + 1; sum < 0.75 * median && j < std::min(count, i + kMostParts); ++j) {
          const PitchPeriod& q = records[static_cast<std::size_t>(j)];
          if (!(q.f0 > 0) || q.start != records[static_cast<std::size_t>(j - 1)].end || length(j) >= 0.75 * median) break;
          sum += length(j);
          if (std::fabs(sum / median - 1) < 0.12) {
            last = j;
            break;
          }
        }
        if (last > i && (1000.0 / sum > f0Max || 1000.0 / sum < f0Min)) last = i;
      }
    }
    PitchPeriod c = r;
    if (last > i) {
      c.end = records[static_cast<std::size_t>(last)].end;
      c.f0 = 1000.0f / (c.end - c.start);
    }
    out.push_back(c);
    i = last;
  }
  const int total = static_cast<int>(out.size());
  // Room after the last record, as the decoding leaves it.
  out.resize(records.size());
  records.swap(out);
  return total;
}

int SplitSkippedCycles(std::vector<PitchPeriod>& records, int count, float f0Min, float f0Max) {
  constexpr int kAround = 8;
  std::vector<PitchPeriod> out;
  std::vector<float> around;
  try {
    out.reserve(std::max(records.size(), static_cast<std::size_t>(count) * 3 / 2 + 1));
  } catch (const std::bad_alloc&) {
    torvi::TraceText("pitchDetectionByCycle: N.E.M");
    return -1;
  }
  auto length = [&](int j) { return records[static_cast<std::size_t>(j)].end - records[static_cast<std::size_t>(j)].start; };
  // The median length of up to kAround voiced records on each side of [i, last], 0 with fewer
  // than four.
  auto medianAround = [&](int i, int last) {
    around.clear();
    for (int j = std::max(0, i - kAround); j <= std::min(count - 1, last + kAround); ++j)
      if ((j < i || j > last) && records[static_cast<std::size_t>(j)].f0 > 0) around.push_back(length(j));
    if (around.size() < 4) return 0.0;
    const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
    std::nth_element(around.begin(), middle, around.end());
    return static_cast<double>(*middle);
  };
  // A stretch of records marked half a period off: its first record is one and a half periods
  // long (or half of one), the records after it are whole periods each, and the last is half a
  // period (or one and a half), so that the stretch spans as many periods as it holds records
  // (a frame whose F0 read an octave off set the marking's step off by half a period, and the
  // steps after it kept that phase). Its inner boundaries are all moved by what the first record
  // has too much or too little; the alignment then finds the closures from there.
  auto offWhole = [](double ratio) { return std::fabs(ratio - std::max(1.0, std::round(ratio))); };
  for (int i = 0; i + 1 < count; ++i) {
    if (!(records[static_cast<std::size_t>(i)].f0 > 0)) continue;
    const double median = medianAround(i, i);
    if (!(median > 0) || offWhole(length(i) / median) <= 1.0 / 3 || length(i) > 2 * median) continue;
    double span = length(i);
    for (int j = i + 1; j < std::min(count, i + 1 + kAround); ++j) {
      const PitchPeriod& q = records[static_cast<std::size_t>(j)];
      if (!(q.f0 > 0) || q.start != records[static_cast<std::size_t>(j - 1)].end) break;
      span += length(j);
      const bool whole = offWhole(length(j) / median) <= 1.0 / 3 && length(j) < 1.5 * median;
      if (whole) continue;
      const double shift = length(i) - median;
      if (std::fabs(span - (j - i + 1) * median) < 0.12 * median && length(j) < 2 * median) {
        bool inRange = true;
        for (int k = i; k <= j && inRange; ++k) {
          const double moved = length(k) - (k == i ? shift : 0) + (k == j ? shift : 0);
          inRange = 1000.0 / moved <= f0Max && 1000.0 / moved >= f0Min;
        }
        if (inRange) {
          for (int k = i; k < j; ++k) {
            const float at = static_cast<float>(records[static_cast<std::size_t>(k)].end - shift);
            records[static_cast<std::size_t>(k)].end = at;
            records[static_cast<std::size_t>(k + 1)].start = at;
          }
          for (int k = i; k <= j; ++k) records[static_cast<std::size_t>(k)].f0 = 1000.0f / length(k);
          i = j;
        }
      }
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const PitchPeriod& r = records[static_cast<std::size_t>(i)];
    int parts = 1;
    if (r.f0 > 0) {
      const double median = medianAround(i, i);
      if (median > 0) {
        const double ratio = length(i) / median;
        const int whole = static_cast<int>(std::lround(ratio));
        if (whole >= 2 && whole <= 3 && std::fabs(ratio / whole - 1) < 0.12) parts = whole;
      }
    }
    const float part = (r.end - r.start) / static_cast<float>(parts);
    const float f0 = 1000.0f / part;
    if (parts > 1 && (f0 > f0Max || f0 < f0Min)) parts = 1;
    for (int k = 0; k < parts; ++k) {
      PitchPeriod c = r;
      if (parts > 1) {
        c.start = r.start + static_cast<float>(k) * part;
        c.end = k + 1 == parts ? r.end : r.start + static_cast<float>(k + 1) * part;
        c.f0 = f0;
      }
      out.push_back(c);
    }
  }
  const int total = static_cast<int>(out.size());
  // Room after the last record, as the decoding leaves it.
  out.resize(std::max(out.size(), records.size()));
  records.swap(out);
  return total;
}

void AlignCycleBoundaries(const short* x, int n, int fs, float f0Min, float f0Max, PitchPeriod* records,
                          int count) {
  if (x == nullptr || records == nullptr || n <= 0 || fs <= 0) return;
  const double perMs = fs / 1000.0;
  std::vector<double> b, next;
  MatchScratch pattern;
  for (int i = 0; i < count;) {
    if (!(records[i].f0 > 0)) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < count && records[j + 1].f0 > 0 && records[j + 1].start == records[j].end) ++j;
    // Boundaries b[0 .. m] of the run of records i .. j.
    b.clear();
    for (int r = i; r <= j; ++r) b.push_back(records[r].start * perMs);
    b.push_back(records[j].end * perMs);
    if (j - i + 1 >= 2 * kAlignNeighbours) {
      // Each boundary is matched over the closure that follows it: from just before the main peak
      // to 0.4 period after it, the formants' response to the closure. A longer window reaches
      // into the opening of the next pulse, which follows the period before and smooths the
      // periods into one another. A wide first reach takes in the scatter of the first placement;
      // the later ones settle on a pattern that the first pass has sharpened.
      if (!DebugSkip("whole")) {
        for (int pass = 0; pass < 3; ++pass) {
          next = b;
          for (int k = 0; k < static_cast<int>(b.size()); ++k) {
            const double period = PeriodAround(b, k);
            const int reach = std::max(2, static_cast<int>(period / (pass == 0 ? 4 : pass == 1 ? 10 : 40)));
            const int half = static_cast<int>(std::lround(0.5 * period));
            next[static_cast<std::size_t>(k)] = AlignedBoundary(x, n, b, k, reach, -half, half, pattern);
          }
          KeepInOrder(b, next);
          b.swap(next);
        }
      }
      const double phase = ExcitationPhase(x, n, b, static_cast<int>(b.size()) / 2);
      for (int pass = 0; pass < 8; ++pass) {
        next = b;
        for (int k = 0; k < static_cast<int>(b.size()); ++k) {
          const double period = PeriodAround(b, k);
          const int reach = std::max(2, static_cast<int>(period / (pass == 0 ? 5 : pass == 1 ? 20 : 100)));
          const int from = static_cast<int>(std::lround((phase - 0.05) * period));
          const int to = static_cast<int>(std::lround((phase + 0.4) * period));
          next[static_cast<std::size_t>(k)] = AlignedBoundary(x, n, b, k, reach, from, to, pattern);
        }
        KeepInOrder(b, next);
        b.swap(next);
      }
      if (std::getenv("CYCLE_TRACE")) {
        std::vector<PitchPeriod> tmp(b.size() - 1);
        for (std::size_t q = 0; q + 1 < b.size(); ++q) { tmp[q].start = b[q] * 1000.0 / fs; tmp[q].end = b[q + 1] * 1000.0 / fs; tmp[q].f0 = fs / (b[q + 1] - b[q]); }
        DebugStage("aligned", tmp.data(), static_cast<int>(tmp.size()));
      }
      if (!DebugSkip("residual")) RefineOnResidual(x, n, fs, phase, b, next, pattern);
      const float msPerSample = static_cast<float>(1000.0 / fs);
      if (i > 0 && records[i - 1].end == records[i].start) records[i - 1].end = static_cast<float>(b[0]) * msPerSample;
      if (j + 1 < count && records[j + 1].start == records[j].end)
        records[j + 1].start = static_cast<float>(b.back()) * msPerSample;
      for (int r = i; r <= j; ++r) {
        PitchPeriod& c = records[r];
        c.start = static_cast<float>(b[static_cast<std::size_t>(r - i)]) * msPerSample;
        c.end = static_cast<float>(b[static_cast<std::size_t>(r - i + 1)]) * msPerSample;
        const float f0 = 1000.0f / (c.end - c.start);
        c.f0 = f0 > f0Max || f0 < f0Min ? 0.0f : f0;
      }
    }
    i = j + 1;
  }
}

int cCycleDetection::pitchDetectionByCycle(int method) {
  if (!valid_) return -1;
  method_ = method;
  std::fill(marks_.begin(), marks_.end(), 0);
  std::fill(cycles_.begin(), cycles_.end(), PitchPeriod{});
  // Voiced runs: maximal stretches of frame records with F0 > 0.
  int runStart = -1;
  for (int f = 0; f <= frameCount_; ++f) {
    const bool voiced = f < frameCount_ && frames_[f].f0 > 0;
    if (voiced && runStart < 0) runStart = f;
    if (voiced || runStart < 0) continue;
    const int s = static_cast<int>(runStart * stepD_);
    const int e = std::min(n_, static_cast<int>(f * stepD_));
    runStart = -1;
    if (s >= e) continue;
    if (method == 0) markByMinima(s, e);
    if (method == 1) markByPeaks(s, e);
    if (method == 2) {
      markByZeroCrossings(s, e);
      // In noise the low-passed copy's crossings may follow the noise: a run whose marks leave
      // much of it uncovered or whose cycles stray from the frames' period is marked again.
      const double rough = DebugSkip("fallback") ? 0 : markingRoughness(s, e);
      if (rough > kSmoothMarking) {
        const int from = std::max(0, s - fs_ / 50), to = std::min(n_, e + fs_ / 50);
        std::vector<short> kept(marks_.begin() + from, marks_.begin() + to);
        markByPeriodMatching(s, e);
        if (!(markingRoughness(s, e) < rough)) std::copy(kept.begin(), kept.end(), marks_.begin() + from);
      }
    }
  }
  {
    std::vector<PitchPeriod> fr(frames_, frames_ + frameCount_);
    for (int f = 0; f < frameCount_; ++f) { fr[f].start = f * grid_->frameStep; fr[f].end = fr[f].start + grid_->frameStep; }
    DebugStage("frames", fr.data(), frameCount_);
  }
  cycleCount_ = DecodeCycleMarks(marks_.data(), n_, fs_, params_->f0Min, params_->f0Max, cycles_);
  DebugStage("decoded", cycles_.data(), cycleCount_);
  if (method == 2 && cycleCount_ > 0 && !DebugSkip("join")) cycleCount_ = JoinSplitCycles(cycles_, cycleCount_, params_->f0Min, params_->f0Max);
  DebugStage("joined", cycles_.data(), cycleCount_);
  if (method == 2 && cycleCount_ > 0 && !DebugSkip("split")) cycleCount_ = SplitSkippedCycles(cycles_, cycleCount_, params_->f0Min, params_->f0Max);
  DebugStage("split", cycles_.data(), cycleCount_);
  // The crossings of the low-passed copy follow the noise within its band as much as the voice,
  // and the minima of the speech fall on whole samples and move with the noise and with a low
  // formant's ringing: both are aligned on the voice's own cycles. The peaks of method 1 mark a
  // laryngograph's closures, whose edges are already sharp.
  if ((method == 0 || method == 2) && cycleCount_ > 0)
    if (!DebugSkip("align")) AlignCycleBoundaries(x_, n_, fs_, params_->f0Min, params_->f0Max, cycles_.data(), cycleCount_);
  DebugStage("final", cycles_.data(), cycleCount_);
  return cycleCount_;
}

namespace {

// How each cycle's level is read again on the run's residual (LevelsFromResidual).
constexpr int kLevelNeighbours = 4;     // on each side: the first gains, and the level's unit
constexpr int kLevelFewestCycles = 12;  // a shorter run keeps its peaks
constexpr int kLevelModelFrames = 25;   // the run's model from about a second of its frames
constexpr int kLevelTails = 2;          // earlier pulses whose residual still reaches into a cycle
constexpr int kLevelOwnChange = 1 + kLevelTails;  // the own pulse's change with the period before
constexpr int kLevelTailChange = 2 + kLevelTails;  // each tail's move with the periods since its pulse
constexpr int kLevelShapes = kLevelTailChange + kLevelTails;
constexpr double kLevelFlowHz = 200;    // corner of the two integrations that bring the flow back
constexpr double kLevelLead = 0.9;      // a cycle's residual starts 0.9 period before its closure
constexpr double kLevelAfter = 0.1;     // and its gain is matched to 0.1 period after it
constexpr double kLevelLeastMatch = 0.5;
constexpr double kLevelQuietFrom = 0.3;   // the residual's noise is read from 0.3 period into a cycle's segment
constexpr double kLevelQuietTo = 0.75;    // to 0.75, away from the closures
constexpr double kLevelSpeechFrom = 0.4;  // the speech's, from 0.4 period after each peak
constexpr double kLevelSpeechTo = 0.9;    // to 0.9
constexpr int kLevelNoiseCycles = 80;     // the speech's noise is read on so many cycles at most
constexpr double kLevelResidualShare = 0.25;  // of the residual's reading (see the mixing)

struct LevelScratch {
  std::vector<double> b, window, gains, next, match, deviation, synth, shapes, flowShapes, rebuilt;
  std::vector<double> model, offsets, left;
  std::vector<float> e, f, plain, flow, speech;
};

// y[t] = x[t] - sum over i = 1 .. order of a[i] y[t - i] for t of [0, n), on zeros before x (a[0]
// = 1). Eight outputs at a time: first every tap for all eight side by side, the eight themselves
// still zero, then what the eight add to one another, one output after the other, the tap of the
// output just before last (the others are ready sooner).
void AllPole(const std::vector<double>& a, const double* x, std::size_t n, std::vector<float>& y) {
  constexpr std::size_t kSide = 8;
  const std::size_t order = a.size() - 1, lead = order;
  y.assign(n + lead + kSide, 0.0f);
  float* const out = y.data() + lead;
  std::vector<float> c(a.begin(), a.end());
  for (std::size_t t0 = 0; t0 < n; t0 += kSide) {
    float v[kSide];
    for (std::size_t l = 0; l < kSide; ++l) v[l] = t0 + l < n ? static_cast<float>(x[t0 + l]) : 0.0f;
    const float* past = out + t0;
    for (std::size_t i = 1; i <= order; ++i) {
      const float ci = c[i];
      for (std::size_t l = 0; l < kSide; ++l) v[l] -= ci * past[static_cast<std::ptrdiff_t>(l) - static_cast<std::ptrdiff_t>(i)];
    }
    for (std::size_t l = 0; l < kSide; ++l) {
      for (std::size_t i = std::min(l, order); i >= 1; --i) v[l] -= c[i] * out[t0 + l - i];
      out[t0 + l] = v[l];
    }
  }
  y.erase(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(lead));
  y.resize(n);
}

// x through the all-pole model a and the pre-emphasis undone: the speech that the residual x
// stands for. Returns the energy of y (reckoned before y is rounded to floats).
double ThroughModel(const std::vector<double>& a, const double* x, std::size_t n, std::vector<float>& y) {
  AllPole(a, x, n, y);
  double previous = 0, energy = 0;
  for (float& v : y) {
    previous = v + kPreEmphasis * previous;
    energy += previous * previous;
    v = static_cast<float>(previous);
  }
  return energy;
}

// The weights of the shapes in cycle k (FitShapes).
void LevelRegressors(const std::vector<double>& g, const std::vector<double>& d, int k, double r[kLevelShapes]) {
  r[0] = g[static_cast<std::size_t>(k)];
  for (int j = 1; j <= kLevelTails; ++j) r[j] = g[static_cast<std::size_t>(std::max(0, k - j))];
  r[kLevelOwnChange] = r[0] * d[static_cast<std::size_t>(k)];
  double since = 0;
  for (int j = 1; j <= kLevelTails; ++j) {
    since += d[static_cast<std::size_t>(std::max(0, k - j + 1))];
    r[kLevelTailChange + j - 1] = r[j] * since;
  }
}

// The shapes P_j (j = 0 .. kLevelShapes - 1, each of span samples, out[j * span + u]) that best
// explain, over the run, every cycle's segment as sum_j r_j(k) P_j, with r(k) = (g(k), g(k - 1),
// g(k - 2), g(k) d(k)): the cycle's own pulse, the tails of the two before it, and how its pulse
// changes with the period before it (d: that period's relative deviation). False when the gains
// leave the shapes undetermined.
bool FitShapes(const std::vector<float>& segments, int m, int span, const std::vector<double>& g,
               const std::vector<double>& d, std::vector<double>& out) {
  constexpr int R = kLevelShapes;
  auto regressors = [&](int k, double r[R]) { LevelRegressors(g, d, k, r); };
  double s[R][R] = {}, inverse[R][R] = {}, r[R];
  for (int k = kLevelTails; k < m; ++k) {
    regressors(k, r);
    for (int i = 0; i < R; ++i)
      for (int j = 0; j < R; ++j) s[i][j] += r[i] * r[j];
  }
  // The inverse: the elimination carried into the identity.
  for (int i = 0; i < R; ++i) inverse[i][i] = 1;
  if (!Eliminate(s, R, inverse, R, [](const auto& now) { return 1e-9 * (std::fabs(now[0][0]) + 1e-30); })) return false;
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < R; ++j) inverse[i][j] /= s[i][i];
  // The right-hand sides of every sample of the segment at once, then the shapes.
  const std::size_t width = static_cast<std::size_t>(span);
  out.assign(static_cast<std::size_t>(R) * width, 0.0);
  for (int k = kLevelTails; k < m; ++k) {
    regressors(k, r);
    const float* v = segments.data() + static_cast<std::size_t>(k) * width;
    for (int j = 0; j < R; ++j) {
      double* t = out.data() + static_cast<std::size_t>(j) * width;
      for (std::size_t u = 0; u < width; ++u) t[u] += v[u] * r[j];
    }
  }
  std::vector<double> t(static_cast<std::size_t>(R));
  for (std::size_t u = 0; u < width; ++u) {
    for (int j = 0; j < R; ++j) t[static_cast<std::size_t>(j)] = out[static_cast<std::size_t>(j) * width + u];
    for (int i = 0; i < R; ++i) {
      double v = 0;
      for (int j = 0; j < R; ++j) v += inverse[i][j] * t[static_cast<std::size_t>(j)];
      out[static_cast<std::size_t>(i) * width + u] = v;
    }
  }
  return true;
}

// The level of every cycle of a voiced run (records first .. last), read again where the breath
// noise does not look like a change of level. Breath noise passes through the same formants as
// the voice, so at a cycle's peak it adds what looks like that cycle's own gain; and the few
// samples around a peak carry it all, the formants' ringing making them move together. The
// run's prediction residual takes the formants away, and integrated twice (above 200 Hz) it
// brings back the glottal flow, whose pulse lies in the lowest harmonics, where breath noise, and
// white noise after the inverse filter, is weakest beside the voice. There each cycle's gain is
// matched over its whole pulse. The peak itself is more than that gain: the formants still
// ring from the pulses before (more so in a high voice), and a pulse after a longer period
// closes more slowly. So each residual cycle is taken as its own pulse, the tails of the two
// before, its change with the period before and the tails' moves with the periods since their
// pulses (which carry the period changes into a dark vowel's peaks), shapes fitted over the run;
// the gains are matched again against them, the residual is rebuilt from gains and shapes,
// passed back through the model, and the rebuilt cycle's peak is read around its closure. Brought to the peaks' unit by
// the ratio of the measured peaks to the rebuilt ones over the cycles around it, it keeps slow
// changes of level. A cycle unlike its neighbours (a flow pulse correlated under 0.5 with theirs)
// keeps its measured peak, and so does every cycle of a run too short to fit the shapes. The
// rebuilt and the measured levels are then mixed by the noise each carries (below): a clean
// voice keeps its peaks.
void LevelsFromResidual(const short* x, int n, int fs, PitchPeriod* records, int first, int last,
                        const std::vector<int>& peakAt, LevelScratch& s) {
  const int m = last - first + 1;
  if (m < kLevelFewestCycles || x == nullptr) return;
  const double perMs = fs / 1000.0;
  std::vector<double>& b = s.b;
  b.resize(static_cast<std::size_t>(m) + 1);
  for (int k = 0; k < m; ++k) b[static_cast<std::size_t>(k)] = records[first + k].start * perMs;
  b[static_cast<std::size_t>(m)] = records[last].end * perMs;
  const double period = (b.back() - b.front()) / m;
  double longest = 0;
  for (int k = 0; k < m; ++k) longest = std::max(longest, b[static_cast<std::size_t>(k) + 1] - b[static_cast<std::size_t>(k)]);
  if (!(period >= 4)) return;
  const int from = std::max(1, static_cast<int>(std::floor(b.front() - period)) - fs / 50);
  const int to = std::min(n, static_cast<int>(std::ceil(b.back() + period)) + fs / 50);
  if (!PredictionResidual(x, n, fs, from, to, s.e, 0, &s.model, kLevelModelFrames) || s.model.size() < 2) return;
  const int length = to - from;
  // The flow: two leaky integrations, each freed of its mean.
  s.f = s.e;
  const double leak = std::exp(-2 * kPi * kLevelFlowHz / fs);
  for (int pass = 0; pass < 2; ++pass) {
    double sum = 0, mean = 0;
    for (float& v : s.f) {
      sum = v + leak * sum;
      v = static_cast<float>(sum);
      mean += sum;
    }
    mean /= length;
    for (float& v : s.f) v = static_cast<float>(v - mean);
  }
  // The closure: the strongest excitation of the residual's average cycle, taken at or before
  // where the cycles' peaks mostly lie.
  const int whole = static_cast<int>(period);
  s.window.assign(static_cast<std::size_t>(whole), 0.0);
  for (int k = 0; k < m; ++k) {
    const int at = static_cast<int>(std::lround(b[static_cast<std::size_t>(k)])) - from;
    for (int t = std::max(0, -at); t < std::min(whole, length - at); ++t)
      s.window[static_cast<std::size_t>(t)] += s.e[static_cast<std::size_t>(at + t)];
  }
  double strongest = 0, closure = 0;
  for (int t = 0; t < whole; ++t) {
    if (std::fabs(s.window[static_cast<std::size_t>(t)]) > strongest) {
      strongest = std::fabs(s.window[static_cast<std::size_t>(t)]);
      closure = t;
    }
  }
  s.offsets.clear();
  for (int k = 0; k < m; ++k) s.offsets.push_back(peakAt[static_cast<std::size_t>(first + k)] - b[static_cast<std::size_t>(k)]);
  const auto middle = s.offsets.begin() + m / 2;
  std::nth_element(s.offsets.begin(), middle, s.offsets.end());
  // The spans may have been moved by up to half a period (ResponseSpanOffset): the closure is
  // the one that starts the pulse of the span's own peak.
  while (closure > *middle + 0.1 * period) closure -= period;
  while (closure < *middle - 0.9 * period) closure += period;
  // Each cycle's segment, from kLevelLead period before its closure to where the next begins.
  const double lead = kLevelLead * period;
  const int span = static_cast<int>(std::ceil(longest)) + 2;
  const int matchTo = std::min(span, static_cast<int>(std::lround((kLevelLead + kLevelAfter) * period)) + 1);
  const std::size_t width = static_cast<std::size_t>(span);
  s.plain.resize(static_cast<std::size_t>(m) * width);
  s.flow.resize(static_cast<std::size_t>(m) * width);
  auto segmentStart = [&](int k) { return b[static_cast<std::size_t>(k)] - from + closure - lead; };
  for (int k = 0; k < m; ++k) {
    const double at = segmentStart(k);
    RowBetween(s.e.data(), length, at, span, s.plain.data() + static_cast<std::size_t>(k) * width);
    RowBetween(s.f.data(), length, at, span, s.flow.data() + static_cast<std::size_t>(k) * width);
  }
  // First gains: each flow pulse against the average of its neighbours' (itself left out).
  s.gains.assign(static_cast<std::size_t>(m), 1.0);
  s.match.assign(static_cast<std::size_t>(m), 0.0);
  s.window.assign(width, 0.0);  // the sum of the flow segments around a cycle
  int lo = 0, hi = -1;
  for (int k = 0; k < m; ++k) {
    const int wantLo = std::max(0, k - kLevelNeighbours), wantHi = std::min(m - 1, k + kLevelNeighbours);
    for (; hi < wantHi; ++hi) {
      const float* v = s.flow.data() + static_cast<std::size_t>(hi + 1) * width;
      for (std::size_t u = 0; u < width; ++u) s.window[u] += v[u];
    }
    for (; lo < wantLo; ++lo) {
      const float* v = s.flow.data() + static_cast<std::size_t>(lo) * width;
      for (std::size_t u = 0; u < width; ++u) s.window[u] -= v[u];
    }
    const float* own = s.flow.data() + static_cast<std::size_t>(k) * width;
    double cross = 0, energy = 0, ownEnergy = 0;
    for (int u = 0; u < matchTo; ++u) {
      const double a = s.window[static_cast<std::size_t>(u)] - own[u];
      cross += own[u] * a;
      energy += a * a;
      ownEnergy += own[u] * own[u];
    }
    if (!(energy > 0 && ownEnergy > 0)) continue;
    const double others = hi - lo;
    s.gains[static_cast<std::size_t>(k)] = cross / energy * others;
    s.match[static_cast<std::size_t>(k)] = cross / std::sqrt(energy * ownEnergy);
  }
  // The period before each closure, relative to the run's.
  s.next.assign(static_cast<std::size_t>(m), 0.0);
  std::vector<double>& d = s.deviation;
  d.assign(static_cast<std::size_t>(m), 0.0);
  for (int k = 1; k < m; ++k) d[static_cast<std::size_t>(k)] = (b[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k) - 1]) / period - 1;
  // The shapes and the gains matched against them, twice.
  for (int round = 0; round < 2; ++round) {
    if (!FitShapes(s.flow, m, span, s.gains, d, s.flowShapes)) return;
    const double* own0 = s.flowShapes.data();
    const double* change = s.flowShapes.data() + static_cast<std::size_t>(kLevelOwnChange) * width;
    for (int k = 0; k < m; ++k) {
      const float* v = s.flow.data() + static_cast<std::size_t>(k) * width;
      double r[kLevelShapes];
      LevelRegressors(s.gains, d, k, r);
      double cross = 0, energy = 0;
      for (int u = 0; u < matchTo; ++u) {
        double rest = v[u];
        for (int j = 1; j < kLevelShapes; ++j)
          if (j != kLevelOwnChange) rest -= r[j] * s.flowShapes[static_cast<std::size_t>(j) * width + static_cast<std::size_t>(u)];
        const double a = own0[u] + d[static_cast<std::size_t>(k)] * change[u];
        cross += rest * a;
        energy += a * a;
      }
      s.next[static_cast<std::size_t>(k)] = energy > 0 ? cross / energy : s.gains[static_cast<std::size_t>(k)];
    }
    s.gains.swap(s.next);
  }
  if (!FitShapes(s.plain, m, span, s.gains, d, s.shapes)) return;
  // The residual rebuilt, back through the model and the emphasis.
  s.rebuilt.assign(static_cast<std::size_t>(length), 0.0);
  s.window.resize(width);
  double misfit = 0, misfitSamples = 0;  // what the rebuild leaves of the residual, away from the closures
  for (int k = 0; k < m; ++k) {
    double r[kLevelShapes];
    LevelRegressors(s.gains, d, k, r);
    // The cycle's own mixture of the shapes, then read between its samples.
    for (std::size_t u = 0; u < width; ++u) {
      double v = 0;
      for (int j = 0; j < kLevelShapes; ++j) v += r[j] * s.shapes[static_cast<std::size_t>(j) * width + u];
      s.window[u] = v;
    }
    if (k >= kLevelTails) {
      const float* v = s.plain.data() + static_cast<std::size_t>(k) * width;
      const std::size_t u0 = static_cast<std::size_t>(kLevelQuietFrom * period);
      const std::size_t u1 = std::min(width, static_cast<std::size_t>(kLevelQuietTo * period));
      for (std::size_t u = u0; u < u1; ++u) misfit += (v[u] - s.window[u]) * (v[u] - s.window[u]);
      misfitSamples += static_cast<double>(u1 - u0);
    }
    const double start = segmentStart(k), end = segmentStart(k + 1);
    const int t0 = std::max(0, static_cast<int>(std::ceil(start)));
    const int t1 = std::min({length, static_cast<int>(std::ceil(end)), static_cast<int>(std::floor(start)) + span - 1});
    const double f = t0 - start - std::floor(t0 - start);
    for (int t = t0; t < t1; ++t) {
      const std::size_t i = static_cast<std::size_t>(t - t0) + static_cast<std::size_t>(t0 - start - f + 0.5);
      s.rebuilt[static_cast<std::size_t>(t)] = s.window[i] + f * (s.window[i + 1] - s.window[i]);
    }
  }
  ThroughModel(s.model, s.rebuilt.data(), static_cast<std::size_t>(length), s.speech);
  // What the rebuild leaves of the speech, relative to the peaks, from one cycle to the next
  // (half the mean square of the change): what it misses alike in every cycle is no noise.
  double speechMisfit = 0;
  {
    // Over the cycles in the middle of the run, a few score at most: the reading needs no more.
    const int k0 = std::max(1, m / 2 - kLevelNoiseCycles / 2), k1 = std::min(m, k0 + kLevelNoiseCycles);
    const int begin = std::max(0, peakAt[static_cast<std::size_t>(first + k0 - 1)] - from - fs / 50);
    const int end = std::min(length, peakAt[static_cast<std::size_t>(first + k1 - 1)] - from + static_cast<int>(period) + 1);
    if (end > begin) {
      s.left.resize(static_cast<std::size_t>(end - begin));
      for (int t = begin; t < end; ++t) s.left[static_cast<std::size_t>(t - begin)] = s.e[static_cast<std::size_t>(t)] - s.rebuilt[static_cast<std::size_t>(t)];
      ThroughModel(s.model, s.left.data(), s.left.size(), s.f);
    }
    int cycles = 0;
    for (int k = k0; k < k1 && end > begin; ++k) {
      const double amplitude = records[first + k].amplitude;
      if (!(amplitude > 0)) continue;
      const int at = peakAt[static_cast<std::size_t>(first + k)] - from;
      const int back = peakAt[static_cast<std::size_t>(first + k)] - peakAt[static_cast<std::size_t>(first + k - 1)];
      const int t0 = std::max(begin + back, at + static_cast<int>(kLevelSpeechFrom * period));
      const int t1 = std::min(end, at + static_cast<int>(kLevelSpeechTo * period));
      if (t1 <= t0 || back <= 0) continue;
      double sum = 0;
      for (int t = t0; t < t1; ++t) {
        const double change = static_cast<double>(s.f[static_cast<std::size_t>(t - begin)]) - s.f[static_cast<std::size_t>(t - begin - back)];
        sum += 0.5 * change * change;
      }
      speechMisfit += sum / (t1 - t0) / (amplitude * amplitude);
      ++cycles;
    }
    if (cycles > 0) speechMisfit /= cycles;
  }
  // The rebuilt peaks, from half a period before each closure to half a period after.
  s.synth.assign(static_cast<std::size_t>(m), 0.0);
  for (int k = 0; k < m; ++k) {
    const double at = b[static_cast<std::size_t>(k)] - from + closure;
    const double half = (b[static_cast<std::size_t>(k) + 1] - b[static_cast<std::size_t>(k)]) / 2;
    double largest = 0;
    for (int t = std::max(0, static_cast<int>(std::ceil(at - half))); t < std::min(length, static_cast<int>(std::ceil(at + half))); ++t)
      largest = std::max(largest, static_cast<double>(std::fabs(s.speech[static_cast<std::size_t>(t)])));
    s.synth[static_cast<std::size_t>(k)] = largest;
  }
  // In the peaks' unit, a cycle unlike its neighbours left as measured.
  std::vector<double>& level = s.next;
  for (int k = 0; k < m; ++k) {
    const int a = std::max(0, k - kLevelNeighbours), z = std::min(m - 1, k + kLevelNeighbours);
    double measured = 0, rebuilt = 0;
    for (int q = a; q <= z; ++q) {
      measured += records[first + q].amplitude;
      rebuilt += s.synth[static_cast<std::size_t>(q)];
    }
    const double v = rebuilt > 0 ? s.synth[static_cast<std::size_t>(k)] * measured / rebuilt : 0.0;
    level[static_cast<std::size_t>(k)] =
        s.match[static_cast<std::size_t>(k)] >= kLevelLeastMatch && v > 0 && std::isfinite(v) ? v : records[first + k].amplitude;
  }
  // The two readings mixed by what each gets wrong. With the measured peaks' error e and the
  // rebuild's f independent, (1 - w) A + w B (of the logarithms) errs least at w = var(e) /
  // (var(e) + var(f)), and var(e) + var(f) is what the two readings' changes from cycle to cycle
  // differ by. The rebuild misses noise and voice alike (a dark vowel's ringing that carries the
  // period changes into the peaks, the shapes of a high voice), so var(e) needs a reading of its
  // own: the noise the rebuild leaves, taken where a cycle's own misses are smallest. In the
  // speech, after each peak, but only its changes from cycle to cycle; in the residual, between
  // the closures, brought to the speech through the model, which also holds what the rebuild
  // misses of the voice there: a quarter of it bounds the first where a voice is clean. A clean
  // voice keeps its peaks whatever the rebuild misses; a noisy one takes the rebuild as far as
  // the two agree.
  if (!(misfitSamples > 0)) return;
  // The energy of the model's impulse response, emphasis undone.
  s.left.assign(static_cast<std::size_t>(fs / 20), 0.0);
  s.left[0] = 1;
  const double response = ThroughModel(s.model, s.left.data(), s.left.size(), s.f);
  double inversePower = 0, differ = 0, differMean = 0;
  int changes = 0;
  for (int k = 0; k < m; ++k) {
    const double a = records[first + k].amplitude;
    if (a > 0) inversePower += 1 / (a * a);
  }
  inversePower /= m;
  for (int k = 1; k < m; ++k) {
    const double a0 = records[first + k - 1].amplitude, a1 = records[first + k].amplitude;
    const double b0 = level[static_cast<std::size_t>(k) - 1], b1 = level[static_cast<std::size_t>(k)];
    if (!(a0 > 0 && a1 > 0 && b0 > 0 && b1 > 0)) continue;
    const double d = std::log(a1 / a0) - std::log(b1 / b0);
    differ += d * d;
    differMean += d;
    ++changes;
  }
  if (changes < 2) return;
  differMean /= changes;
  differ = differ / changes - differMean * differMean;
  // A change of level is the difference of two peaks: twice the noise of one.
  const double residualNoise = kLevelResidualShare * misfit / misfitSamples * response * inversePower;
  const double noise = 2 * std::min(speechMisfit, residualNoise);
  const double w = differ > 0 ? std::clamp(noise / differ, 0.0, 1.0) : 1.0;
  for (int k = 0; k < m; ++k) {
    const double a = records[first + k].amplitude, b = level[static_cast<std::size_t>(k)];
    level[static_cast<std::size_t>(k)] = a > 0 && b > 0 ? std::exp((1 - w) * std::log(a) + w * std::log(b)) : a;
  }
  for (int k = 0; k < m; ++k) records[first + k].amplitude = static_cast<float>(level[static_cast<std::size_t>(k)]);
}

}  // namespace

int cCycleDetection::computeAmplitudes() {
  const float perMs = fs_ / 1000.0f;
  const cCyclePeak reader(fs_);
  std::vector<int> peakAt(static_cast<std::size_t>(std::max(cycleCount_, 0)), 0);
  // Each voiced run's levels are read again on its residual where the cycles were marked on
  // speech (a laryngograph's peaks carry no breath noise, and no formants to take away).
  const bool rebuild = method_ == 0 || method_ == 2;
  LevelScratch scratch;
  for (int i = 0; i < cycleCount_;) {
    if (!(cycles_[i].f0 > 0)) {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < cycleCount_ && cycles_[j].f0 > 0 && cycles_[j].start == cycles_[j - 1].end) ++j;
    // Each cycle's peak is read over the span of its own response: boundaries on the waveform's
    // extremes would give the same sample to two neighbouring cycles.
    const float shift = static_cast<float>(ResponseSpanOffset(x_, n_, perMs, cycles_.data(), i, j));
    const int runStart = i;
    for (; i < j; ++i) {
      PitchPeriod& c = cycles_[i];
      // The samples of the span: from the first at or after its start (a start between samples,
      // or one a rounding short of its sample, leaves the sample before to the previous cycle).
      const float start = perMs * c.start + shift;
      const int from = std::max(0, static_cast<int>(std::ceil(start - 1e-3f)));
      const int to = std::min(n_ - 1, static_cast<int>(perMs * c.end + shift));
      int at = from;
      c.amplitude = reader.Peak(x_, n_, from, to, &at);
      // The record keeps its peak's time within it: a peak read a little before the record's start
      // (its boundary sits on the peak) is given the start.
      c.peakTime = std::min(c.end, std::max(c.start, at / perMs));
      peakAt[static_cast<std::size_t>(i)] = at;
    }
    if (!rebuild) continue;
    // A run that finds no memory for it keeps its peaks.
    try {
      LevelsFromResidual(x_, n_, fs_, cycles_.data(), runStart, j - 1, peakAt, scratch);
    } catch (const std::bad_alloc&) {
      torvi::TraceText("computeAmplitudes : N.E.M");
    }
  }
  return cycleCount_;
}
