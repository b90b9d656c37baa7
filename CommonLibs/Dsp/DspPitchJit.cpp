#include "DspPitchJit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <utility>

#include "DebugAssert.h"
#include "DspPitch.h"

namespace {

constexpr double kUndefined = DBL_MAX;

// How many times BoundaryErrorJitter the marking's errors are taken to reach, at most, when
// judging what may be left of them in a figure. On voices of known closures (70 to 460 Hz, clean
// to 8 dB, white, breath and formant-shaped noise) they read 0.3 to 1.3 times it where the figure
// is in doubt (up to 1.8 times on low voices in noise, whose figures the bound keeps within 0.05).
constexpr double kEstimateReach = 1.4;
// Where the periods show more of the errors than the estimate can reach, how many times that
// reach they may still be: a breathy /i/ at 230 Hz in 8 dB of noise marks its cycles 2.1 times
// as loosely as its reach; a voice of displaced closures whose boundaries are told certain shows
// the same signature, all of it its own.
constexpr double kShortfall = 2.0;
// The most the errors alone may read for any figure (points).
constexpr double kMostBoundaryJitter = 3.0;
// The most (points) a figure above a point may lie above the voice's by the errors the periods
// still show beyond what was taken out of them, as far as the estimate can reach.
constexpr double kMostLeftOver = 0.3;
// The most (points) the printed figure may lie above what the voice's jitter would be if the
// errors were as large as the periods show (no more than kShortfall times the reach), and, where
// the periods show their signature at all (a share of at least kLeastShownShare), as large as the
// estimate can reach.
constexpr double kLeastShownShare = 0.1;
constexpr double kMostDoubt = 1.0;

// A voiced period: positive, finite F0 over a stretch of non-zero length. The detector's end
// record {d, d, 1.0} and failure record {d, d, -1} are markers, not 1 Hz or -1 Hz periods.
bool IsVoicedPeriod(const PitchPeriod& r) {
  return std::isfinite(r.f0) && r.f0 > 0 && r.end > r.start;
}

// Frame records carry no amplitude (0); such records take no part in the amplitude measures.
bool HasAmplitude(float a) { return std::isfinite(a) && a > 0; }

double Period(const PitchPeriod& r) { return 1.0 / r.f0; }

double Defined(double value) { return std::isfinite(value) ? value : kUndefined; }

// Mean of term(i) over the voiced records a ... b for which the term exists.
template <class Term>
double MeanOverVoiced(const PitchPeriod* r, int a, int b, Term term) {
  double sum = 0;
  int n = 0;
  for (int i = a; i <= b; ++i) {
    if (!IsVoicedPeriod(r[i])) continue;
    const std::optional<double> value = term(i);
    if (!value) continue;
    sum += *value;
    ++n;
  }
  return n > 0 ? Defined(sum / n) : kUndefined;
}

// Mean of term(i, k) over the successive voiced pairs of a ... b. A pair may span unvoiced
// records; each partner becomes the first record of the next pair.
template <class Term>
double MeanOverVoicedPairs(const PitchPeriod* r, int a, int b, Term term) {
  int i = a;
  while (i < b && !IsVoicedPeriod(r[i])) ++i;
  double sum = 0;
  int n = 0;
  while (i < b) {
    int k = i + 1;
    while (k <= b && !IsVoicedPeriod(r[k])) ++k;
    if (k > b) break;
    const std::optional<double> value = term(i, k);
    if (value) {
      sum += *value;
      ++n;
    }
    i = k;
  }
  return n > 0 ? Defined(sum / n) : kUndefined;
}

double MeanF0(const PitchPeriod* r, int a, int b) {
  return MeanOverVoiced(r, a, b, [r](int i) { return std::optional<double>(r[i].f0); });
}

double MeanPeriod(const PitchPeriod* r, int a, int b) {
  return MeanOverVoiced(r, a, b, [r](int i) { return std::optional<double>(Period(r[i])); });
}

double MeanAmplitude(const PitchPeriod* r, const float* amp, int a, int b) {
  return MeanOverVoiced(r, a, b, [amp](int i) {
    return HasAmplitude(amp[i]) ? std::optional<double>(amp[i]) : std::nullopt;
  });
}

double MeanAbsoluteLogAmplitude(const PitchPeriod* r, const float* amp, int a, int b) {
  return MeanOverVoiced(r, a, b, [amp](int i) {
    return HasAmplitude(amp[i]) ? std::optional<double>(std::fabs(20.0 * std::log10(double(amp[i]))))
                                : std::nullopt;
  });
}

double StdDevF0(const PitchPeriod* r, int a, int b) {
  const double mean = MeanF0(r, a, b);
  if (mean == kUndefined) return kUndefined;
  const double variance = MeanOverVoiced(r, a, b, [r, mean](int i) {
    const double d = r[i].f0 - mean;
    return std::optional<double>(d * d);
  });
  return variance == kUndefined ? kUndefined : Defined(std::sqrt(variance));
}

double JitterAbsolute(const PitchPeriod* r, int a, int b) {
  return MeanOverVoicedPairs(r, a, b, [r](int i, int k) {
    return std::optional<double>(std::fabs(double(r[i].f0) - double(r[k].f0)));
  });
}

double JitterFactor(const PitchPeriod* r, int a, int b) {
  const double jitter = JitterAbsolute(r, a, b);
  const double mean = MeanF0(r, a, b);
  if (jitter == kUndefined || mean == kUndefined) return kUndefined;
  return Defined(jitter / mean * 100.0);
}

double JitterRatio(const PitchPeriod* r, int a, int b) {
  const double meanDifference = MeanOverVoicedPairs(r, a, b, [r](int i, int k) {
    return std::optional<double>(std::fabs(Period(r[i]) - Period(r[k])));
  });
  const double mean = MeanPeriod(r, a, b);
  if (meanDifference == kUndefined || mean == kUndefined) return kUndefined;
  return Defined(meanDifference / mean * 1000.0);
}

// Three-point relative average perturbation; an unvoiced neighbour counts as a period of 0 in
// the three-point mean, which is still divided by 3.
double RelativeAveragePerturbation(const PitchPeriod* r, int a, int b) {
  if (b - a <= 4) return kUndefined;
  const double mean = MeanPeriod(r, a, b);
  if (mean == kUndefined) return kUndefined;
  auto periodOrZero = [r](int i) { return IsVoicedPeriod(r[i]) ? Period(r[i]) : 0.0; };
  const double perturbation = MeanOverVoiced(r, a + 1, b - 1, [&](int i) {
    const double t = Period(r[i]);
    return std::optional<double>(std::fabs((periodOrZero(i - 1) + t + periodOrZero(i + 1)) / 3.0 - t));
  });
  if (perturbation == kUndefined) return kUndefined;
  return Defined(perturbation / mean);
}

double ShimmerAbsolute(const PitchPeriod* r, const float* amp, int a, int b) {
  return MeanOverVoicedPairs(r, a, b, [amp](int i, int k) -> std::optional<double> {
    if (!HasAmplitude(amp[i]) || !HasAmplitude(amp[k])) return std::nullopt;
    return std::fabs(20.0 * (std::log10(double(amp[i])) - std::log10(double(amp[k]))));
  });
}

double ShimmerFactor(const PitchPeriod* r, const float* amp, int a, int b) {
  const double shimmer = ShimmerAbsolute(r, amp, a, b);
  const double level = MeanAbsoluteLogAmplitude(r, amp, a, b);
  if (shimmer == kUndefined || level == kUndefined || level <= 0) return kUndefined;
  return Defined(shimmer / level * 100.0);
}

// Amplitude perturbation quotient over a window of the 10 records p - 5 ... p + 4. The sum is
// divided by (terms - 10), the divisor the clinical norms were established with.
double AmplitudePerturbationQuotient(const PitchPeriod* r, const float* amp, int a, int b) {
  if (b - a <= 12) return kUndefined;
  const double meanAmplitude = MeanAmplitude(r, amp, a, b);
  if (meanAmplitude == kUndefined || meanAmplitude <= 0) return kUndefined;
  auto carriesAmplitude = [r, amp](int i) { return IsVoicedPeriod(r[i]) && HasAmplitude(amp[i]); };
  double sum = 0;
  int terms = 0;
  for (int p = a + 5; p <= b - 5; ++p) {
    if (!carriesAmplitude(p)) continue;
    double windowSum = 0;
    int windowCount = 0;
    for (int q = p - 5; q <= p + 4; ++q) {
      if (!carriesAmplitude(q)) continue;
      windowSum += amp[q];
      ++windowCount;
    }
    if (windowCount == 0) continue;
    sum += std::fabs(windowSum / windowCount - amp[p]);
    ++terms;
  }
  if (terms <= 10) return kUndefined;
  return Defined(sum / (terms - 10) / meanAmplitude);
}

}  // namespace

