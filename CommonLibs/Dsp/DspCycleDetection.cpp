#include "DspCycleDetection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>

#include "DspCyclePeaks.h"
#include "DspCycleRefine.h"
#include "DspFiltering.h"
#include "DspScratchBuffer.h"
#include "Trace.h"

namespace {

constexpr int kGrowth = 256;
// A walk by the frames' periods looks for each next boundary from 0.75 to 1.25 period beyond the last.
constexpr double kNearestStep = 0.75, kFarthestStep = 1.25;

// Position of the first largest of sign x y[k] over [from, to) above -32767 (sign -1: the first
// smallest below 32767), or -1 (y indexed from its own origin).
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

// Records are joined or cut by the median period of up to kRegroupAround voiced records on each
// side where they make whole periods of it within kRegroupWithin.
constexpr int kRegroupAround = 8;
constexpr double kRegroupWithin = 0.12;

// The records regroup(out) writes into out (room reserved for most of them) in place of records,
// with room after the last as the decoding leaves it; returns their count, -1 when memory runs out.
template <typename Regroup>
int Regrouped(std::vector<PitchPeriod>& records, std::size_t most, Regroup regroup) {
  std::vector<PitchPeriod> out;
  try {
    out.reserve(most);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("pitchDetectionByCycle: N.E.M");
    return -1;
  }
  regroup(out);
  const int total = static_cast<int>(out.size());
  out.resize(std::max(out.size(), records.size()));
  records.swap(out);
  return total;
}

bool Grow(std::vector<PitchPeriod>& records) {
  try {
    records.resize(records.size() + kGrowth);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("pitchDetectionByCycle: N.E.M");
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

// The energy of x[a .. a + length). Sums of 16-bit samples' products are whole numbers well inside
// 64 bits: summed as integers they are exact, as their sums in doubles were (so the matches are
// the same), and the integer additions are quicker.
std::int64_t PeriodEnergy(const short* x, int a, int length) {
  std::int64_t sum = 0;
  for (int t = 0; t < length; ++t) sum += static_cast<std::int32_t>(x[a + t]) * x[a + t];
  return sum;
}

// Normalised correlation of x[a .. a + length), whose energy is ea, with x[b .. b + length).
double PeriodMatch(const short* x, int a, int b, int length, std::int64_t ea) {
  std::int64_t product = 0, eb = 0;
  for (int t = 0; t < length; ++t) {
    const std::int32_t u = x[a + t], v = x[b + t];
    product += u * v;
    eb += v * v;
  }
  return ea > 0 && eb > 0 ? static_cast<double>(product) / std::sqrt(static_cast<double>(ea) * static_cast<double>(eb))
                          : 0;
}

}  // namespace

double cCycleDetection::runPeriod(int k) const {
  // A median: a few frames read at a harmonic or an octave off do not move it.
  const int frame = k / stepI_;
  float values[2 * kRunPeriodFrames + 1];
  int count = 0;
  for (int f = std::max(0, frame - kRunPeriodFrames); f <= std::min(frameCount_ - 1, frame + kRunPeriodFrames); ++f)
    if (frames_[f].f0 > 0) values[count++] = frames_[f].f0;
  if (count == 0) return 0;
  std::nth_element(values, values + count / 2, values + count);
  return fs_ / static_cast<double>(values[count / 2]);
}

double cCycleDetection::markingRoughness(int s, int e, double* alternation) const {
  // The marks of the run and of its margins.
  const int margin = RunMargin(fs_);
  int previous = -1, cycles = 0, wrong = 0, changes = 0;
  double before = 0, change = 0, together = 0, alone = 0;
  long covered = 0;
  for (int k = std::max(0, s - margin); k < std::min(n_, e + margin); ++k) {
    if (marks_[k] == 0) continue;
    if (previous >= 0 && code(k) != kMarkAfterGap) {
      const double expected = runPeriod((previous + k) / 2);
      const int length = k - previous;
      ++cycles;
      covered += length;
      const double deviation = expected > 0 ? length / expected - 1 : 0;
      if (std::fabs(deviation) > 0.2) ++wrong;
      if (before != 0 || changes > 0) {
        change += std::fabs(deviation - before);
        together += deviation * before;
        ++changes;
      }
      alone += deviation * deviation;
      before = deviation;
    } else {
      before = 0;
    }
    previous = k;
  }
  if (alternation != nullptr) *alternation = alone > 0 ? together / alone : 0;
  if (cycles == 0 || covered < 0.8 * (e - s) || wrong > 0.03 * cycles || changes == 0) return DBL_MAX;
  return change / changes;
}

void cCycleDetection::markByPeriodMatching(int s, int e) {
  // From the run's largest trough: a whole period of waveform holds the cycle's shape, which noise and a formant's
  // ringing do not imitate; the alignment then settles every boundary on the average of its neighbours.
  const int margin = RunMargin(fs_);
  for (int k = std::max(0, s - margin); k < std::min(n_, e + margin); ++k) marks_[k] = 0;
  const int anchorTo = anchorEnd(s, e);
  const double p0 = runPeriod((s + anchorTo) / 2);
  if (!(p0 >= 2)) return;
  const int h = static_cast<int>(p0 / 2);
  const int lowest = MaximumIn(x_, std::min(anchorTo - 1, s + h), std::max(s + h + 1, anchorTo - h), -1);
  if (lowest < 0) return;
  auto step = [&](int k, int direction) {
    const double p = runPeriod(k);
    if (!(p >= 2)) return -1;
    const int length = static_cast<int>(p);
    const int half = length / 2;
    const int lo = static_cast<int>(0.8 * p), hi = static_cast<int>(std::ceil(1.2 * p));
    int best = -1;
    double bestMatch = -2;
    if (k - half < 0 || k + length - half > n_) return best;
    const std::int64_t energy = PeriodEnergy(x_, k - half, length);
    for (int l = lo; l <= hi; ++l) {
      const int next = k + direction * l;
      if (next - half < 0 || next + length - half > n_) continue;
      const double m = PeriodMatch(x_, k - half, next - half, length, energy);
      if (m > bestMatch) {
        bestMatch = m;
        best = next;
      }
    }
    return best;
  };
  // The walks stay within the margins cleared above: a marking that is not kept is undone there.
  int earliest = lowest;
  mark(lowest, kMarkCycle);
  for (int k = lowest; k > s;) {
    const int b = step(k, -1);
    if (b < std::max(0, s - margin)) break;
    mark(b, kMarkCycle);
    earliest = k = b;
  }
  setCode(earliest, earliest > 0 ? kMarkAfterGap : kMarkOnset);
  int last = lowest;
  for (int k = lowest; k < e;) {
    const int b = step(k, 1);
    if (b < 0 || b >= std::min(n_, e + margin)) {
      // A run that reaches the end of the signal closes its last cycle without opening another.
      if (last != earliest && b < 0 && k + 2 * runPeriod(k) >= n_) setCode(last, kMarkLast);
      break;
    }
    mark(b, kMarkCycle);
    last = k = b;
  }
}

void cCycleDetection::markByMinima(int s, int e) {
  // Marking walks from its anchor by the periods of the frames: an anchor where no period is
  // read would lose the whole run.
  const int lowest = MaximumIn(x_, s, anchorEnd(s, e), -1);
  const int anchor = lowest >= 0 ? lowest : s;
  mark(anchor, kMarkCycle);
  // With no window before it, the anchor opens the run after an unvoiced stretch unless it is
  // the first sample of the signal.
  int lastStart = anchor;
  int earliest = anchor;
  for (int k = anchor; k > s;) {
    const int p = periodAt(k, false);
    if (p < 2) break;
    lastStart = k - static_cast<int>(kFarthestStep * p);
    if (lastStart < 0) break;
    const int m = MaximumIn(x_, lastStart, k - static_cast<int>(kNearestStep * p), -1);
    if (m < 0) break;
    mark(m, kMarkCycle);
    earliest = k = m;
  }
  setCode(earliest, lastStart > 0 ? kMarkAfterGap : kMarkOnset);
  int last = earliest;
  for (int k = anchor; k < e;) {
    const int p = periodAt(k, false);
    if (p < 2) break;
    const int end = k + static_cast<int>(kFarthestStep * p);
    if (end >= n_) {
      setCode(last, kMarkLast);
      break;
    }
    const int m = MaximumIn(x_, k + static_cast<int>(kNearestStep * p), end, -1);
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
  const int p0 = static_cast<int>(fs_ / anchorF0);
  const int reference = std::max(peakDepth(anchor, -p0), peakDepth(anchor, p0));

  int last = anchor, depth = reference, lastStart = anchor;
  for (int k = anchor; k > s;) {
    const int p = periodAt(k, true);
    if (p < 2) break;
    lastStart = k - static_cast<int>(kFarthestStep * p);
    if (lastStart < 0) break;
    const int c = MaximumIn(x_, lastStart, k - static_cast<int>(kNearestStep * p), 1);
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
    lastEnd = k + static_cast<int>(kFarthestStep * p);
    if (lastEnd >= n_) break;
    const int c = MaximumIn(x_, k + static_cast<int>(kNearestStep * p), lastEnd, 1);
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
  const int margin = RunMargin(fs_);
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
  // The filter writes all of [0, length), and the walks read nothing beyond it.
  short* filtered = nullptr;
  try {
    filtered = filtered_.Grow(static_cast<std::size_t>(length));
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
  if (filter.QuickLowPassSignalFiltering(cutoff, static_cast<float>(fs_), length, x_ + from, filtered) != 0) {
    return;
  }
  const short* y = filtered - from;  // y[k] belongs to sample k

  // The walks go from the largest value by the periods of the frames: a largest value where no
  // period is read would lose the whole run.
  double largest = 0;
  const int peak = StrongestAt(s, anchorEnd(s, e), [&](int k) { return y[k]; }, &largest);
  if (!(largest > 0)) return;
  const int sign = y[peak] > 0 ? 1 : -1;
  auto crossingBelow = [&](int j, int lowest) {
    for (int c = j; c >= lowest; --c) {
      if (sign * y[c] < 0) return c;
    }
    return -1;
  };
  auto markCrossing = [&](int c, int code) { mark(c, code, CrossingFraction(y[c], y[c + 1])); };

  const int first = crossingBelow(peak, s);
  if (first >= 0) {
    markCrossing(first, kMarkCycle);
    int earliest = first;
    bool lastSearchFound = true;
    for (int k = peak;;) {
      const int p = periodAt(k, false);
      if (p < 2) break;
      const int start = k - static_cast<int>(kFarthestStep * p);
      if (start < s) break;
      const int next = MaximumIn(y, start, k - static_cast<int>(kNearestStep * p), sign);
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
  bool firstForward = true;
  for (int k = peak;;) {
    const int p = periodAt(k, false);
    if (p < 2) break;
    const int end = k + static_cast<int>(kFarthestStep * p);
    if (end > e) break;
    const int next = MaximumIn(y, k + static_cast<int>(kNearestStep * p), end, sign);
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
  int r = 0, lastCode = 0;
  if (records.empty() && !Grow(records)) return -1;
  records[0].start = 0;
  for (int i = 0; i < n; ++i) {
    if (marks[i] == 0) continue;
    if (r + 1 >= static_cast<int>(records.size()) - 1 && !Grow(records)) return -1;
    const int code = marks[i] % 10;
    const float t = msPerSample * (i + (marks[i] / 10) / 100.0f);
    if (code < kMarkCycle || code > kMarkLast) continue;
    if (code == kMarkOnset) {
      records[r].start = t;
    } else {
      // Every other mark closes a cycle; all but the last open the next.
      records[r].end = t;
      records[r].f0 = code == kMarkAfterGap ? 0.0f : CycleRecordF0(records[r], f0Min, f0Max);
      if (code != kMarkLast) records[++r].start = t;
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

int JoinSplitCycles(std::vector<PitchPeriod>& records, int count, float f0Min, float f0Max) {
  constexpr int kMostParts = 3;
  std::vector<float> around;
  auto length = [&](int j) { return records[static_cast<std::size_t>(j)].end - records[static_cast<std::size_t>(j)].start; };
  return Regrouped(records, records.size(), [&](std::vector<PitchPeriod>& out) {
    for (int i = 0; i < count; ++i) {
      const PitchPeriod& r = records[static_cast<std::size_t>(i)];
      int last = i;
      if (r.f0 > 0) {
        around.clear();
        for (int j = std::max(0, i - kRegroupAround); j <= std::min(count - 1, i + kRegroupAround); ++j)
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
            if (std::fabs(sum / median - 1) < kRegroupWithin) {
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
  });
}

int SplitSkippedCycles(std::vector<PitchPeriod>& records, int count, float f0Min, float f0Max) {
  std::vector<float> around;
  auto length = [&](int j) { return records[static_cast<std::size_t>(j)].end - records[static_cast<std::size_t>(j)].start; };
  // The median length of up to kRegroupAround voiced records on each side of record i, 0 with fewer than four.
  auto medianAround = [&](int i) {
    around.clear();
    for (int j = std::max(0, i - kRegroupAround); j <= std::min(count - 1, i + kRegroupAround); ++j)
      if (j != i && records[static_cast<std::size_t>(j)].f0 > 0) around.push_back(length(j));
    if (around.size() < 4) return 0.0;
    const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
    std::nth_element(around.begin(), middle, around.end());
    return static_cast<double>(*middle);
  };
  const std::size_t most = std::max(records.size(), static_cast<std::size_t>(count) * 3 / 2 + 1);
  return Regrouped(records, most, [&](std::vector<PitchPeriod>& out) {
    for (int i = 0; i < count; ++i) {
      const PitchPeriod& r = records[static_cast<std::size_t>(i)];
      int parts = 1;
      if (r.f0 > 0) {
        const double median = medianAround(i);
        if (median > 0) {
          const double ratio = length(i) / median;
          const int whole = static_cast<int>(std::lround(ratio));
          if (whole >= 2 && whole <= 3 && std::fabs(ratio / whole - 1) < kRegroupWithin) parts = whole;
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
  });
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
      // In noise the low-passed copy's crossings may follow the noise: a run whose marks leave much of it uncovered,
      // whose cycles stray from the frames' period, or whose periods change much and in turn (a boundary placed off
      // lengthens one period and shortens the next, where a voice's own periods change independently) is marked
      // again, and the new marks are kept where they change less.
      double alternation = 0;
      const double rough = markingRoughness(s, e, &alternation);
      if (rough > kRoughMarking || (rough > kSmoothMarking && alternation < kAlternating)) {
        const int from = std::max(0, s - RunMargin(fs_)), to = std::min(n_, e + RunMargin(fs_));
        std::vector<short> kept(marks_.begin() + from, marks_.begin() + to);
        markByPeriodMatching(s, e);
        if (!(markingRoughness(s, e) < rough)) std::copy(kept.begin(), kept.end(), marks_.begin() + from);
      }
    }
  }
  uncertainty_.clear();
  const float f0Min = params_->f0Min, f0Max = params_->f0Max;
  int count = DecodeCycleMarks(marks_.data(), n_, fs_, f0Min, f0Max, cycles_);
  if (method == 2 && count > 0) count = JoinSplitCycles(cycles_, count, f0Min, f0Max);
  if (method == 2 && count > 0) count = SplitSkippedCycles(cycles_, count, f0Min, f0Max);
  // The crossings of the low-passed copy follow the noise within its band as much as the voice, and the minima of the
  // speech fall on whole samples and move with the noise and with a low formant's ringing: both are aligned on the
  // voice's own cycles. The peaks of method 1 mark a laryngograph's closures, whose edges are already sharp.
  if ((method == 0 || method == 2) && count > 0)
    AlignCycleBoundaries(x_, n_, fs_, f0Min, f0Max, cycles_.data(), count, &uncertainty_);
  cycleCount_ = count;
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
constexpr double kLevelLeastShare = 0.1;  // too small to heed: of the changes a rebuild follows, or a noise makes
// The speech's noise misses some of the peaks' (a fifth of a breath noise): bounding the voice's share it counts twice.
constexpr double kLevelNoiseMargin = 2;
constexpr double kLevelVoiceShare = 0.5;  // of the peaks' quick changes, the least the voice may make for that
// and the noise's share of them from which that gain is heeded, and wholly heeded
constexpr double kLevelDilutedFrom = 0.2, kLevelDiluted = 0.3;
// Where the speech's noise is read, in periods after each peak.
constexpr double kLevelSpeechFrom = 0.4, kLevelSpeechTo = 0.9;
constexpr double kLevelOpenFrom = -0.25, kLevelOpenTo = -0.1;
constexpr int kLevelNoiseCycles = 80;     // the speech's noise is read on so many cycles at most
// The weights from which the readings' own changes are heeded beyond the speech's noise, and wholly.
constexpr double kLevelChangesHeededFrom = 0.6, kLevelChangesHeeded = 0.8;
constexpr auto kLeastPivot = [](const auto& now) { return 1e-9 * (std::fabs(now[0][0]) + 1e-30); };  // fits' pivots

// The buffers as long as the run (or as its cycles' segments) are grown without being cleared: every value of
// them is written before it is read, and clearing them took as long as reading the levels.
struct LevelScratch {
  std::vector<double> b, window, gains, next, match, deviation, synth, shapes, flowShapes;
  std::vector<double> model, offsets, left, peakChanges, rebuiltChanges, band;
  std::vector<int> at;
  std::vector<float> e;
  torvi::dsp::ScratchBuffer<float> f, plain, flow, speech, poles;  // poles: AllPole's output with the zeros before it
  torvi::dsp::ScratchBuffer<double> rebuilt;
  ResidualScratch residual;
};

// y[t] = x[t] - sum over i = 1 .. order of a[i] y[t - i] for t of [0, n), on zeros before x (a[0] = 1), in work
// (the pointer returned). Eight outputs at a time: every tap for the eight side by side, they still zero, then
// what they add to one another, one after the other, the tap of the one just before last (the others are ready sooner).
const float* AllPole(const std::vector<double>& a, const double* x, std::size_t n,
                     torvi::dsp::ScratchBuffer<float>& work) {
  constexpr std::size_t kSide = 8;
  const std::size_t order = a.size() - 1, lead = order;
  float* const out = work.Grow(n + lead + kSide) + lead;
  std::fill(out - lead, out, 0.0f);
  std::vector<float> c(a.begin(), a.end());
  for (std::size_t t0 = 0; t0 < n; t0 += kSide) {
    std::fill(out + t0, out + t0 + kSide, 0.0f);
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
  return out;
}

// x through the all-pole model a and the pre-emphasis undone, into y[0 .. n): the speech the residual x stands for.
void ThroughModel(const std::vector<double>& a, const double* x, std::size_t n, float* y,
                  torvi::dsp::ScratchBuffer<float>& work) {
  const float* const poles = AllPole(a, x, n, work);
  double previous = 0;
  for (std::size_t t = 0; t < n; ++t) {
    previous = poles[t] + kResidualPreEmphasis * previous;
    y[t] = static_cast<float>(previous);
  }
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

// The shapes P_j (j = 0 .. kLevelShapes - 1, each of span samples, out[j * span + u]) that best explain, over
// the run, every cycle's segment as sum_j r_j(k) P_j, with r(k) = (g(k), g(k - 1), g(k - 2), g(k) d(k)): the
// cycle's own pulse, the tails of the two before it, and how its pulse changes with the period before it (d:
// that period's relative deviation). False when the gains leave the shapes undetermined.
bool FitShapes(const float* segments, int m, int span, const std::vector<double>& g,
               const std::vector<double>& d, std::vector<double>& out) {
  constexpr int R = kLevelShapes;
  double s[R][R] = {}, inverse[R][R] = {}, r[R];
  for (int k = kLevelTails; k < m; ++k) {
    LevelRegressors(g, d, k, r);
    for (int i = 0; i < R; ++i)
      for (int j = 0; j < R; ++j) s[i][j] += r[i] * r[j];
  }
  // The inverse: the elimination carried into the identity.
  for (int i = 0; i < R; ++i) inverse[i][i] = 1;
  if (!Eliminate(s, R, inverse, R, kLeastPivot)) return false;
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < R; ++j) inverse[i][j] /= s[i][i];
  // The right-hand sides of every sample of the segment at once, then the shapes.
  const std::size_t width = static_cast<std::size_t>(span);
  out.assign(static_cast<std::size_t>(R) * width, 0.0);
  for (int k = kLevelTails; k < m; ++k) {
    LevelRegressors(g, d, k, r);
    const float* v = segments + static_cast<std::size_t>(k) * width;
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

// The sums over a run of each reading's changes (peak[k], rebuilt[k]: log of level k over level
// k - 1, 0 where either has none) less the mean of its kLevelNeighbours changes on either side (a
// slow change is no error of either): aa, bb, ab of the peaks', the rebuild's, their product; count.
struct QuickChanges {
  double aa = 0, bb = 0, ab = 0;
  int count = 0;
};
// A change less its neighbours' mean holds (1 + 1 / 2h)^2 + 1 / (2h)^2 of the noise of one change.
constexpr double kNoiseInQuickChange = (1 + 1 / (2.0 * kLevelNeighbours)) * (1 + 1 / (2.0 * kLevelNeighbours)) +
                                       1 / ((2.0 * kLevelNeighbours) * (2.0 * kLevelNeighbours));
QuickChanges QuickChangesOf(const std::vector<double>& peak, const std::vector<double>& rebuilt) {
  const int m = static_cast<int>(peak.size());
  constexpr int h = kLevelNeighbours;
  QuickChanges q;
  for (int k = 1 + h; k < m - h; ++k) {
    double aroundA = 0, aroundB = 0;
    for (int j = k - h; j <= k + h; ++j) {
      if (j == k) continue;
      aroundA += peak[static_cast<std::size_t>(j)];
      aroundB += rebuilt[static_cast<std::size_t>(j)];
    }
    const double da = peak[static_cast<std::size_t>(k)] - aroundA / (2 * h);
    const double db = rebuilt[static_cast<std::size_t>(k)] - aroundB / (2 * h);
    q.aa += da * da;
    q.bb += db * db;
    q.ab += da * db;
    ++q.count;
  }
  return q;
}

// The rebuild's weight beside the peaks that errs least by their own quick changes q, their shared part taken as
// the voice's. -1 where the rebuild shares more with the peaks than it holds (it follows the voice only in part).
double RebuildWeight(const QuickChanges& q) {
  const double ownPeak = q.aa - q.ab, ownRebuilt = q.bb - q.ab;
  if (q.count < 2 || ownRebuilt < 0 || !(ownPeak + ownRebuilt > 0)) return -1;
  return std::clamp(ownPeak / (ownPeak + ownRebuilt), 0.0, 1.0);
}

// How much of the voice's quick changes of level the rebuild follows (1: all), given the noise's variance in the
// peaks' changes. Gains made uncertain by noise give the fit's parts that follow them too little, the more so in a
// high voice whose pulses' tails reach into the next cycles (a /u/ at 225 Hz, 8 % shimmer, 20 dB of white noise:
// 0.39 dB of 1.0). The gain, the shared part over the voice's, is read where the voice makes half the peaks' changes
// (kLevelVoiceShare) and heeded where noise makes some (kLevelDilutedFrom): else a rebuild sharing little reads
// another peak of the cycle (a man's /o/ at 200 Hz, second harmonic near F1: 0.75 dB clean for 0.59 when scaled).
double RebuildGain(const std::vector<double>& peak, const std::vector<double>& rebuilt, double noise) {
  const QuickChanges q = QuickChangesOf(peak, rebuilt);
  const double voice = q.aa - q.count * noise * kNoiseInQuickChange;
  if (q.count < 2 || !(voice > 0) || voice < kLevelVoiceShare * q.aa) return 1;
  if (q.ab < kLevelLeastShare * voice) return q.ab / voice;
  const double heeded = std::clamp((1 - voice / q.aa - kLevelDilutedFrom) / (kLevelDiluted - kLevelDilutedFrom), 0.0, 1.0);
  return 1 - (1 - std::min(1.0, q.ab / voice)) * heeded;
}

// Whether the rebuild's level changes, regressed on the peaks', follow their own cycle's more than the ones before.
bool FollowsOwnCycle(const std::vector<double>& peak, const std::vector<double>& rebuilt) {
  constexpr int R = kLevelTails + 1;
  double s[R][R] = {}, c[R][1] = {}, before = 0;
  for (std::size_t k = R; k < peak.size(); ++k)
    for (std::size_t i = 0; i < R; ++i) {
      c[i][0] += peak[k - i] * rebuilt[k];
      for (std::size_t j = 0; j < R; ++j) s[i][j] += peak[k - i] * peak[k - j];
    }
  if (!Eliminate(s, R, c, 1, kLeastPivot)) return false;
  for (int j = 1; j < R; ++j) before += std::fabs(c[j][0] / s[j][j]);
  return c[0][0] / s[0][0] > before;
}

// The level of every cycle of a voiced run (records first .. last), read again where breath noise does not look like
// a change of level: passing through the formants as the voice does, it moves the few samples around a peak together.
// The run's prediction residual integrated twice (above 200 Hz) brings back the glottal flow, whose pulse lies in the
// lowest harmonics, where breath (and white noise after the inverse filter) is weakest; each cycle's gain is matched
// there. The peak is more than that gain (the formants ring from the pulses before, a pulse after a longer period
// closes more slowly): each residual cycle is taken as its own pulse, the two tails before, its change with the period
// before and the tails' moves since (shapes fitted over the run); the gains are matched again, the residual rebuilt
// and passed back through the model, and each rebuilt peak read around its closure, in the peaks' unit over the
// cycles around it. A cycle unlike its neighbours (a flow pulse correlated under 0.5 with theirs), and every cycle of
// a run too short for the shapes, keeps its peak; the two readings are then mixed by the noise each carries.
void LevelsFromResidual(const cCyclePeak& reader, const short* x, int n, int fs, PitchPeriod* records, int first,
                        int last, const std::vector<int>& peakAt, LevelScratch& s) {
  const int m = last - first + 1;
  if (m < kLevelFewestCycles || x == nullptr) return;
  const double perMs = fs / 1000.0;
  std::vector<double>& b = s.b;
  RunBoundaries(records, first, last, perMs, b);
  const double period = (b.back() - b.front()) / m;
  double longest = 0;
  for (int k = 0; k < m; ++k) longest = std::max(longest, b[static_cast<std::size_t>(k) + 1] - b[static_cast<std::size_t>(k)]);
  if (!(period >= 4)) return;
  const int from = std::max(1, static_cast<int>(std::floor(b.front() - period)) - RunMargin(fs));
  const int to = std::min(n, static_cast<int>(std::ceil(b.back() + period)) + RunMargin(fs));
  if (!PredictionResidual(x, n, fs, from, to, s.e, 0, &s.model, kLevelModelFrames, true, &s.residual) ||
      s.model.size() < 2)
    return;
  const int length = to - from;
  // The flow: two leaky integrations of the residual, each freed of its mean (each value written before it is read).
  float* const flow = s.f.Grow(static_cast<std::size_t>(length));
  const double leak = std::exp(-2 * std::numbers::pi * kLevelFlowHz / fs);
  for (int pass = 0; pass < 2; ++pass) {
    const float* const in = pass == 0 ? s.e.data() : flow;
    double sum = 0, mean = 0;
    for (int k = 0; k < length; ++k) {
      sum = in[k] + leak * sum;
      flow[k] = static_cast<float>(sum);
      mean += sum;
    }
    mean /= length;
    for (int k = 0; k < length; ++k) flow[k] = static_cast<float>(flow[k] - mean);
  }
  // The closure: the strongest excitation of the residual's average cycle, at or before where the peaks mostly lie.
  const int whole = static_cast<int>(period);
  s.window.assign(static_cast<std::size_t>(whole), 0.0);
  for (int k = 0; k < m; ++k) {
    const int at = static_cast<int>(std::lround(b[static_cast<std::size_t>(k)])) - from;
    for (int t = std::max(0, -at); t < std::min(whole, length - at); ++t)
      s.window[static_cast<std::size_t>(t)] += s.e[static_cast<std::size_t>(at + t)];
  }
  double closure = StrongestAt(0, whole, [&](int t) { return s.window[static_cast<std::size_t>(t)]; });
  s.offsets.clear();
  for (int k = 0; k < m; ++k) s.offsets.push_back(peakAt[static_cast<std::size_t>(first + k)] - b[static_cast<std::size_t>(k)]);
  const auto middle = s.offsets.begin() + m / 2;
  std::nth_element(s.offsets.begin(), middle, s.offsets.end());
  // The spans may have moved by up to half a period (ResponseSpanOffset): the closure starts their own peak's pulse.
  while (closure > *middle + 0.1 * period) closure -= period;
  while (closure < *middle - 0.9 * period) closure += period;
  // Each cycle's segment, from kLevelLead period before its closure to where the next begins.
  const double lead = kLevelLead * period;
  const int span = static_cast<int>(std::ceil(longest)) + 2;
  const int matchTo = std::min(span, static_cast<int>(std::lround((kLevelLead + kLevelAfter) * period)) + 1);
  const std::size_t width = static_cast<std::size_t>(span);
  float* const plain = s.plain.Grow(static_cast<std::size_t>(m) * width);
  float* const flows = s.flow.Grow(static_cast<std::size_t>(m) * width);
  auto segmentStart = [&](int k) { return b[static_cast<std::size_t>(k)] - from + closure - lead; };
  for (int k = 0; k < m; ++k) {
    const double at = segmentStart(k);
    RowBetween(s.e.data(), length, at, span, plain + static_cast<std::size_t>(k) * width);
    RowBetween(flow, length, at, span, flows + static_cast<std::size_t>(k) * width);
  }
  // First gains: each flow pulse against the average of its neighbours' (itself left out).
  s.gains.assign(static_cast<std::size_t>(m), 1.0);
  s.match.assign(static_cast<std::size_t>(m), 0.0);
  s.window.assign(width, 0.0);  // the sum of the flow segments around a cycle
  int lo = 0, hi = -1;
  for (int k = 0; k < m; ++k) {
    const int wantLo = std::max(0, k - kLevelNeighbours), wantHi = std::min(m - 1, k + kLevelNeighbours);
    for (; hi < wantHi; ++hi) {
      const float* v = flows + static_cast<std::size_t>(hi + 1) * width;
      for (std::size_t u = 0; u < width; ++u) s.window[u] += v[u];
    }
    for (; lo < wantLo; ++lo) {
      const float* v = flows + static_cast<std::size_t>(lo) * width;
      for (std::size_t u = 0; u < width; ++u) s.window[u] -= v[u];
    }
    const float* own = flows + static_cast<std::size_t>(k) * width;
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
    if (!FitShapes(flows, m, span, s.gains, d, s.flowShapes)) return;
    const double* own0 = s.flowShapes.data();
    const double* change = s.flowShapes.data() + static_cast<std::size_t>(kLevelOwnChange) * width;
    for (int k = 0; k < m; ++k) {
      const float* v = flows + static_cast<std::size_t>(k) * width;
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
  if (!FitShapes(plain, m, span, s.gains, d, s.shapes)) return;
  // The residual rebuilt, back through the model and the emphasis. The cycles' segments follow one another: only what
  // lies before, between or after them is cleared (written: the samples up to which every value is set).
  double* const rebuilt = s.rebuilt.Grow(static_cast<std::size_t>(length));
  int written = 0;
  s.window.resize(width);
  for (int k = 0; k < m; ++k) {
    double r[kLevelShapes];
    LevelRegressors(s.gains, d, k, r);
    // The cycle's own mixture of the shapes, then read between its samples.
    for (std::size_t u = 0; u < width; ++u) {
      double v = 0;
      for (int j = 0; j < kLevelShapes; ++j) v += r[j] * s.shapes[static_cast<std::size_t>(j) * width + u];
      s.window[u] = v;
    }
    const double start = segmentStart(k), end = segmentStart(k + 1);
    const int t0 = std::max(0, static_cast<int>(std::ceil(start)));
    const int t1 = std::min({length, static_cast<int>(std::ceil(end)), static_cast<int>(std::floor(start)) + span - 1});
    const double f = t0 - start - std::floor(t0 - start);
    if (t1 <= t0) continue;
    if (t0 > written) std::fill(rebuilt + written, rebuilt + t0, 0.0);
    written = std::max(written, t1);
    for (int t = t0; t < t1; ++t) {
      const std::size_t i = static_cast<std::size_t>(t - t0) + static_cast<std::size_t>(t0 - start - f + 0.5);
      rebuilt[t] = s.window[i] + f * (s.window[i + 1] - s.window[i]);
    }
  }
  std::fill(rebuilt + written, rebuilt + length, 0.0);
  float* const speech = s.speech.Grow(static_cast<std::size_t>(length));
  ThroughModel(s.model, rebuilt, static_cast<std::size_t>(length), speech, s.poles);
  // What the rebuild leaves of the speech, relative to the peaks, from one cycle to the next (half the mean
  // square of the change; what it misses alike in every cycle is no noise), after each peak and just before it,
  // where breath noise, growing with the flow, is strongest and rings into the peak: the larger is the peaks'.
  double speechMisfit = 0, nearNoise = 0, aboveNoise = 0;
  {
    // Over the cycles in the middle of the run, a few score at most: the reading needs no more.
    const int k0 = std::max(1, m / 2 - kLevelNoiseCycles / 2), k1 = std::min(m, k0 + kLevelNoiseCycles);
    float* leftSpeech = nullptr;
    const int begin = std::max(0, peakAt[static_cast<std::size_t>(first + k0 - 1)] - from - RunMargin(fs));
    const int end = std::min(length, peakAt[static_cast<std::size_t>(first + k1 - 1)] - from + static_cast<int>(period) + 1);
    if (end > begin) {
      s.left.resize(static_cast<std::size_t>(end - begin));
      for (int t = begin; t < end; ++t) s.left[static_cast<std::size_t>(t - begin)] = s.e[static_cast<std::size_t>(t)] - rebuilt[t];
      // The flow is read no more: its memory takes the speech that the misfit leaves.
      leftSpeech = s.f.Grow(s.left.size());
      ThroughModel(s.model, s.left.data(), s.left.size(), leftSpeech, s.poles);
    }
    // The misfit over [fromShare, toShare) of a period around each peak. Around the peak, the band-limited speech
    // matched to the cycle before by a gain and a slope leaves both cycles' noise (nearNoise); above it, aboveNoise.
    auto misfitOver = [&](double fromShare, double toShare) {
      double misfit = 0, near = 0, above = 0;
      int cycles = 0;
      const bool aroundPeak = fromShare < 0 && toShare > 0;
      for (int k = k0; k < k1 && end > begin; ++k) {
        const double amplitude = records[first + k].amplitude;
        if (!(amplitude > 0)) continue;
        const int at = peakAt[static_cast<std::size_t>(first + k)] - from;
        const int back = peakAt[static_cast<std::size_t>(first + k)] - peakAt[static_cast<std::size_t>(first + k - 1)];
        const int t0 = std::max(begin + back, at + static_cast<int>(fromShare * period));
        const int t1 = std::min(end - 1, at + static_cast<int>(toShare * period));
        if (t1 <= t0 || back <= 0) continue;
        // A cycle a fraction of a sample off where the peaks' distance puts it leaves the slope of what the rebuild
        // misses in every cycle (no noise): the change's part along it is taken away, and its one sample of freedom.
        double changes = 0, along = 0, slopes = 0;
        for (int t = t0; t < t1; ++t) {
          const double change = static_cast<double>(leftSpeech[t - begin]) - leftSpeech[t - begin - back];
          const double slope = static_cast<double>(leftSpeech[t - begin + 1]) - leftSpeech[t - begin - 1];
          changes += change * change;
          along += change * slope;
          slopes += slope * slope;
        }
        if (slopes > 0) changes -= along * along / slopes;
        misfit += 0.5 * changes / std::max(1, t1 - t0 - 1) / (amplitude * amplitude);
        ++cycles;
        if (!aroundPeak) continue;
        double yy = 0, zz = 0, ss = 0, yz = 0, ys = 0, zs = 0, high = 0;
        // The band-limited samples of the cycle, then those of the one before from a sample earlier to one later.
        s.at.resize(static_cast<std::size_t>(2 * (t1 - t0) + 2));
        for (int i = 0; i < 2 * (t1 - t0) + 2; ++i) s.at[static_cast<std::size_t>(i)] = from + t0 + i - (i < t1 - t0 ? 0 : t1 - t0 + back + 1);
        s.band.resize(s.at.size());
        reader.Filtered(x, n, s.at.data(), static_cast<int>(s.at.size()), s.band.data());
        for (int t = from + t0; t < from + t1; ++t) {
          const double* const band = s.band.data() + (t - from - t0);
          const double y = band[0], z = band[t1 - t0 + 1], slope = (band[t1 - t0 + 2] - band[t1 - t0]) / 2;
          yy += y * y, zz += z * z, ss += slope * slope, yz += y * z, ys += y * slope, zs += z * slope;
          high += (x[t] - y) * (x[t] - y);
        }
        const double det = zz * ss - zs * zs, gain = det > 0 ? (yz * ss - ys * zs) / det : 0;
        const double move = det > 0 ? (ys * zz - yz * zs) / det : 0;
        near += std::max(0.0, yy - gain * yz - move * ys) / std::max(1, t1 - t0 - 2) / (1 + gain * gain) / (amplitude * amplitude);
        above += high / (t1 - t0) / (amplitude * amplitude);
      }
      if (cycles > 0 && aroundPeak) nearNoise = near / cycles, aboveNoise = above / cycles;
      return cycles > 0 ? misfit / cycles : 0.0;
    };
    speechMisfit = std::max(misfitOver(kLevelSpeechFrom, kLevelSpeechTo), misfitOver(kLevelOpenFrom, kLevelOpenTo));
    misfitOver(kLevelOpenTo, -kLevelOpenTo);  // as near the peak after it as before
  }
  // The rebuilt peaks, from half a period before each closure to half a period after.
  s.synth.assign(static_cast<std::size_t>(m), 0.0);
  for (int k = 0; k < m; ++k) {
    const double at = b[static_cast<std::size_t>(k)] - from + closure;
    const double half = (b[static_cast<std::size_t>(k) + 1] - b[static_cast<std::size_t>(k)]) / 2;
    double largest = 0;
    for (int t = std::max(0, static_cast<int>(std::ceil(at - half))); t < std::min(length, static_cast<int>(std::ceil(at + half))); ++t)
      largest = std::max(largest, static_cast<double>(std::fabs(speech[t])));
    s.synth[static_cast<std::size_t>(k)] = largest;
  }
  // In the peaks' unit (a cycle unlike its neighbours left as measured); the matches then hold the peaks' mean.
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
    s.match[static_cast<std::size_t>(k)] = measured / (z - a + 1);
  }
  // The two readings mixed by what each gets wrong: with the peaks' error e and the rebuild's f independent, (1 - w) A
  // + w B (of the logarithms) errs least at w = var(e) / (var(e) + var(f)), what their changes differ by. var(e) is
  // read on its own (above), at most all the peaks' changes: a clean voice keeps its peaks, a noisy one the rebuild.
  double differ = 0, differMean = 0, peakChange = 0;
  int changes = 0;
  const auto readChanges = [&] {
    differ = differMean = peakChange = 0;
    changes = 0;
    s.peakChanges.assign(static_cast<std::size_t>(m), 0.0);
    s.rebuiltChanges.assign(static_cast<std::size_t>(m), 0.0);
    for (int k = 1; k < m; ++k) {
      const double a0 = records[first + k - 1].amplitude, a1 = records[first + k].amplitude;
      const double b0 = level[static_cast<std::size_t>(k) - 1], b1 = level[static_cast<std::size_t>(k)];
      if (!(a0 > 0 && a1 > 0 && b0 > 0 && b1 > 0)) continue;
      const double peak = std::log(a1 / a0), rebuilt = std::log(b1 / b0);
      s.peakChanges[static_cast<std::size_t>(k)] = peak;
      s.rebuiltChanges[static_cast<std::size_t>(k)] = rebuilt;
      const double d = peak - rebuilt;
      differ += d * d;
      differMean += d;
      peakChange += peak * peak;
      ++changes;
    }
    if (changes < 2) return;
    differMean /= changes;
    differ = differ / changes - differMean * differMean;
  };
  readChanges();
  if (changes < 2) return;
  // A change of level holds twice a peak's noise. Noise above the band that, taken as white, makes half of nearNoise
  // is white, nearNoise the peaks' own: the rebuild's misfit holds more where it misses the voice (a high voice).
  const double passed = reader.PassedShare();
  const bool whiteNoise = passed < 1 && 2 * aboveNoise * passed >= nearNoise * (1 - passed);
  const double white = aboveNoise * passed / (1 - passed);  // a peak's, were the noise white
  const double noise = std::min({2 * speechMisfit, whiteNoise ? 2 * nearNoise : peakChange / changes, peakChange / changes});
  // A clean voice (noise a tenth of the peaks' changes at most, and not white) keeps its peaks where the rebuild reads
  // the cycles before as much as its own (a high voice's overlapping cycles): it would only take their changes down.
  const bool clean = noise <= kLevelLeastShare * peakChange / changes;
  if (clean && 2 * white <= kLevelLeastShare * noise && !FollowsOwnCycle(s.peakChanges, s.rebuiltChanges)) return;
  // A rebuild following the voice's quick changes in part (RebuildGain) has them brought to the voice's size around
  // the peaks' slow course (their mean around each), its errors growing alike; one hardly following leaves the peaks.
  const double gain = RebuildGain(s.peakChanges, s.rebuiltChanges, kLevelNoiseMargin * noise);
  if (gain < kLevelLeastShare) return;
  if (gain < 1) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(m); ++i)
      if (level[i] > 0 && s.match[i] > 0) level[i] = s.match[i] * std::pow(level[i] / s.match[i], 1 / gain);
    readChanges();
  }
  double w = differ > 0 ? std::clamp(noise / differ, 0.0, 1.0) : 1.0;
  // The misfit misses some of a breath noise the peaks carry (a high /i/: a fifth). The readings' own changes tell it
  // too (shared: the voice; apart: each one's error), but alike where the rebuild follows in part: heeded where they
  // clearly call for the rebuild, it holds no less than it shares, the peaks' noise under kLevelNoiseMargin white.
  const QuickChanges both = QuickChangesOf(s.peakChanges, s.rebuiltChanges);
  const double weight = RebuildWeight(both);
  if (weight > w && (!whiteNoise || both.aa - both.ab <= kLevelNoiseMargin * both.count * noise))
    w += (weight - w) * std::clamp((weight - kLevelChangesHeededFrom) / (kLevelChangesHeeded - kLevelChangesHeededFrom), 0.0, 1.0);
  for (int k = 0; k < m; ++k) {
    const double a = records[first + k].amplitude, b = level[static_cast<std::size_t>(k)];
    level[static_cast<std::size_t>(k)] = a > 0 && b > 0 ? std::exp((1 - w) * std::log(a) + w * std::log(b)) : a;
  }
  // White noise moves each peak as the samples above the band, in the band's share, and the mix keeps (1 - w)^2 of it:
  // the quick changes are brought down by that, no lower than the peaks' less their noise (a partial mix lost some). A
  // clean voice's readings differ most by how each misses the overlap of the cycles, which the mix averages away with
  // the voice's changes: they are held as high, its noise read near the peaks too (a 300 Hz /u/: 1.27 dB for 1.44).
  const bool whiteBranch = whiteNoise && white <= 2 * nearNoise;
  if (whiteBranch || clean) {
    for (std::size_t k = 1; k < static_cast<std::size_t>(m); ++k)
      s.rebuiltChanges[k] = level[k] > 0 && level[k - 1] > 0 ? std::log(level[k] / level[k - 1]) : 0.0;
    const QuickChanges q = QuickChangesOf(s.rebuiltChanges, s.rebuiltChanges);
    const double peaks = QuickChangesOf(s.peakChanges, s.peakChanges).aa;
    const double peakNoise = q.count * (whiteBranch ? std::min(noise, 2 * white) : noise) * kNoiseInQuickChange;
    double kept = 1;
    if (whiteBranch) kept = std::clamp(std::max(1 - (1 - w) * (1 - w) * peakNoise / q.aa, (peaks - peakNoise) / q.aa), 0.0, 1.0);
    if (clean) kept = std::max(kept, (peaks - std::max(peakNoise, q.count * 2 * nearNoise * kNoiseInQuickChange)) / q.aa);
    const double keep = std::sqrt(kept);
    for (std::size_t i = 0; i < static_cast<std::size_t>(m); ++i)
      if (q.aa > 0 && level[i] > 0 && s.match[i] > 0) level[i] = s.match[i] * std::pow(level[i] / s.match[i], keep);
  }
  for (int k = 0; k < m; ++k) records[first + k].amplitude = static_cast<float>(level[static_cast<std::size_t>(k)]);
}

}  // namespace

int cCycleDetection::computeAmplitudes() {
  const float perMs = fs_ / 1000.0f;
  const cCyclePeak reader(fs_);
  std::vector<int> peakAt(static_cast<std::size_t>(std::max(cycleCount_, 0)), 0);
  // Levels are read again on the residual where cycles were marked on speech (a laryngograph's carry no breath noise).
  const bool rebuild = method_ == 0 || method_ == 2;
  LevelScratch scratch;
  ForEachVoicedRun(cycles_.data(), cycleCount_, [&](int first, int last) {
    // Each cycle's peak is read over its own response's span: boundaries on extremes give a sample to two cycles.
    const float shift = static_cast<float>(ResponseSpanOffset(x_, n_, perMs, cycles_.data(), first, last + 1, true));
    for (int i = first; i <= last; ++i) {
      PitchPeriod& c = cycles_[i];
      // From the span's first sample at or after its start (one a rounding short of it leaves it to the cycle before).
      const float start = perMs * c.start + shift;
      const int from = std::max(0, static_cast<int>(std::ceil(start - 1e-3f)));
      const int to = std::min(n_ - 1, static_cast<int>(perMs * c.end + shift));
      int at = from;
      c.amplitude = reader.Peak(x_, n_, from, to, &at);
      // The record keeps its peak's time within it: one a little before its start (a boundary on the peak) gets it.
      c.peakTime = std::min(c.end, std::max(c.start, at / perMs));
      peakAt[static_cast<std::size_t>(i)] = at;
    }
    if (!rebuild) return;
    // A run that finds no memory for it keeps its peaks.
    try {
      LevelsFromResidual(reader, x_, n_, fs_, cycles_.data(), first, last, peakAt, scratch);
    } catch (const std::bad_alloc&) {
      torvi::TraceText("computeAmplitudes : N.E.M");
    }
  });
  return cycleCount_;
}
