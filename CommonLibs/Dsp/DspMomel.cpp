#include "DspMomel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <new>

#include "DataSignal.h"
#include "DspFourier.h"
#include "Trace.h"

namespace torvi::momel {

namespace {

// A frame lies on the low side of the regression (an octave error, a creaky stretch) when the
// regression passes more than 5 % above it.
constexpr double kOutlierRatio = 1.05;
constexpr double kPeakRatio = 1.2;
constexpr float kLowestCeiling = 100.0f;
constexpr float kFallbackCeiling = 500.0f;
constexpr int kMedianLength = 7;
constexpr double kVarianceFloor = 0.1;
// A fit that moves by less than this fraction of its level across its window is a level tone:
// its vertex is undefined (or lies far off, set by noise alone), and the level itself is the
// target. A detector that reads whole sample lags gives exactly such runs on a steady voice.
constexpr double kLevelRatio = 0.01;

struct Parabola {
  double c0 = 0, c1 = 0, c2 = 0;
  double At(double x) const { return (c2 * x + c1) * x + c0; }
  // Largest less smallest value over [from, to].
  double Span(double from, double to) const {
    double low = std::min(At(from), At(to)), high = std::max(At(from), At(to));
    if (c2 != 0) {
      const double vertex = -c1 / (2 * c2);
      if (vertex > from && vertex < to) {
        low = std::min(low, At(vertex));
        high = std::max(high, At(vertex));
      }
    }
    return high - low;
  }
};

// Least squares y = c2 x^2 + c1 x + c0 over the frames of [from, to] whose flag is set, x the
// frame index. The sums are centred and in double: x^4 reaches 1e16 on long input.
bool FitParabola(const float* f0, const unsigned char* use, int from, int to, Parabola* fit) {
  int n = 0;
  double sx = 0, sq = 0, sy = 0;
  for (int j = from; j <= to; ++j) {
    if (!use[j - from]) continue;
    const double x = j;
    sx += x;
    sq += x * x;
    sy += f0[j];
    ++n;
  }
  if (n < 3) return false;
  const double mx = sx / n, mq = sq / n, my = sy / n;
  double sxx = 0, sxq = 0, sqq = 0, sxy = 0, sqy = 0;
  for (int j = from; j <= to; ++j) {
    if (!use[j - from]) continue;
    const double x = j;
    const double dx = x - mx, dq = x * x - mq, dy = f0[j] - my;
    sxx += dx * dx;
    sxq += dx * dq;
    sqq += dq * dq;
    sxy += dx * dy;
    sqy += dq * dy;
  }
  const double d = sxx * sqq - sxq * sxq;
  if (sxx == 0 || d == 0) return false;
  fit->c2 = (sqy * sxx - sxy * sxq) / d;
  fit->c1 = (sxy * sqq - sqy * sxq) / d;
  fit->c0 = my - fit->c1 * mx - fit->c2 * mq;
  return true;
}

// Fits the window [from, to] around frame i, dropping the frames the regression passes above
// until a round drops no more than the one before; the vertex of the last fit is the candidate
// when it lies within a window of i and between 50 Hz and the ceiling; failing that, a fit that
// stays level over the window gives its value at i.
MomelPoint CandidateOfFrame(const float* f0, const unsigned char* voiced, int i, int from, int to,
                            int windowFrames, double ceiling, unsigned char* work) {
  std::copy(voiced + from, voiced + to + 1, work);
  Parabola fit;
  bool fitted = false;
  int previous = -1;
  for (;;) {
    fitted = FitParabola(f0, work, from, to, &fit);
    if (!fitted) break;
    int dropped = 0;
    for (int j = from; j <= to; ++j) {
      if (f0[j] == 0 || fit.At(j) > kOutlierRatio * f0[j]) {
        work[j - from] = 0;
        ++dropped;
      }
    }
    if (dropped <= previous) break;
    previous = dropped;
  }
  if (!fitted) return {};
  const auto plausible = [ceiling](double y) { return y > kMinimumF0 && y < ceiling; };
  if (fit.c2 != 0) {
    const double x = -fit.c1 / (2 * fit.c2);
    const double y = fit.At(x);
    if (x > static_cast<double>(i) - windowFrames && x < static_cast<double>(i) + windowFrames && plausible(y))
      return {static_cast<float>(x), static_cast<float>(y)};
  }
  // No turning point near the frame: a level stretch still holds a target, at the frame when it
  // is voiced.
  const double level = fit.At(i);
  if (voiced[i] && plausible(level) && fit.Span(from, to) < kLevelRatio * level)
    return {static_cast<float>(i), static_cast<float>(level)};
  return {};
}

// Running sums over the candidates above the minimum F0, so that any group of frames has its
// count and means in constant time.
struct CandidateSums {
  std::vector<double> count, x, y;  // entry k: sums over frames [0, k)