cPitchJitter::cPitchJitter(int count, const PitchPeriod* records, DWORD, DWORD, const short*) {
  Init(count, records);
}

cPitchJitter::cPitchJitter(cPitchDetector* detector, DWORD, DWORD, const short*) {
  ASSERT(detector != nullptr);
  if (detector != nullptr) Init(detector->GetResultCount(), detector->GetResults());
}

cPitchJitter::~cPitchJitter() = default;

void cPitchJitter::Init(int count, const PitchPeriod* records) {
  ASSERT(records != nullptr);
  ASSERT(count > 0);
  if (records == nullptr || count <= 0) return;
  records_ = records;
  count_ = count;
  amplitudes_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) amplitudes_[i] = records[i].amplitude;
  firstStart_ = records[0].start;
  lastEnd_ = records[count - 1].end;
}

int cPitchJitter::TimeToIndex(float t) const {
  if (count_ <= 0) return -1;
  const bool afterFirstStart = t >= firstStart_;
  ASSERT(afterFirstStart);
  if (!afterFirstStart) return 0;
  if (t > lastEnd_) return count_ - 1;
  for (int i = 0; i < count_; ++i) {
    if (records_[i].end >= t) return (t < records_[i].start && i > 0) ? i - 1 : i;
  }
  return count_ - 1;
}

bool cPitchJitter::IsUsableRange(int a, int b) const {
  if (count_ <= 0) return false;
  const bool inside = a >= 0 && b < count_;
  ASSERT(inside);
  return inside && a < b;
}

#define TORVI_JITTER_MEASURE(Name, expression)                                        \
  double cPitchJitter::Get##Name##OfRecords(int a, int b) const {                     \
    if (!IsUsableRange(a, b)) return kUndefined;                                      \
    const PitchPeriod* r = records_;                                                  \
    const float* amp = amplitudes_.data();                                            \
    (void)amp;                                                                        \
    return expression;                                                                \
  }                                                                                   \
  double cPitchJitter::Get##Name(float t1, float t2) const {                          \
    return Get##Name##OfRecords(TimeToIndex(t1), TimeToIndex(t2));                   \
  }

TORVI_JITTER_MEASURE(JitterAbsolute, JitterAbsolute(r, a, b))
TORVI_JITTER_MEASURE(JitterFactor, JitterFactor(r, a, b))
TORVI_JITTER_MEASURE(JitterRatio, JitterRatio(r, a, b))
TORVI_JITTER_MEASURE(RAP, RelativeAveragePerturbation(r, a, b))
TORVI_JITTER_MEASURE(ShimmerAbsolute, ShimmerAbsolute(r, amp, a, b))
TORVI_JITTER_MEASURE(ShimmerFactor, ShimmerFactor(r, amp, a, b))
TORVI_JITTER_MEASURE(APQ, AmplitudePerturbationQuotient(r, amp, a, b))
TORVI_JITTER_MEASURE(MeanF0, MeanF0(r, a, b))
TORVI_JITTER_MEASURE(StdDevF0, StdDevF0(r, a, b))
TORVI_JITTER_MEASURE(MeanPeriod, MeanPeriod(r, a, b))