  CandidateSums(const MomelPoint* c, int n) : count(n + 1, 0), x(n + 1, 0), y(n + 1, 0) {
    for (int k = 0; k < n; ++k) {
      const bool in = c[k].y > kMinimumF0;
      count[k + 1] = count[k] + (in ? 1 : 0);
      x[k + 1] = x[k] + (in ? c[k].x : 0);
      y[k + 1] = y[k] + (in ? c[k].y : 0);
    }
  }
  // Frames [a, b], both included; false when no candidate lies there.
  bool Means(int a, int b, double* mx, double* my) const {
    if (b < a) return false;
    const double n = count[b + 1] - count[a];
    if (n <= 0) return false;
    *mx = (x[b + 1] - x[a]) / n;
    *my = (y[b + 1] - y[a]) / n;
    return true;
  }
};

// The target of one segment: the mean of its candidates after those lying more than one
// deviation from the mean in time or in F0 are set aside.
bool SegmentTarget(const MomelPoint* c, int from, int to, MomelTarget* target) {
  std::vector<MomelPoint> in;
  for (int k = from; k < to; ++k) {
    if (c[k].y > 0) in.push_back(c[k]);
  }
  if (in.empty()) return false;
  if (in.size() == 1) {
    *target = {in[0].x, in[0].y, 1};
    return true;
  }
  auto meanOf = [](const std::vector<MomelPoint>& points, double* mx, double* my) {
    double sx = 0, sy = 0;
    for (const MomelPoint& p : points) {
      sx += p.x;
      sy += p.y;
    }
    *mx = sx / points.size();
    *my = sy / points.size();
  };
  double mx = 0, my = 0;
  meanOf(in, &mx, &my);
  double vx = 0, vy = 0;
  for (const MomelPoint& p : in) {
    vx += (p.x - mx) * (p.x - mx);
    vy += (p.y - my) * (p.y - my);
  }
  vx /= in.size();
  vy /= in.size();
  const double sdx = std::sqrt(vx > 0 ? vx : kVarianceFloor);
  const double sdy = std::sqrt(vy > 0 ? vy : kVarianceFloor);
  std::vector<MomelPoint> kept;
  for (const MomelPoint& p : in) {
    if (std::fabs(p.x - mx) <= sdx && std::fabs(p.y - my) <= sdy) kept.push_back(p);
  }
  // Candidates spread so that each lies off in time or in F0 leave nothing: the segment then
  // stands for all of them.
  if (kept.empty()) kept = in;
  meanOf(kept, &mx, &my);
  *target = {mx, my, static_cast<int>(kept.size())};
  return true;
}

}  // namespace

float lookForLowestPercentile(const float* f0, int n) {
  if (f0 == nullptr || n <= 0) return kLowestCeiling;
  std::vector<float> original, filtered;
  if (!torvi::dsp::TryResize(original, static_cast<std::size_t>(n)) ||
      !torvi::dsp::TryResize(filtered, static_cast<std::size_t>(n))) {
    torvi::TraceText("lookForLowestPercentile : N.E.M");
    return kFallbackCeiling;
  }
  std::copy(f0, f0 + n, original.begin());
  filtered = original;
  constexpr int kHalf = kMedianLength / 2;
  for (int i = kHalf; i < n - kHalf; ++i) {
    float window[kMedianLength];
    std::copy(original.begin() + (i - kHalf), original.begin() + (i + kHalf + 1), window);
    std::nth_element(window, window + kHalf, window + kMedianLength);
    filtered[i] = window[kHalf];
  }
  // Values whose integer parts are equal may come in either order: plain descending order is
  // one of those orders.
  std::sort(filtered.begin(), filtered.end(), std::greater<float>());
  int k = 0;
  while (k + 1 < n && static_cast<double>(filtered[k + 1]) * kPeakRatio <= filtered[k]) ++k;
  return std::max(static_cast<float>(kPeakRatio * filtered[k]), kLowestCeiling);
}

int EstimateCandidates(const float* f0, int n, int windowFrames, int halfWindow, float ceiling,
                       std::vector<MomelPoint>* candidates) {
  if (f0 == nullptr || n <= 0 || candidates == nullptr) return -1;
  std::vector<unsigned char> voiced, work;
  const long long span = std::min<long long>(static_cast<long long>(windowFrames) + 1, n);
  if (!torvi::dsp::TryResize(voiced, static_cast<std::size_t>(n)) ||
      !torvi::dsp::TryResize(work, static_cast<std::size_t>(std::max(span, 1LL))) ||
      !torvi::dsp::TryResize(*candidates, static_cast<std::size_t>(n))) {
    return -1;
  }
  for (int j = 0; j < n; ++j) voiced[j] = f0[j] > kMinimumF0 ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    const long long lo = static_cast<long long>(i) - halfWindow;
    const long long hi = lo + windowFrames;
    const int from = static_cast<int>(std::max<long long>(lo, 0));
    const int to = static_cast<int>(std::min<long long>(hi, n - 1));
    if (from > to) continue;
    (*candidates)[i] = CandidateOfFrame(f0, voiced.data(), i, from, to, windowFrames, ceiling, work.data());
  }
  return 0;
}

std::vector<int> SegmentBoundaries(const MomelPoint* c, int n, int halfWindow) {
  std::vector<int> boundaries{0};
  if (n <= 0) return boundaries;
  const CandidateSums sums(c, n);
  std::vector<double> dt(n, -1), df(n, -1);
  int pairs = 0;
  double sumDt = 0, sumDf = 0;
  for (int m = 0; m + 1 < n; ++m) {
    double lx = 0, ly = 0, rx = 0, ry = 0;
    // The right group stops one frame short of m + e, as the method has it.
    const int rightEnd = static_cast<int>(std::min<long long>(static_cast<long long>(m) + halfWindow, n - 1)) - 1;
    if (!sums.Means(std::max(m - halfWindow, 0), m, &lx, &ly) || !sums.Means(m + 1, rightEnd, &rx, &ry)) continue;
    dt[m] = std::fabs(lx - rx);
    df[m] = std::fabs(ly - ry);
    sumDt += dt[m];
    sumDf += df[m];
    ++pairs;
  }
  // Without distances to weigh (no pair, or all candidates alike in time or in F0) the whole
  // sequence is one segment.
  if (pairs > 0 && sumDt > 0 && sumDf > 0) {
    const double wt = pairs / sumDt;
    const double wf = pairs / sumDf;
    const double threshold = 2 / (wt + wf);
    bool open = false;
    int best = 0;
    double bestDistance = 0;
    for (int m = 0; m < n; ++m) {
      const double d = dt[m] > 0 ? (wt * dt[m] + wf * df[m]) / (wt + wf) : -1;
      if (!open) {
        if (d > threshold) {
          open = true;
          best = m;
          bestDistance = d;
        }
      } else if (d < threshold) {
        boundaries.push_back(best);
        open = false;
      } else if (d > bestDistance) {
        best = m;
        bestDistance = d;
      }
    }
    if (open) boundaries.push_back(best);
  }
  boundaries.push_back(n);
  return boundaries;
}

std::vector<MomelTarget> ReduceCandidates(const MomelPoint* c, int n, int halfWindow) {
  const std::vector<int> boundaries = SegmentBoundaries(c, n, halfWindow);
  std::vector<MomelTarget> targets;
  for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
    MomelTarget t;
    if (!SegmentTarget(c, boundaries[k], boundaries[k + 1], &t)) continue;
    // A heavier target displaces every earlier one it does not follow, so the targets stay in
    // increasing time whatever the segments give.
    bool keep = true;
    while (!targets.empty() && t.x <= targets.back().x) {
      if (t.weight > targets.back().weight) {
        targets.pop_back();
      } else {
        keep = false;
        break;
      }
    }
    if (keep) targets.push_back(t);
  }
  return targets;
}

}  // namespace torvi::momel