#undef TORVI_JITTER_MEASURE

int cPitchJitter::IsAllVoiced(int a, int b) const {
  const bool inside = count_ > 0 && a >= 0 && b >= 0 && a < count_ && b < count_;
  ASSERT(inside);
  if (!inside) return 0;
  for (int i = a; i <= b; ++i) {
    if (records_[i].f0 == 0) return 0;
  }
  return 1;
}

namespace {

// Fewer periods than this (with their nine around them in their run) tell their covariances too
// loosely for the boundaries' share.
constexpr int kLeastPeriods = 30;
// How many standard errors of a correlation (1 / sqrt(periods)) the quick changes may correlate
// at two records beyond what errors alone can make, and still be taken to carry errors.
constexpr double kAlternationTolerance = 2.5;
// How far the boundaries' share that the periods show may be off, times 1 / sqrt(periods): a
// hundred periods read it within some 0.4.
constexpr double kShareSpread = 4;
// Records on each side of a period whose mean it is drawn toward, and taken out of it.
constexpr int kLocalRecords = 4;

// The covariances at lags 0, 1 and 2 (c[0 .. 2]) that a sequence whose own covariance at lag k is
// own(k) keeps once each value has the mean of the 2 kLocalRecords + 1 around it taken out.
template <typename Own>
void LocalCovariancesOf(Own own, double c[3]) {
  constexpr int kWidth = 2 * kLocalRecords + 1;
  double h[kWidth];
  for (int m = 0; m < kWidth; ++m) h[m] = (m == kLocalRecords ? 1.0 : 0.0) - 1.0 / kWidth;
  for (int lag = 0; lag < 3; ++lag) {
    c[lag] = 0;
    for (int m = 0; m < kWidth; ++m)
      for (int n = 0; n < kWidth; ++n) c[lag] += h[m] * h[n] * own(lag + m - n);
  }
}

// The same for a sequence whose own covariances are g(0), g(1), g(2) (g(-k) = g(k), none beyond).
void LocalCovariances(const double g[3], double c[3]) {
  LocalCovariancesOf([g](int k) { return std::abs(k) <= 2 ? g[std::abs(k)] : 0.0; }, c);
}

// The y of a x + b y + c z = v over the three lags (the columns a, b, c and v, each at lags 0 .. 2),
// by Cramer's rule; 0 where the three columns do not tell it.
double SecondOfThree(const double a[3], const double b[3], const double c[3], const double v[3]) {
  const auto det = [](const double* p, const double* q, const double* r) {
    return p[0] * (q[1] * r[2] - q[2] * r[1]) - q[0] * (p[1] * r[2] - p[2] * r[1]) + r[0] * (p[1] * q[2] - p[2] * q[1]);
  };
  const double whole = det(a, b, c);
  return whole != 0 ? det(a, v, c) / whole : 0.0;
}

}  // namespace