// ---------------------------------------------------------------------------------------------
// cMomel

cMomel::cMomel(int n, const float* f0, float windowMs, float reducedWindowMs, float stepMs) {
  Construct(n, f0, windowMs, reducedWindowMs, stepMs);
}

cMomel::cMomel(int n, const PitchPeriod* periods, float windowMs, float reducedWindowMs, float stepMs) {
  std::vector<float> f0;
  if (n > 0 && periods != nullptr && torvi::dsp::TryResize(f0, static_cast<std::size_t>(n))) {
    for (int i = 0; i < n; ++i) f0[i] = periods[i].f0;
  }
  Construct(n, f0.empty() ? nullptr : f0.data(), windowMs, reducedWindowMs, stepMs);
}

cMomel::~cMomel() = default;

void cMomel::Construct(int n, const float* f0, float windowMs, float reducedWindowMs, float stepMs) {
  valid_ = SetInputData(n, f0, windowMs, reducedWindowMs, stepMs) == 0 && prepareArray() == 0 ? 1 : 0;
}

int cMomel::SetInputData(int n, const float* f0, float windowMs, float reducedWindowMs, float stepMs) {
  if (n <= 0 || f0 == nullptr || !(windowMs > 0) || !(reducedWindowMs > 0) || !(stepMs > 0)) {
    torvi::TraceText("SetInputData : bad parameters");
    return -1;
  }
  count_ = n;
  windowMs_ = windowMs;
  reducedWindowMs_ = reducedWindowMs;
  stepMs_ = stepMs;
  if (!torvi::dsp::TryResize(f0_, static_cast<std::size_t>(n))) {
    torvi::TraceText("SetInputData : N.E.M");
    return -1;
  }
  // A corrupt record's F0 counts as unvoiced.
  for (int i = 0; i < n; ++i) f0_[i] = std::isfinite(f0[i]) ? f0[i] : 0.0f;
  return 0;
}

int cMomel::prepareArray() {
  if (!torvi::dsp::TryResize(targets_, static_cast<std::size_t>(count_))) {
    torvi::TraceText("prepareArray : N.E.M");
    return -1;
  }
  targetCount_ = 0;
  const double frames = std::trunc(static_cast<double>(windowMs_) / stepMs_ + 0.49);
  windowFrames_ = frames >= INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(frames);
  halfWindow_ = windowFrames_ / 2;
  return 0;
}

int cMomel::SetWindowFrames(int frames) {
  if (frames <= 0) {
    torvi::TraceText("Bad parameter");
    return -1;
  }
  windowFrames_ = std::min(frames, INT_MAX / 2);
  halfWindow_ = windowFrames_ / 2;
  return 0;
}

int cMomel::Run() {
  targetCount_ = 0;
  if (!valid_) return -1;
  const float ceiling = torvi::momel::lookForLowestPercentile(f0_.data(), count_);
  std::vector<MomelPoint> candidates;
  if (torvi::momel::EstimateCandidates(f0_.data(), count_, windowFrames_, halfWindow_, ceiling, &candidates) < 0) {
    return -1;
  }
  std::vector<MomelTarget> reduced;
  try {
    reduced = torvi::momel::ReduceCandidates(candidates.data(), count_, halfWindow_);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // New input given after construction may hold more frames than the array was made for.
  if (reduced.size() > targets_.size() && !torvi::dsp::TryResize(targets_, reduced.size())) {
    torvi::TraceText("prepareArray : N.E.M");
    return -1;
  }
  for (std::size_t k = 0; k < reduced.size(); ++k) {
    targets_[k] = {static_cast<float>(reduced[k].x * stepMs_), static_cast<float>(reduced[k].f0)};
  }
  targetCount_ = static_cast<int>(reduced.size());
  return 0;
}