std::vector<PitchPeriod> WithoutBoundaryNoise(int count, const PitchPeriod* records, double mostShare,
                                              double* share, double* shown, bool* alternates) {
  if (share != nullptr) *share = 0;
  if (shown != nullptr) *shown = 0;
  if (alternates != nullptr) *alternates = false;
  if (records == nullptr || count < 2 || !(mostShare > 0)) return {};
  // Runs of adjacent voiced records (each starting where the one before ends), as [first, last].
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < count; ++i) {
    if (!IsVoicedPeriod(records[i])) continue;
    if (!runs.empty() && runs.back().second == i - 1 && records[i - 1].end == records[i].start)
      runs.back().second = i;
    else
      runs.emplace_back(i, i);
  }
  // The mean period of run [first, last]'s records within kLocalRecords of record i.
  const auto localMean = [&](int first, int last, int i) {
    const int a = std::max(first, i - kLocalRecords), z = std::min(last, i + kLocalRecords);
    double mean = 0;
    for (int k = a; k <= z; ++k) mean += Period(records[k]);
    return mean / (z - a + 1);
  };
  double v[3] = {0, 0, 0};
  int n[3] = {0, 0, 0};
  std::vector<double> q;
  for (const auto& [first, last] : runs) {
    q.clear();
    // Each period less the mean of the 2 kLocalRecords + 1 around it, where they all lie in the
    // run: the slow course of F0 (drift, vibrato, tremor) goes, the quick changes stay.
    for (int i = first + kLocalRecords; i <= last - kLocalRecords; ++i)
      q.push_back(Period(records[i]) - localMean(first, last, i));
    for (int lag = 0; lag < 3; ++lag)
      for (std::size_t j = 0; j + lag < q.size(); ++j) {
        v[lag] += q[j] * q[j + lag];
        ++n[lag];
      }
  }
  if (n[0] < kLeastPeriods || n[2] == 0 || !(v[0] > 0)) return {};
  for (int lag = 0; lag < 3; ++lag) v[lag] /= n[lag];
  // The voice's own changes (independent periods, variance t) and the boundaries' errors (each
  // period lengthened by one and shortened by the next: covariances 2b and -b) through the same
  // taking out of the local mean; t and b solve the covariances at lags 0 and 1.
  const double own[3] = {1, 0, 0}, errors[3] = {2, -1, 0};
  double t[3], b[3];
  LocalCovariances(own, t);
  LocalCovariances(errors, b);
  const double errorVariance = (t[0] * v[1] - t[1] * v[0]) / (t[0] * b[1] - t[1] * b[0]);
  // Periods that alternate (a subharmonic) are the voice's own, and their quick changes correlate
  // at two records as much as at none. Boundaries matched against the same neighbours err
  // together, each error partly opposing the next, but no sequence's neighbours can oppose each
  // other by more than half (correlation -1/2): what errors alone show at one record and at two is
  // then at most the covariances of 3b, -2b and b/2 (lags 0, 1, 2) through the taking out. Quick
  // changes that correlate nearer -1 than independent errors do at one record, or more than the
  // most opposed errors at two, keep their records. What the local mean leaves of a vibrato's curve
  // correlates at two records too, but at one as well: the periods alternate only where neighbours
  // oppose each other (a clean 110 Hz voice with a 5 % vibrato was taken for an alternation).
  const double opposed[3] = {3, -2, 0.5};
  double o[3];
  LocalCovariances(opposed, o);
  const double tolerance = kAlternationTolerance / std::sqrt(static_cast<double>(n[0]));
  if (v[2] / v[0] > o[2] / o[0] + tolerance) {
    if (alternates != nullptr) *alternates = v[1] < 0;
    return {};
  }
  if (v[1] / v[0] < (b[1] / b[0] - 1) / 2) return {};
  // The share that the periods show is held to what the caller allows: a voice whose closures
  // are displaced at random shows the errors' signature without any error. Nor is more taken
  // than the share read with a voice's alternation (covariances 1, -1, 1 at lags 0, 1, 2, and
  // on) as a third part, and its spread, so that quick changes of the voice's own that alternate
  // in part are not taken for errors.
  const double fromErrors = std::clamp(errorVariance * b[0] / v[0], 0.0, 1.0);
  double alternation[3];
  LocalCovariancesOf([](int k) { return k % 2 == 0 ? 1.0 : -1.0; }, alternation);
  const double apart = std::clamp(SecondOfThree(t, b, alternation, v) * b[0] / v[0], 0.0, 1.0);
  const double spread = kShareSpread / std::sqrt(static_cast<double>(n[0]));
  const double read = std::min(fromErrors, apart + spread);
  if (shown != nullptr) *shown = read;
  const double part = std::min(read, mostShare);
  if (!(part > 0)) return {};
  if (share != nullptr) *share = part;
  const double keep = std::sqrt(1 - part);
  std::vector<PitchPeriod> out(records, records + count);
  for (const auto& [first, last] : runs) {
    for (int i = first; i <= last; ++i) {
      const double mean = localMean(first, last, i);
      out[i].f0 = static_cast<float>(1 / (mean + keep * (Period(records[i]) - mean)));
    }
  }
  return out;
}

double BoundaryErrorJitter(int count, const PitchPeriod* records, const BoundaryUncertainty* uncertainty, float t1,
                           float t2) {
  if (records == nullptr || uncertainty == nullptr) return kUndefined;
  double sum = 0, f0 = 0;
  int pairs = 0, voiced = 0;
  for (int i = 0; i < count; ++i) {
    const PitchPeriod& a = records[i];
    if (!IsVoicedPeriod(a) || a.start < t1 || a.start > t2) continue;
    f0 += a.f0;
    ++voiced;
    if (i + 1 >= count || !IsVoicedPeriod(records[i + 1]) || records[i + 1].start != a.end) continue;
    const PitchPeriod& b = records[i + 1];
    // The periods' difference errs by the outer boundaries' errors once and the shared one's
    // twice (ms); as F0 (Hz), by that times f0(a) f0(b) / 1000; its mean size is sqrt(2 / pi)
    // times its deviation.
    const double outer = uncertainty[i].start, shared = uncertainty[i].end, last = uncertainty[i + 1].end;
    const double deviation = std::sqrt(outer * outer + 4 * shared * shared + last * last);
    sum += std::sqrt(2 / std::numbers::pi) * deviation * a.f0 * b.f0 / 1000;
    ++pairs;
  }
  if (pairs == 0 || voiced == 0 || !(f0 > 0)) return kUndefined;
  return Defined(sum / pairs / (f0 / voiced) * 100);
}

VoicePerturbation PerturbationOfVoice(int count, const PitchPeriod* records, const BoundaryUncertainty* uncertainty,
                                      float t1, float t2) {
  VoicePerturbation out;
  out.boundaryJitter = BoundaryErrorJitter(count, records, uncertainty, t1, t2);
  if (out.boundaryJitter == kUndefined || records == nullptr || count <= 0) return out;
  const cPitchJitter marked(count, records, 0, 0, nullptr);
  const double measured = marked.GetJitterFactor(t1, t2);
  if (measured == kUndefined || !(measured > 0)) return out;
  // Jitters add as deviations do (squared): the errors' part of the measured jitter's variance.
  const double allowed = std::min(1.0, out.boundaryJitter * out.boundaryJitter / (measured * measured));
  out.records = WithoutBoundaryNoise(count, records, allowed, &out.share, &out.shown, &out.alternates);
  out.measured = measured;
  // The errors may make as much of the measured variance as the periods show, more than was taken
  // where the estimate falls short, and where the periods show them at all, as much as the
  // estimate can reach. A figure that would then lie more than a cell's precision above the
  // voice's is not printed; one within it is, even where the voice's own perturbation has the
  // errors' signature (displaced closures).
  const double reach = kEstimateReach * out.boundaryJitter, most = kShortfall * reach;
  const double errors = std::max(std::min(out.shown * measured * measured, most * most),
                                 out.shown >= kLeastShownShare ? reach * reach : 0.0);
  const double printed = measured * std::sqrt(1 - out.share);
  const double doubt = printed - std::sqrt(std::max(0.0, measured * measured - errors));
  // A figure above a point is held to more: of the errors the periods show beyond what was taken,
  // as far as the estimate reaches, what is left must move it by no more than kMostLeftOver (in
  // 5 dB of breath noise a figure of 2.5 points that passes the doubt lies 2 points above the
  // voice's).
  const double more = std::max(0.0, std::min(out.shown * measured * measured, reach * reach) -
                                        out.share * measured * measured);
  const double leftOver = printed - std::sqrt(std::max(0.0, printed * printed - more));
  // An alternation's two kinds of cycle may be placed apart, each kind alike, by as much as the
  // estimate reaches: an error that alternates with the voice, which nothing takes out.
  out.readable = out.boundaryJitter <= kMostBoundaryJitter && doubt <= kMostDoubt &&
                 (printed <= kMostDoubt || leftOver <= kMostLeftOver) && !(out.alternates && reach > kMostDoubt);
  return out;
}
