#include "DspCycleRefine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TORVI_SCORE_SHIFTS_WIDE 1
// Built for processors with wider vectors too, chosen as the program starts: none rounds a product and a sum as one.
#define TORVI_WIDER_TOO __attribute__((target_clones("avx2", "default"), optimize("fp-contract=off")))
#else
#define TORVI_WIDER_TOO
#endif

#include "DspLpc.h"
#include "DspScratchBuffer.h"
#include "DspSymmetricSolve.h"

namespace {

using dsp_between::Cubic;
using dsp_between::CubicBetween;

// Adds (kAdd) or writes x interpolated at start + t to out[t - from] for every t of [from, to). Where all four
// samples each point needs lie inside x, the ends need no holding and the whole part of a positive time is its
// truncation: the same sums as CubicBetween, without its checks per point.
template <bool kAdd, typename T>
TORVI_WIDER_TOO void PutBetween(const T* x, int n, double start, int from, int to, double* out) {
  auto put = [](double& at, double v) {
    if constexpr (kAdd) {
      at += v;
    } else {
      at = v;
    }
  };
  if (from >= to) return;
  if (start + from >= 1.0 && start + (to - 1) < n - 2.0) {
    // Where the last time start + t is exact, so is every earlier one (none has a coarser step),
    // and all share the first one's fraction: the loop then needs neither a conversion nor a
    // subtraction per point, and the compiler runs it several points at a time.
    const double first = start + from;
    if ((start + (to - 1)) - (to - 1) == start) {
      const int i = static_cast<int>(first);
      const double f = first - static_cast<double>(i);
      const T* const p = x + i - 1;
      for (int u = 0; u < to - from; ++u) {
        const double p0 = p[u], p1 = p[u + 1], p2 = p[u + 2], p3 = p[u + 3];
        put(out[u], Cubic(p0, p1, p2, p3, f));
      }
      return;
    }
    for (int t = from; t < to; ++t) {
      const double u = start + t;
      const int i = static_cast<int>(u);
      const double f = u - static_cast<double>(i);
      const double p0 = x[i - 1], p1 = x[i], p2 = x[i + 1], p3 = x[i + 2];
      put(out[t - from], Cubic(p0, p1, p2, p3, f));
    }
    return;
  }
  for (int t = from; t < to; ++t) put(out[t - from], CubicBetween(x, n, start + t));
}

}  // namespace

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

int ExcitationOffset(const short* x, int n, const std::vector<double>& b, int lo, int hi, int h) {
  double strongest = 0;
  const int offset = StrongestAt(-h, h, [&](int t) {
    double sum = 0;
    for (int q = lo; q <= hi; ++q)
      sum += SampleBetween(x, n, b[static_cast<std::size_t>(q)] + t + 0.5) -
             SampleBetween(x, n, b[static_cast<std::size_t>(q)] + t - 0.5);
    return sum;
  }, &strongest);
  return strongest > 0 ? offset : 0;
}

namespace {

// Neighbours on each side whose average waveform a boundary is matched against.
constexpr int kAlignNeighbours = 4;
// The same for the whole-period matching, which places each boundary first and from the farthest: a pattern of
// eight neighbours still carries a third of the noise of one cycle, which the boundary matched against it takes
// some of. On sustained vowels made with a glottal pulse whose phases follow the period, twenty-four leave the
// boundaries of voices in heavy noise and of high voices truer (their jitter, and the noise measure that compares
// each cycle with 51 others); on a strictly periodic wave in white noise they neither help nor harm.
constexpr int kWholePeriodNeighbours = 12;
// The boundaries on each side over which a run's shift against its average waveform is averaged; the boundaries at
// each end of a run that are not measured (they border the unvoiced); and how much a run's periods may change
// (their mean distance from their mean, as a part of it) for it to have one waveform.
constexpr int kHeldCycles = 12;
constexpr int kUnheldEnds = 2;
constexpr double kSteadyPeriod = 0.05;

// A boundary never overtakes its neighbours. Where two of a pass's boundaries next would cross (a cycle marked twice
// as the phonation fades leaves two boundaries a few samples apart, which a pass may place the other way round), both
// keep their places from before the pass, and so on outward until all are in order again; the rest of the run keeps
// the pass. Dropping the whole pass for them left every other boundary of the run where it was, pulled toward its
// neighbours. A pair already back at its places is left as it is, so the loop ends even if before were out of order.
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

// The local period (samples) around boundary k of b: over the radius boundaries on each side.
double PeriodAround(const std::vector<double>& b, int k, int radius = 1) {
  const int m = static_cast<int>(b.size()) - 1;
  const int lo = std::max(0, k - radius), hi = std::min(m, k + radius);
  return (b[static_cast<std::size_t>(hi)] - b[static_cast<std::size_t>(lo)]) / (hi - lo);
}

// The working memory of a pass of boundary matching. Every boundary's waveform is part of the
// patterns of the boundaries around it: it is interpolated once per pass and kept, with the
// boundary position it was taken at, for all of them. A pass asks for its boundaries in order from
// k = 0, which clears what was kept, so only the windows within the most neighbours of the one
// being matched are read again: the memory of a run is that of a few cycles, however long the run.
struct MatchScratch {
  static constexpr int kKept = 2 * std::max(kAlignNeighbours, kWholePeriodNeighbours) + 1;
  struct Window {
    int q = -1;  // the boundary it belongs to
    double at = 0;
    int from = 0, to = 0;  // the interpolated times around `at`: [from, to)
    torvi::dsp::ScratchBuffer<double> values;
  };
  Window windows[kKept];
  torvi::dsp::ScratchBuffer<double> sums;  // the pattern, then the score of each shift
  std::vector<double> line;  // the samples the shifts of one boundary look at
  const void* samples = nullptr;
  const double* boundaries = nullptr;
  std::size_t count = 0;  // of the boundaries

  template <typename T>
  void Start(const T* x, const std::vector<double>& b) {
    samples = x;
    boundaries = b.data();
    count = b.size();
    for (Window& w : windows) w.q = -1;
  }

  // x interpolated at b[q] + t for t in [from, to), as SampleBetween gives it.
  template <typename T>
  const double* Around(const T* x, int n, const std::vector<double>& b, int q, int from, int to) {
    Window& w = windows[q % kKept];
    if (w.q != q) {
      w.q = q;
      w.from = w.to = 0;
    }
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
      // Only [from, to) of the window is ever read, and all of it is written here.
      PutBetween<false>(x, n, at, lo, hi, w.values.Grow(static_cast<std::size_t>(hi - lo)));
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
  __m128d p[kPairs], e[kPairs];
  for (int i = 0; i < kPairs; ++i) p[i] = e[i] = _mm_setzero_pd();
  for (int t = 0; t < length; ++t) {
    const __m128d w = _mm_set1_pd(pattern[t]);
    for (int i = 0; i < kPairs; ++i) {
      const __m128d v = _mm_loadu_pd(line + t + 2 * i);
      p[i] = _mm_add_pd(p[i], _mm_mul_pd(v, w));
      e[i] = _mm_add_pd(e[i], _mm_mul_pd(v, v));
    }
  }
  for (int i = 0; i < kPairs; ++i) {
    _mm_storeu_pd(products + 2 * i, p[i]);
    _mm_storeu_pd(energies + 2 * i, e[i]);
  }
}
#endif

#if defined(TORVI_SCORE_SHIFTS_WIDE)
// ScoreShifts four shifts to a register, for the 4 * kQuads shifts that start at line[0],
// line[1], ...: on a processor with AVX. Every lane multiplies, then adds, in the order of t, as
// the two-lane kernel does (AVX has no fused multiply-add), so each sum is the same to the bit.
template <int kQuads>
__attribute__((target("avx"))) void ScoreShiftsWide(const double* line, const double* pattern, int length,
                                                    double* products, double* energies) {
  static_assert(kQuads >= 2 && kQuads <= 4);
  __m256d p[kQuads], e[kQuads];
  for (int i = 0; i < kQuads; ++i) p[i] = e[i] = _mm256_setzero_pd();
  for (int t = 0; t < length; ++t) {
    const __m256d w = _mm256_set1_pd(pattern[t]);
    for (int i = 0; i < kQuads; ++i) {
      const __m256d v = _mm256_loadu_pd(line + t + 4 * i);
      p[i] = _mm256_add_pd(p[i], _mm256_mul_pd(v, w));
      e[i] = _mm256_add_pd(e[i], _mm256_mul_pd(v, v));
    }
  }
  for (int i = 0; i < kQuads; ++i) {
    _mm256_storeu_pd(products + 4 * i, p[i]);
    _mm256_storeu_pd(energies + 4 * i, e[i]);
  }
}

bool ScoreShiftsWideAvailable() {
  static const bool available = __builtin_cpu_supports("avx");
  return available;
}
#endif

// The normalised products (product / sqrt(energy of the line's stretch)) of pattern[0 .. length) with line[s .. s +
// length), for s in [0, shifts), into score: line holds length + shifts - 1 values, and one more when shifts is odd.
// Several shifts at a time, each with sums of its own taken in the same order as alone: their chains of additions run
// side by side. Two shifts to a register, up to eight at a time; four to a register where the processor has AVX.
void ScoreShiftsOfLine(const double* line, const double* pattern, int length, int shifts, double* score) {
  auto scored = [](double product, double energy) { return energy > 0 ? product / std::sqrt(energy) : 0; };
#if !defined(__SSE2__)
  for (int s = 0; s < shifts; ++s) {
    double product = 0, energy = 0;
    for (int t = 0; t < length; ++t) {
      product += line[s + t] * pattern[t];
      energy += line[s + t] * line[s + t];
    }
    score[s] = scored(product, energy);
  }
#else
  using Kernel = void (*)(const double*, const double*, int, double*, double*);
  const int even = shifts + (shifts & 1);
  double products[16], energies[16];
  for (int s = 0; s < even;) {
    int scoredNow = 0;
#if defined(TORVI_SCORE_SHIFTS_WIDE)
    // Four shifts to a register while eight or more are left; the pair left over, if any, as below.
    if (even - s >= 8 && ScoreShiftsWideAvailable()) {
      const Kernel wide[] = {ScoreShiftsWide<2>, ScoreShiftsWide<3>, ScoreShiftsWide<4>};
      const int quads = std::min(4, (even - s) / 4);
      wide[quads - 2](line + s, pattern, length, products, energies);
      scoredNow = 4 * quads;
    }
#endif
    if (scoredNow == 0) {
      const Kernel narrow[] = {ScoreShifts<1>, ScoreShifts<2>, ScoreShifts<3>, ScoreShifts<4>};
      const int pairs = std::min(4, (even - s) / 2);
      narrow[pairs - 1](line + s, pattern, length, products, energies);
      scoredNow = 2 * pairs;
    }
    for (int l = 0; l < scoredNow && s + l < shifts; ++l) score[s + l] = scored(products[l], energies[l]);
    s += scoredNow;
  }
#endif
}

// The shift of the best score of score[0 .. shifts).
int BestShift(const double* score, int shifts) {
  int best = 0;
  for (int i = 1; i < shifts; ++i)
    if (score[i] > score[best]) best = i;
  return best;
}

// How far between shifts the best score best of score[0 .. shifts) peaks: the vertex of the parabola through it and
// its two neighbours, within half a shift; 0 on the edge of the shifts or where the scores do not bend down there.
double BetweenShifts(const double* score, int best, int shifts) {
  if (best <= 0 || best >= shifts - 1) return 0;
  const double curvature = score[best - 1] - 2 * score[best] + score[best + 1];
  return curvature < 0 ? std::clamp(0.5 * (score[best - 1] - score[best + 1]) / curvature, -0.5, 0.5) : 0.0;
}

// The best position of boundary k of b (samples): the shift within [-reach, reach] samples of its
// whole-sample position at which the waveform over [from, to) samples around it correlates best
// (normalised) with the average waveform around the `neighbours` boundaries on each side, refined
// between samples by the parabola through the best correlation and its two neighbours.
template <typename T>
double AlignedBoundary(const T* x, int n, const std::vector<double>& b, int k, int reach, int from, int to,
                       MatchScratch& pattern, double* match = nullptr, double* spread = nullptr,
                       int neighbours = kAlignNeighbours) {
  const int m = static_cast<int>(b.size()) - 1;
  if (k == 0 || pattern.samples != x || pattern.boundaries != b.data() || pattern.count != b.size())
    pattern.Start(x, b);
  const double here = b[static_cast<std::size_t>(k)];
  const int centre = static_cast<int>(std::lround(here));
  if (to - from < 4 || centre - reach + from - 2 < 0 || centre + reach + to + 2 >= n) return here;
  const int length = to - from, shifts = 2 * reach + 1;
  // Every pattern value and every score is written before it is read.
  double* const sum = pattern.sums.Grow(static_cast<std::size_t>(length + shifts));
  double* const score = sum + length;
  // The pattern: at each time, the neighbours' waveforms added in their order.
  const double* parts[2 * std::max(kAlignNeighbours, kWholePeriodNeighbours)];
  neighbours = std::clamp(neighbours, 1, std::max(kAlignNeighbours, kWholePeriodNeighbours));
  int count = 0;
  for (int q = std::max(0, k - neighbours); q <= std::min(m, k + neighbours); ++q)
    if (q != k) parts[count++] = pattern.Around(x, n, b, q, from, to);
  int t = 0;
#if defined(__SSE2__)
  // kChains registers of two times at once: each sum is a chain of additions that waits on the one before, so chains
  // side by side keep the adder busy. Every sum still adds its parts in their order.
  auto sums = [&]<int kChains>() {
    for (; t + 2 * kChains <= length; t += 2 * kChains) {
      __m128d a[kChains] = {};
      for (int i = 0; i < count; ++i)
        for (int l = 0; l < kChains; ++l) a[l] = _mm_add_pd(a[l], _mm_loadu_pd(parts[i] + t + 2 * l));
      for (int l = 0; l < kChains; ++l) _mm_storeu_pd(sum + t + 2 * l, a[l]);
    }
  };
  sums.template operator()<8>();
  sums.template operator()<4>();
  sums.template operator()<1>();
#endif
  for (; t < length; ++t) {
    double total = 0;
    for (int i = 0; i < count; ++i) total += parts[i][t];
    sum[t] = total;
  }
  double patternEnergy = 0;  // read only for the match or the spread
  if (match != nullptr || spread != nullptr) for (t = 0; t < length; ++t) patternEnergy += sum[t] * sum[t];
  if (match != nullptr) *match = 0;
  // The samples the shifts look at, as doubles once. An odd count takes one more shift (one sample
  // further, inside the margin checked above), whose score is not used.
  const T* const window = x + (centre - reach + from);
  pattern.line.assign(window, window + (length + shifts + (shifts & 1) - 1));
  ScoreShiftsOfLine(pattern.line.data(), sum, length, shifts, score);
  const int best = BestShift(score, shifts);
  if (match != nullptr && patternEnergy > 0) *match = score[best] / std::sqrt(patternEnergy);
  if (spread != nullptr) *spread = reach;
  // On the edge of the reach the boundary moves that far only: the next pass goes on from there.
  if (best <= 0 || best >= 2 * reach) return centre + (best - reach);
  const double left = score[best - 1], middle = score[best], right = score[best + 1];
  const double curvature = left - 2 * middle + right, between = BetweenShifts(score, best, shifts);
  // The match falls off around its peak as the waveform changes within a sample; what the match
  // misses of 1 at the parabola's top (noise, a cycle unlike its neighbours; not the fall to the
  // best whole shift, up to half a sample off) moves the peak by about the shift that loses as much.
  if (spread != nullptr && curvature < 0 && patternEnergy > 0) {
    const double norm = std::sqrt(patternEnergy), peak = middle + (right - left) * between / 4;
    *spread = std::min<double>(reach, std::sqrt(std::max(0.0, 1 - peak / norm) / (-curvature / norm)));
  }
  return centre + (best - reach) + between;
}

// Where, as a fraction of the period after boundary k of b, the glottal closure lies: the
// steepest slope of the waveform averaged over the boundaries around k, in [-1/2, 1/2).
double ExcitationPhase(const short* x, int n, const std::vector<double>& b, int k) {
  const int m = static_cast<int>(b.size()) - 1;
  const double period = PeriodAround(b, k);
  return ExcitationOffset(x, n, b, std::max(0, k - kAlignNeighbours), std::min(m, k + kAlignNeighbours),
                          static_cast<int>(period / 2)) /
         period;
}

// The order of the all-pole models of speech sampled at fs: a pole pair per kilohertz of band, and two.
int ModelOrder(int fs) { return std::min(cLPC::kMaxOrder, fs / 1000 + 2); }

// Sample t of a Hamming window of n samples.
double Hamming(int t, int n) { return 0.54 - 0.46 * std::cos(2 * std::numbers::pi * t / (n - 1)); }

template <typename T>
T Emphasised(const short* x, int n, int k) {
  return k >= 1 && k < n ? x[k] - static_cast<T>(kResidualPreEmphasis) * x[k - 1] : T(0);
}

// The pre-emphasised samples [first, to) of x as doubles (Emphasised), worked out once into
// scratch: a model's sums read each of them many times over.
class EmphasisedStretch {
 public:
  EmphasisedStretch(const short* x, int n, int first, int to, ResidualScratch& scratch) : first_(first) {
    values_ = scratch.emphasisedDoubles.Grow(static_cast<std::size_t>(std::max(0, to - first)));
    for (int k = first; k < to; ++k) values_[k - first] = Emphasised<double>(x, n, k);
  }
  const double& operator()(int k) const { return values_[k - first_]; }

 private:
  int first_;
  double* values_;
};

// The residual e passed through the all-pole model a (a[0] = 1) again with every pole's bandwidth
// widened by widenHz: the formants come back much damped. A model fitted by the covariance method
// is not sure to be stable: a synthesis that grows without bound is refused (false, e unchanged).
bool WidenFormants(const std::vector<double>& a, int fs, double widenHz, std::vector<float>& e,
                   ResidualScratch& scratch) {
  const std::size_t terms = a.size();
  const double g = std::exp(-std::numbers::pi * widenHz / fs);
  std::vector<double> damped(terms);
  double power = 1;
  for (std::size_t i = 0; i < terms; ++i, power *= g) damped[i] = a[i] * power;
  // Each output is written before the later ones read it.
  std::vector<float>& out = scratch.filtered;
  out.resize(e.size());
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

// Above some 4 kHz a residual holds mostly noise (and the recording's quantisation): a centred moving average over 0.2
// ms keeps the excitation's timing and drops it. In place: sample k is read before the average overwrites it (span / 2
// samples later), and the last span samples read are kept aside (recent, a ring) for when the sum lets them go.
void SmoothResidual(int fs, std::vector<float>& e, ResidualScratch& scratch) {
  const int span = static_cast<int>(0.2 * fs / 1000.0 + 0.5);
  if (span <= 1) return;
  float* const recent = scratch.recent.Grow(static_cast<std::size_t>(span));
  double sum = 0;
  for (int k = 0; k < static_cast<int>(e.size()); ++k) {
    const float value = e[static_cast<std::size_t>(k)];
    sum += value;
    if (k >= span) sum -= recent[k % span];
    recent[k % span] = value;
    if (k - span / 2 >= 0) e[static_cast<std::size_t>(k - span / 2)] = static_cast<float>(sum / std::min(k + 1, span));
  }
}

}  // namespace

// The residual keeps the excitation of each cycle and drops the formants' ringing, which carries one cycle into the
// next; a model that changed along the stretch would move the residual's shape, and the boundaries with it, from frame
// to frame. Widened formants ring little into the next cycle, while noise the inverse filter raised far above the voice
// (where the voice has little energy) is brought down with them.
bool PredictionResidual(const short* x, int n, int fs, int from, int to, std::vector<float>& e, double widenHz,
                        std::vector<double>* model, int mostFrames, bool smooth, ResidualScratch* scratch,
                        int mostOrder) {
  ResidualScratch own;
  ResidualScratch& work = scratch != nullptr ? *scratch : own;
  const int order = mostOrder > 0 ? std::min(mostOrder, ModelOrder(fs)) : ModelOrder(fs);
  const int hop = std::max(1, fs / 100), length = 4 * hop;
  if (from < 1 || to > n || to - from < length) return false;
  cLPC lpc(length, order);
  if (lpc.IsNotValid()) return false;
  auto emphasised = [&](int k) { return Emphasised<float>(x, n, k); };
  const std::size_t terms = static_cast<std::size_t>(order) + 1;
  std::vector<float> frame(static_cast<std::size_t>(length)), r(terms), error(terms), a(terms);
  std::vector<double> sum(terms, 0.0);
  std::vector<double> hamming(static_cast<std::size_t>(length));
  for (int j = 0; j < length; ++j) hamming[static_cast<std::size_t>(j)] = Hamming(j, length);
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
  float* const y = work.emphasised.Grow(static_cast<std::size_t>(to - from + order));
  for (int k = from - order; k < to; ++k) y[k - from + order] = emphasised(k);
  // Every output is written below.
  e.resize(static_cast<std::size_t>(to - from));
  // Thirty-two outputs at a time, each summed in the same order as alone.
  constexpr std::size_t kSide = 32;
  std::size_t k = 0;
  for (; k + kSide <= e.size(); k += kSide) {
    const float* past = y + k + static_cast<std::size_t>(order);
    float v[kSide];
    for (std::size_t l = 0; l < kSide; ++l) v[l] = past[l];
    for (int i = 1; i <= order; ++i) {
      const float c = a[static_cast<std::size_t>(i)];
      for (std::size_t l = 0; l < kSide; ++l) v[l] += c * past[static_cast<std::ptrdiff_t>(l) - i];
    }
    for (std::size_t l = 0; l < kSide; ++l) e[k + l] = v[l];
  }
  for (; k < e.size(); ++k) {
    const float* past = y + k + static_cast<std::size_t>(order);
    float v = past[0];
    for (int i = 1; i <= order; ++i) v += a[static_cast<std::size_t>(i)] * past[-i];
    e[k] = v;
  }
  if (widenHz > 0 && !WidenFormants(std::vector<double>(a.begin(), a.end()), fs, widenHz, e, work)) return false;
  if (smooth) SmoothResidual(fs, e, work);
  if (model != nullptr) model->assign(a.begin(), a.end());
  return true;
}

namespace {

// Where the closed phase of a cycle is taken to begin and end, after the closure: later than the
// excitation's own spread, and earlier than the opening of any usual voice (open quotients of 0.5
// to 0.7 leave a third of the period or more).
constexpr double kClosedFromMs = 0.3, kClosedToPeriod = 0.35;

// The closed stretch (ms) of a cycle of the given period (ms).
double ClosedStretchMs(double periodMs) { return kClosedToPeriod * periodMs - kClosedFromMs; }

// An all-pole model a (a[0] = 1) of x's pre-emphasised stretch [from, to) fitted only where the glottis is closed, from
// kClosedFromMs after each closure to kClosedToPeriod of the period after it, the samples of all the run's closed
// stretches (b: its boundaries, in samples) pooled by the covariance method (each sample predicted from its own past,
// wherever that lies). While the glottis is open the tract is coupled to the trachea and its formants are damped and
// moved; a model of whole frames takes them too wide, and its residual keeps some of the first formant's ringing, which
// pulls the boundaries as it pulls the waveform's. Closed, the tract rings freely, and a model of those stretches takes
// the ringing away. The closure is where the cycles of the plain residual (plain[0] belongs to sample from), averaged
// on b, have their strongest excitation; closurePhase receives it as a fraction of the period after the boundaries.
bool FitClosedPhaseModel(const short* x, int n, int fs, int from, int to, const std::vector<double>& b,
                         const std::vector<float>& plain, std::vector<double>& a, double& closurePhase,
                         ResidualScratch& scratch) {
  const int order = ModelOrder(fs);
  const int m = static_cast<int>(b.size()) - 1;
  if (m < 2 || from < 1 || to > n || plain.size() != static_cast<std::size_t>(to - from)) return false;
  const double meanPeriod = (b.back() - b.front()) / m;
  const int h = static_cast<int>(meanPeriod / 2);
  double strongest = 0;
  std::vector<double> sums(static_cast<std::size_t>(2 * h), 0.0);  // every offset's sum at once, adding b in order
  for (int k = 0; k <= m; ++k)
    dsp_between::ForEachBetween<1>(plain.data(), to - from, b[static_cast<std::size_t>(k)] - from, -h, 2 * h,
                                   [&sums](std::int64_t u, double v) { sums[static_cast<std::size_t>(u)] += v; });
  const int closureAt = StrongestAt(-h, h, [&](int t) { return sums[static_cast<std::size_t>(t + h)]; }, &strongest);
  closurePhase = strongest > 0 ? closureAt / meanPeriod : 0;
  // The sums below read the stretch [from, to) only: each closed stretch lies an order's samples or more after from,
  // and ends before to. It is worked out from an order's samples before from, as the residual through the model
  // (ClosedPhaseResidual) reads it: one allocation serves both.
  const EmphasisedStretch emphasised(x, n, from - order, to, scratch);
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
    // Summed as local[order - j], forward along the stretch: several sums at a time, each in the order of t.
    std::fill(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(terms), 0.0);
    for (int t = t0; t < t1; ++t) {
      const double now = emphasised(t), *const past = &emphasised(t - order);
      for (std::size_t j = 0; j < terms; ++j) local[j] += now * past[j];
    }
    std::reverse(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(terms));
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
  std::vector<double> normal(p * p), z(p);
  double trace = 0;
  for (std::size_t i = 1; i <= p; ++i) trace += phi[i * terms + i];
  const double loading = 1e-6 * trace / static_cast<double>(p);
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j <= i; ++j) normal[i * p + j] = phi[(j + 1) * terms + (i + 1)] + (i == j ? loading : 0.0);
    z[i] = -phi[i + 1];
  }
  a.assign(terms, 0.0);
  if (!torvi::dsp::SolveSymmetric(normal, z, p)) return false;
  std::copy(z.begin(), z.end(), a.begin() + 1);
  a[0] = 1;
  return true;
}

// The prediction residual of x over [from, to) into e through the closed-phase model a, neither
// widened nor smoothed (FinishedResidual does both, as PredictionResidual would).
bool ClosedPhaseInverse(const short* x, int n, int from, int to, const std::vector<double>& a, std::vector<float>& e,
                        ResidualScratch& scratch) {
  const std::size_t terms = a.size();
  if (terms < 2 || from < 1 || to > n || to <= from) return false;
  constexpr int kSide = 16;  // outputs side by side (in registers), each adding its terms in order
  const int side = static_cast<int>(terms);
  const EmphasisedStretch emphasised(x, n, from - side + 1, to + kSide, scratch);
  // Every output is written below (the last outputs' neighbours past to are worked out and dropped).
  e.resize(static_cast<std::size_t>(to - from));
  for (int k = from; k < to; k += kSide) {
    double v[kSide] = {};
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < kSide; ++j) v[j] += a[i] * emphasised(k + j - i);
    std::copy(v, v + std::min(kSide, to - k), e.begin() + (k - from));
  }
  return true;
}

// The inverse filter's output raw (through the model a) into e, widened by widenHz and smoothed as
// PredictionResidual finishes its own: the residuals of one model share the filtering.
bool FinishedResidual(const std::vector<float>& raw, const std::vector<double>& a, int fs, double widenHz,
                      std::vector<float>& e, ResidualScratch& scratch) {
  e.assign(raw.begin(), raw.end());
  if (widenHz > 0 && !WidenFormants(a, fs, widenHz, e, scratch)) return false;
  SmoothResidual(fs, e, scratch);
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
      PutBetween<true>(y, len, at, from, to, (q == k ? own : around).data());
    }
    double product = 0, energy = 0;
    for (std::size_t t = 0; t < own.size(); ++t) {
      product += own[t] * around[t];
      energy += around[t] * around[t];
    }
    const double gain = energy > 0 ? product / energy : 0;
    for (int t = 0; t < span; ++t) {
      const double taper = Hamming(t, span);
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
      re += a[i] * std::cos(2 * std::numbers::pi * f * static_cast<double>(i));
      im -= a[i] * std::sin(2 * std::numbers::pi * f * static_cast<double>(i));
    }
    return gain / std::max(1e-30, re * re + im * im);
  }
};

// The prediction residual over [from, to) in e (PredictionResidual's, not smoothed), each band weighted by how much
// of it is voice (b: the run's boundaries in samples, closure: where the closure lies, a fraction of the period after
// them). The inverse filter whitens the voice and so lifts the noise where the voice is weak (the high band of a dark
// vowel) far above it. A boundary matched on such a residual is timed mostly by noise there; the fixed smoothing the
// other residuals get only guesses where that is. Here the residual's noise and total spectra are read over the run's
// cycles (CycleSpectra) and the residual passes through a zero-phase filter of 1 ms whose gain at each frequency is
// (1 - noise / total)^2: bands the voice holds keep their weight, bands below a signal-to-noise ratio of about 1 drop
// out, and the excitation's timing stays where it is. The gain is not raised above 1 where the voice stands far above
// the noise (the matched filter's 1 / noise weighting would): there a cycle's low band, which also holds the glottal
// pulse's change of shape with the periods around it, would time the boundary. False where the run gives no spectra.
bool VoiceWeightedResidual(int fs, int from, const std::vector<double>& b, double closure, std::vector<float>& e,
                           ResidualScratch& scratch) {
  constexpr int kSpectrumOrder = 12;
  constexpr double kFilterMs = 1.0;
  constexpr int kBins = 256;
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
      v += (j == 0 || j == kBins ? 0.5 : 1.0) * weight[static_cast<std::size_t>(j)] * std::cos(std::numbers::pi * j * t / kBins);
    const double taper = 0.5 + 0.5 * std::cos(std::numbers::pi * t / (half + 1));
    taps[static_cast<std::size_t>(t + half)] = v * taper / kBins;
  }
  // Every output is written below.
  std::vector<float>& out = scratch.filtered;
  out.resize(e.size());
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

// A closure's span on a ringing-free residual (parts of a period); how far an alternation clears its noise (in
// errors); how far from the run's usual period a period is no longer a voice's change of period but a marking that
// spans more cycles, or fewer, than one (a part of the period); below what part of the plain residual's alternation a
// result's is taken for one the waveform's pull has drawn in (RefineOnResidual).
constexpr double kBeforeClosure = 0.15, kAfterClosure = 0.3, kAlternationErrors = 2.5, kFarFromMedian = 0.25, kDrawnIn = 0.5;

// The waveform's boundaries b corrected by the linear function of the two periods around each one (less their local
// mean) that best predicts, over the run, how far the residual's boundaries r lie from them. The waveform's
// boundaries lean toward where their neighbours put them (the ringing of the cycle before lies later or earlier in
// the window as that period was longer or shorter), by an amount the periods around each boundary tell; the
// residual's are not pulled so, and their noise, independent of those periods, averages out over the run's cycles.
// withOuter adds the next period out on each side to the function: where the residual is free of the ringing (the
// closed-phase model's), it shows that the pull also follows the period before last, whose ringing the pattern still
// holds, and the smoothing left by the two inner periods alone is undone better. A residual that keeps some ringing
// or much noise (the frame model's at high voices) gives the wider function more to follow of its own errors.

// Boundaries among whose periods one lies far from the median of its neighbours' (a cycle marked
// twice or skipped, as at the ends of a phonation) take no part: a period off by half its length
// weighs in a least-squares fit as hundreds of ordinary ones, and set the run's correction alone.
std::vector<double> CorrectedByResidual(const std::vector<double>& b, const std::vector<double>& r, bool withOuter) {
  constexpr int kMostTerms = 5;
  const int m = static_cast<int>(b.size()) - 1, outer = withOuter ? 1 : 0, terms = 3 + 2 * outer;
  std::vector<double> corrected = b;
  if (m < 10 + 2 * outer) return corrected;
  auto periodAt = [&](int q) { return b[static_cast<std::size_t>(q + 1)] - b[static_cast<std::size_t>(q)]; };
  // u[0] = 1; u[1], u[2]: the periods before and after boundary k; u[3], u[4]: the outer ones.
  auto regressors = [&](int k, double u[kMostTerms]) {
    const double mean = PeriodAround(b, k, kAlignNeighbours);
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
  // The same correction as alpha times the mean of the two periods (less the local mean) plus gamma times half their
  // difference (gamma > 0 draws the boundary toward its neighbours' midpoint). A boundary's own error changes its two
  // periods oppositely, as a change of period does, so gamma cannot tell the ringing's pull from the noise the
  // residual shares with the waveform; alpha, on the mean, is free of it. A scatter of variance v adds v / 2 to the
  // mean's variance, 3 v / 2 to the half difference's and v / 4 to its covariance two boundaries on; periods changing
  // on their own add the same to the first two, nothing to the third; alternating periods add all of theirs to the
  // half difference's variance and that covariance. A gamma < 0 (amplifying the scatter) is taken only in the share
  // of that variance that is the periods'; a gamma > 0 smooths the periods' own changes as much as the error (a 500
  // Hz voice alternating by 3 % read 1.8 % for 6 in noise), so it is taken whole where the scatter makes two-thirds
  // or more of it, else as its share stands to two-thirds. The outer periods' terms are kept whole.
  const double alpha = c1 + c2;
  double gamma = c2 - c1;
  if (gamma != 0) {
    double sumS = 0, sumA = 0, sumS2 = 0, sumA2 = 0, sumLag2 = 0;
    int rows = 0, pairs = 0;
    std::vector<double> half(static_cast<std::size_t>(m + 1), 0.0);
    for (int k = 1; k < m; ++k) {
      if (!regular[static_cast<std::size_t>(k)]) continue;
      double u[kMostTerms];
      regressors(k, u);
      const double sk = 0.5 * (u[1] + u[2]), ak = half[static_cast<std::size_t>(k)] = 0.5 * (u[2] - u[1]);
      sumS += sk;
      sumA += ak;
      sumS2 += sk * sk;
      sumA2 += ak * ak;
      ++rows;
      if (k < 3 || !regular[static_cast<std::size_t>(k - 2)]) continue;
      sumLag2 += ak * half[static_cast<std::size_t>(k - 2)];
      ++pairs;
    }
    const double count = std::max(1, rows), meanA = sumA / count;
    const double varS = sumS2 / count - (sumS / count) * (sumS / count), varA = sumA2 / count - meanA * meanA;
    // The covariance two boundaries on counts as read only where it stands clear of what the half
    // differences hold without an alternation, by kAlternationErrors of its standard errors.
    const double lag2 = pairs > 0 ? sumLag2 / pairs - meanA * meanA : 0.0, without = (varA - varS) / 4;
    const double shown = lag2 > without + kAlternationErrors * varA / std::sqrt(std::max(1, pairs)) ? lag2 : without;
    const double reliability = varA > 0 ? std::clamp((2 * (varS + shown) - varA) / varA, 0.0, 1.0) : 0.0;
    gamma *= gamma < 0 ? reliability : std::min(1.0, 1.5 * (1.0 - reliability));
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

// The alternation of boundaries b: the mean half difference of successive periods, long-short positive, where it stands
// clear of its standard error by kAlternationErrors; 0 where it does not (a voice that does not alternate, or too few
// periods to tell). A boundary's error enters three successive half differences with one sign once the signs alternate,
// so the error of their mean is read from their covariances at lags 0 to 2, not from their scatter alone. *mean gets
// the mean half difference whether it stands clear or not.
double SteadyAlternation(const std::vector<double>& b, double* mean = nullptr) {
  const int m = static_cast<int>(b.size()) - 1, halves = m - 1;
  if (halves < 1) return 0;
  std::vector<double> h(static_cast<std::size_t>(halves));
  double sum = 0, c[3] = {};
  for (std::size_t q = 1; q < b.size() - 1; ++q) sum += h[q - 1] = (q % 2 ? 0.5 : -0.5) * (b[q + 1] - 2 * b[q] + b[q - 1]);
  const double alternation = sum / halves;
  if (mean != nullptr) *mean = alternation;
  for (std::size_t k = 0; k < h.size(); ++k)
    for (std::size_t lag = 0; lag < 3 && lag <= k; ++lag) c[lag] += (h[k] - alternation) * (h[k - lag] - alternation);
  const double spread = std::max(c[0], c[0] + 2 * (c[1] + c[2])) / halves;
  return alternation * alternation * halves > kAlternationErrors * kAlternationErrors * spread ? alternation : 0.0;
}

// The boundaries b of a voice alternating long and short periods brought to one closure for both kinds of cycle,
// which matching against the other kind (another open phase and ringing) does not: the raw residual e (from sample
// `from` on) averaged over one kind's closures (a part `closure` of the period after b) is matched against the
// other's; each kind moves by half the offset where that takes from the run's alternation (mean half difference of
// successive periods, clear of its noise), which the residual's matching overstates at high voices, never all of it.
// Only a residual whose cycles match well enough to move a boundary at all (kNone) tells the offset; below that its
// two averages differ in shape by more than they are apart (a 240 Hz /o/ alternating by 1 % at 20 dB printed a
// jitter of 1.2 % for 2).
void AlignTheKinds(const std::vector<float>& e, int from, double closure, std::vector<double>& b) {
  const int m = static_cast<int>(b.size()) - 1;
  auto at = [&](int q) { return b[static_cast<std::size_t>(q)]; };
  const double alternation = SteadyAlternation(b), period = (b.back() - b.front()) / m;
  if (alternation == 0 || 2 * std::fabs(alternation) >= kFarFromMedian * period) return;
  const int lo = static_cast<int>(std::lround((closure - kBeforeClosure) * period)), reach = 1 + static_cast<int>(std::fabs(alternation)),
            shifts = 2 * reach + 1, length = static_cast<int>(std::lround((closure + kAfterClosure) * period)) - lo;
  const std::vector<double> none(static_cast<std::size_t>(length + shifts + 1), 0.0);
  std::vector<double> kinds[2] = {none, none}, score(static_cast<std::size_t>(shifts));
  for (int k = 1; k < m; ++k)
    PutBetween<true>(e.data(), static_cast<int>(e.size()), at(k) - from, lo - reach, lo + length + reach + 1, kinds[k % 2].data());
  ScoreShiftsOfLine(kinds[1].data(), kinds[0].data() + reach, length, shifts, score.data());
  const int best = BestShift(score.data(), shifts);
  const double offset = best - reach + BetweenShifts(score.data(), best, shifts);
  if (offset * alternation <= 0 || std::fabs(offset) >= std::fabs(alternation)) return;
  for (int k = 0; k <= m; ++k) b[static_cast<std::size_t>(k)] += (k % 2 ? 0.5 : -0.5) * offset;
}

// Moves the waveform's boundaries b toward their positions on the prediction residual. The formants' ringing
// overlaps the next cycle and pulls each waveform boundary toward where its neighbours predict it, which reads a
// high jitter low; the residual carries little ringing but more noise. The waveform's boundaries are first
// corrected by what the residual's show of that pull over the run, then moved on toward the residual's as far as
// its cycles match one another (mean normalised correlation with their neighbours' average): not at all at 0.7,
// wholly at 0.95. Where the plain residual is not clean enough to be taken whole, the same one weighted band by
// band by its share of voice (VoiceWeightedResidual: the inverse filter raises the noise most where the voice is
// weakest) and one with widened formants are tried too; where the frame model's order reaches past a third of the
// period, it fits the harmonics besides the formants and each residual cycle keeps part of the one before, its
// boundary moving with the period before (a 500 Hz /u/ of 0.60 % jitter printed 0.90): there a model within a
// third of the period is tried too, in noise only where the run does not alternate (it draws the kinds together).
// Of the results the one whose periods change least is kept: all are freed of most of the pull, so the rougher is
// the one noise moves more; but noise that draws the two kinds of an alternating voice together (SteadyAlternation)
// looks smoother, so a result reading less alternation than the first (its kinds aligned, AlignTheKinds) is counted
// as if it alternated as much. Low voices, closed 2 ms or more, keep the plain residual only where it is clean
// enough to be taken whole; otherwise both residuals come from the closed-phase model, whose unwidened residual is
// matched over the closure only (kBeforeClosure, kAfterClosure): what it keeps of the open phase is the pulse
// itself, whose shape follows the period before.
void RefineOnResidual(const short* x, int n, int fs, double phase, std::vector<double>& b, std::vector<double>& next,
                      MatchScratch& pattern) {
  // Which model each residual comes from, and how far its formants are widened.
  struct Residual {
    bool closedPhase;
    double widenHz;
    bool voiceWeighted;  // VoiceWeightedResidual's
    bool withinThird;    // the frame model's, its order held within the period / kPeriodsPerOrder
  };
  constexpr double kWiden = 200.0;
  constexpr int kPeriodsPerOrder = 3;
  constexpr Residual kFrameModel[4] = {
      {false, 0.0, false, false}, {false, 0.0, false, true}, {false, 0.0, true, false}, {false, kWiden, false, false}};
  constexpr Residual kClosedPhaseModel[3] = {
      {false, 0.0, false, false}, {true, 0.0, false, false}, {true, kWiden, false, false}};
  constexpr double kNone = 0.7, kWhole = 0.95, kClosedMinMs = 2.0;
  const double period = (b.back() - b.front()) / static_cast<double>(b.size() - 1);
  const bool lowVoice = ClosedStretchMs(1000.0 * period / fs) >= kClosedMinMs;
  const int from = std::max(1, static_cast<int>(std::floor(b.front() - 2 * period)) - RunMargin(fs));
  const int to = std::min(n, static_cast<int>(std::ceil(b.back() + 2 * period)) + RunMargin(fs)), length = to - from;
  std::vector<double> best, refined, plain, model;
  double bestRoughness = 0, closurePhase = phase, firstAlternation = 0, plainQuality = 0;
  std::vector<float> e;
  ResidualScratch scratch;
  bool fitted = false, clean = false;
  // Whether the model within a third of the period is another one.
  const bool beside = kPeriodsPerOrder * ModelOrder(fs) > period;
  // Each model's inverse filter runs once: its output (neither widened nor smoothed) serves every
  // residual of that model.
  std::vector<float> frameRaw, closedRaw;
  std::vector<double> frameModel;
  auto filteredByFrameModel = [&] {
    return !frameRaw.empty() || PredictionResidual(x, n, fs, from, to, frameRaw, 0.0, &frameModel, 0, false, &scratch);
  };
  for (const Residual& residual : lowVoice ? std::span<const Residual>(kClosedPhaseModel) : std::span<const Residual>(kFrameModel)) {
    const double widen = residual.widenHz;
    // Where the closed-phase model cannot be fitted, the frame model's residual is all there is.
    const bool probe = lowVoice && !residual.closedPhase;
    if (residual.withinThird && !clean && (!beside || firstAlternation != 0)) continue;
    if (residual.withinThird &&
        !PredictionResidual(x, n, fs, from, to, e, 0.0, nullptr, 0, true, &scratch, static_cast<int>(period / kPeriodsPerOrder)))
      break;
    if (residual.closedPhase && !fitted) {
      fitted = true;
      // e still holds the plain residual: the probe wrote it just before, and only the residuals
      // after the fit write it again.
      if (!FitClosedPhaseModel(x, n, fs, from, to, b, e, model, closurePhase, scratch) ||
          !ClosedPhaseInverse(x, n, from, to, model, closedRaw, scratch))
        model.clear();
    }
    const bool overClosed =
        residual.closedPhase && !model.empty() && FinishedResidual(closedRaw, model, fs, widen, e, scratch);
    if (residual.voiceWeighted) {
      // The weighting reads the residual before any smoothing.
      if (!filteredByFrameModel()) continue;
      e.assign(frameRaw.begin(), frameRaw.end());
      if (!VoiceWeightedResidual(fs, from, plain.empty() ? b : plain, phase, e, scratch)) continue;
    } else if (!residual.withinThird && !overClosed &&
               !(filteredByFrameModel() && FinishedResidual(frameRaw, frameModel, fs, widen, e, scratch))) {
      return;
    }
    const double closure = overClosed ? closurePhase : phase;
    // Boundaries counted from the residual's start; a later one starts where the plain one settled (less to move).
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
        // The whole period around the closure: the residual carries little besides the excitation, so a long window
        // adds no ringing, only more of the pulse's shape (but see above for the closed-phase model's).
        const bool overClosure = overClosed && widen == 0;
        const int wFrom = static_cast<int>(std::lround((closure - (overClosure ? kBeforeClosure : 0.5)) * p));
        const int wTo = static_cast<int>(std::lround((closure + (overClosure ? kAfterClosure : 0.5)) * p));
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
    if (residual.withinThird && quality < kWhole && clean) break;
    if (plain.empty()) plain = refined, plainQuality = quality;
    const double w = std::clamp((quality - kNone) / (kWhole - kNone), 0.0, 1.0);
    // How rough the plain blend of the two is (the correction would smooth away noise and hide the difference).
    double roughness = 0;
    for (std::size_t k = 0; k < b.size(); ++k) next[k] = b[k] + w * (refined[k] - b[k]);
    const double alternation = SteadyAlternation(next);
    if (best.empty()) {
      std::vector<double> aligned = next;
      if (plainQuality >= kNone) AlignTheKinds(frameRaw, from, phase, aligned);
      firstAlternation = SteadyAlternation(aligned);
    }
    const double lost = std::fabs(alternation) < std::fabs(firstAlternation) ? firstAlternation - alternation : 0.0;
    for (std::size_t k = 1; k + 1 < b.size(); ++k)
      roughness += std::fabs(next[k + 1] - 2 * next[k] + next[k - 1] + (k % 2 ? 2 : -2) * lost);
    if (best.empty() || roughness < bestRoughness) {
      best = CorrectedByResidual(b, refined, overClosed);
      for (std::size_t k = 0; k < b.size(); ++k) best[k] += w * (refined[k] - best[k]);
      bestRoughness = roughness;
    }
    clean = quality >= kWhole && !residual.voiceWeighted;
    if (clean && (residual.withinThird || !beside)) break;
  }
  // A high voice's waveform boundaries are pulled so that an alternating voice's two kinds draw together (at 400-500 Hz
  // in noise most of a 1-3 % alternation is lost, and the blend keeps that); where the plain residual's alternate clear
  // of their noise, the waveform's the same way, and the result keeps under kDrawnIn of it, the kinds go as far apart.
  const double apart = lowVoice || best.empty() || plain.empty() ? 0.0 : SteadyAlternation(plain);
  double kept = apart;  // what the result keeps of it, read only where the waveform's alternate the same way
  if (apart != 0 && apart * SteadyAlternation(b) > 0) SteadyAlternation(best, &kept);
  if (apart != 0 && kept / apart < kDrawnIn)
    for (std::size_t k = 0; k < best.size(); ++k) best[k] += (k % 2 ? -0.5 : 0.5) * (apart - kept);
  bool ordered = !best.empty();
  for (std::size_t k = 1; k < best.size() && ordered; ++k) ordered = best[k] > best[k - 1];
  if (ordered) b.swap(best);
  if (plainQuality >= kNone) AlignTheKinds(frameRaw, from, phase, b);
}

// Every step of the refinement places a boundary against its neighbours, so nothing holds a run's boundaries
// together to the cycles' events: they may wander, slowly and together, away from them (a tenth of a millisecond
// over a few dozen cycles, on a man's /e/ with the boundaries marked in the open phase), which the periods do not
// show but which leaves the cycles' waveforms out of line over the 51 cycles that the noise measure compares. A run
// of steady period is held to its own average waveform: each boundary's best shift against the whole period around
// it, averaged over kHeldCycles boundaries on each side (a wander is slow; the shift of one boundary is noisy), is
// taken off it, less the run's mean shift (the boundaries stay on the event that the marking chose). A run whose
// period changes (speech) has no one waveform, and is left.
void HoldRunToItsWaveform(const short* x, int n, std::vector<double>& b) {
  const int m = static_cast<int>(b.size()) - 1;
  if (m < 2 * kHeldCycles + 1) return;
  const double period = (b.back() - b.front()) / m;
  double change = 0;
  for (int k = 0; k < m; ++k) change += std::fabs(b[static_cast<std::size_t>(k) + 1] - b[static_cast<std::size_t>(k)] - period);
  if (!(period >= 8) || change / m > kSteadyPeriod * period) return;
  const int h = static_cast<int>(period / 2);
  const int reach = std::max(2, static_cast<int>(period / 20));
  const int length = 2 * h, shifts = 2 * reach + 1;
  // The run's first and last boundaries border what is not voiced: their windows are not the
  // run's waveform, and they are held as their neighbours are. A run at an end of the signal,
  // whose windows would reach past it, is left.
  const int first = kUnheldEnds, last = m - kUnheldEnds;
  if (b[static_cast<std::size_t>(first)] - h - reach - 2 < 0 || b[static_cast<std::size_t>(last)] + h + reach + 2 >= n)
    return;
  // The line holds one sample more than the shifts read, for the scoring of shifts in pairs.
  std::vector<double> average(static_cast<std::size_t>(length), 0.0), line(static_cast<std::size_t>(length + shifts)),
      score(static_cast<std::size_t>(shifts)), shift(b.size());
  for (int k = first; k <= last; ++k) PutBetween<true>(x, n, b[static_cast<std::size_t>(k)], -h, h, average.data());
  for (int k = first; k <= last; ++k) {
    PutBetween<false>(x, n, b[static_cast<std::size_t>(k)], -h - reach, h + reach + 1, line.data());
    ScoreShiftsOfLine(line.data(), average.data(), length, shifts, score.data());
    const int best = BestShift(score.data(), shifts);
    shift[static_cast<std::size_t>(k)] = best - reach + BetweenShifts(score.data(), best, shifts);
  }
  std::vector<double> held(b.size());
  double mean = 0;
  for (int k = 0; k <= m; ++k) {
    const int lo = std::clamp(k - kHeldCycles, first, last), hi = std::clamp(k + kHeldCycles, first, last);
    double sum = 0;
    for (int q = lo; q <= hi; ++q) sum += shift[static_cast<std::size_t>(q)];
    held[static_cast<std::size_t>(k)] = sum / (hi - lo + 1);
    mean += held[static_cast<std::size_t>(k)];
  }
  mean /= m + 1;
  for (int k = 0; k <= m; ++k) held[static_cast<std::size_t>(k)] += b[static_cast<std::size_t>(k)] - mean;
  for (int k = 1; k <= m; ++k)
    if (!(held[static_cast<std::size_t>(k)] > held[static_cast<std::size_t>(k) - 1])) return;
  b.swap(held);
}

// How many times the least error that the whole-period match allows a boundary (the bound of a delay read between a
// noisy cycle and its neighbours' clean average) the refined boundary errs: the closure's short window and the
// residual, which time it finer on a clean voice, take in more of the noise, and at a high F0 the previous cycles'
// ringing moves with their periods. Read against where the boundaries of voices of known closures actually stand
// (70 to 400 Hz, clean to 8 dB, white and breath noise): they err 2.3 to 7 times that bound.
constexpr double kUncertaintyScale = 5.0;

// The uncertainty (samples, one standard error) of each boundary of b where it stands. The match of the whole
// period around it with its neighbours' falls short of 1 by the noise's share of its energy and falls off around
// its peak by the waveform's slope energy: a delay read over L samples then errs by sqrt(2 (1 - match) /
// (L curvature)) (AlignedBoundary's spread times sqrt(2 / L)), kUncertaintyScale times that; a quarter period where
// the match cannot be read. Where the periods alternate, the cycles are of two kinds: each boundary is matched with
// those of its own kind (every other one), or how the kinds differ would read as its error.
void UncertaintyWhereTheyStand(const short* x, int n, const std::vector<double>& b, std::vector<double>& uncertainty,
                               MatchScratch& pattern) {
  uncertainty.resize(b.size());
  const std::size_t stride = SteadyAlternation(b) != 0 ? 2 : 1;
  std::vector<double> kind;
  for (std::size_t parity = 0; parity < stride; ++parity) {
    kind.clear();
    for (std::size_t k = parity; k < b.size(); k += stride) kind.push_back(b[k]);
    for (int k = 0; k < static_cast<int>(kind.size()); ++k) {
      const double period = PeriodAround(b, static_cast<int>(k * stride + parity));
      double spread = period / 4;
      const int half = static_cast<int>(std::lround(0.5 * period));
      AlignedBoundary(x, n, kind, k, std::max(2, static_cast<int>(period / 40)), -half, half, pattern, nullptr, &spread,
                      kWholePeriodNeighbours);
      uncertainty[k * stride + parity] = kUncertaintyScale * spread * std::sqrt(2.0 / std::max(2 * half, 1));
    }
  }
}

}  // namespace

void RefineCycleBoundaries(const short* x, int n, int fs, std::vector<double>& b, std::vector<double>& uncertainty) {
  uncertainty.assign(b.size(), 0.0);
  if (x == nullptr || n <= 0 || fs <= 0 || b.size() < 2 * kAlignNeighbours + 1) {
    for (std::size_t k = 0; k < b.size(); ++k) uncertainty[k] = b.size() > 1 ? PeriodAround(b, static_cast<int>(k)) / 4 : 0;
    return;
  }
  MatchScratch pattern;
  std::vector<double> next;
  // Each pass moves every boundary to place(k, period), all from where the pass found them.
  auto pass = [&](auto place) {
    next = b;
    for (int k = 0; k < static_cast<int>(b.size()); ++k) next[static_cast<std::size_t>(k)] = place(k, PeriodAround(b, k));
    KeepInOrder(b, next);
    b.swap(next);
  };
  // First each boundary settles where a whole period around it best matches the whole periods
  // around its neighbours: the cycle's whole shape, which neither noise nor a formant's ringing
  // imitates, so a boundary marked a formant period or a good part of a cycle away comes back.
  // Each pass reaches a smaller part of the period.
  for (const double part : {4.0, 10.0, 40.0}) {
    pass([&](int k, double period) {
      const int half = static_cast<int>(std::lround(0.5 * period));
      return AlignedBoundary(x, n, b, k, std::max(2, static_cast<int>(period / part)), -half, half, pattern, nullptr,
                             nullptr, kWholePeriodNeighbours);
    });
  }
  // Each boundary is matched over the closure that follows it: from just before the main peak
  // to 0.4 period after it, the formants' response to the closure. A longer window reaches
  // into the opening of the next pulse, which follows the period before and smooths the
  // periods into one another. A wide first reach takes in the scatter of the first placement;
  // the later ones settle on a pattern that the first pass has sharpened.
  const double phase = ExcitationPhase(x, n, b, static_cast<int>(b.size()) / 2);
  for (int round = 0; round < 8; ++round) {
    const double part = round == 0 ? 5 : round == 1 ? 20 : 100;
    pass([&](int k, double period) {
      return AlignedBoundary(x, n, b, k, std::max(2, static_cast<int>(period / part)),
                             static_cast<int>(std::lround((phase - 0.05) * period)),
                             static_cast<int>(std::lround((phase + 0.4) * period)), pattern);
    });
  }
  RefineOnResidual(x, n, fs, phase, b, next, pattern);
  HoldRunToItsWaveform(x, n, b);
  UncertaintyWhereTheyStand(x, n, b, uncertainty, pattern);
}

void RunBoundaries(const PitchPeriod* records, int i, int j, double perMs, std::vector<double>& b) {
  b.clear();
  for (int r = i; r <= j; ++r) b.push_back(records[r].start * perMs);
  b.push_back(records[j].end * perMs);
}

namespace {

// Each of the records i .. j given the uncertainty (samples) of its two boundaries b[r - i] and b[r - i + 1], in ms.
void KeepUncertainty(const std::vector<double>& u, int i, int j, int fs, std::vector<BoundaryUncertainty>& out) {
  const float msPerSample = static_cast<float>(1000.0 / fs);
  for (int r = i; r <= j; ++r)
    out[static_cast<std::size_t>(r)] = {static_cast<float>(u[static_cast<std::size_t>(r - i)]) * msPerSample,
                                        static_cast<float>(u[static_cast<std::size_t>(r - i + 1)]) * msPerSample};
}

// A quarter of each voiced record's period for both its boundaries: what a marking not refined may be off by.
void QuarterPeriods(const PitchPeriod* records, int count, std::vector<BoundaryUncertainty>& out) {
  out.assign(static_cast<std::size_t>(std::max(count, 0)), BoundaryUncertainty{});
  for (int r = 0; r < count; ++r)
    if (records[r].f0 > 0 && records[r].end > records[r].start)
      out[static_cast<std::size_t>(r)] = {(records[r].end - records[r].start) / 4, (records[r].end - records[r].start) / 4};
}

}  // namespace

std::vector<BoundaryUncertainty> CycleBoundaryUncertainty(const short* x, int n, int fs, const PitchPeriod* records,
                                                          int count) {
  std::vector<BoundaryUncertainty> out;
  if (records == nullptr || count <= 0) return out;
  QuarterPeriods(records, count, out);
  if (x == nullptr || n <= 0 || fs <= 0) return out;
  const double perMs = fs / 1000.0;
  std::vector<double> b, u;
  MatchScratch pattern;
  ForEachVoicedRun(records, count, [&](int i, int j) {
    if (j - i + 1 < 2 * kAlignNeighbours) return;
    RunBoundaries(records, i, j, perMs, b);
    UncertaintyWhereTheyStand(x, n, b, u, pattern);
    KeepUncertainty(u, i, j, fs, out);
  });
  return out;
}

void AlignCycleBoundaries(const short* x, int n, int fs, float f0Min, float f0Max, PitchPeriod* records, int count,
                          std::vector<BoundaryUncertainty>* uncertainty) {
  if (records == nullptr || count <= 0) return;
  if (uncertainty != nullptr) QuarterPeriods(records, count, *uncertainty);
  if (x == nullptr || n <= 0 || fs <= 0) return;
  const double perMs = fs / 1000.0;
  std::vector<double> b, u;
  ForEachVoicedRun(records, count, [&](int i, int j) {
    if (j - i + 1 < 2 * kAlignNeighbours) return;
    RunBoundaries(records, i, j, perMs, b);
    RefineCycleBoundaries(x, n, fs, b, u);
    const float msPerSample = static_cast<float>(1000.0 / fs);
    if (i > 0 && records[i - 1].end == records[i].start) records[i - 1].end = static_cast<float>(b[0]) * msPerSample;
    if (j + 1 < count && records[j + 1].start == records[j].end)
      records[j + 1].start = static_cast<float>(b.back()) * msPerSample;
    for (int r = i; r <= j; ++r) {
      PitchPeriod& c = records[r];
      c.start = static_cast<float>(b[static_cast<std::size_t>(r - i)]) * msPerSample;
      c.end = static_cast<float>(b[static_cast<std::size_t>(r - i + 1)]) * msPerSample;
      c.f0 = CycleRecordF0(c, f0Min, f0Max);
    }
    if (uncertainty != nullptr) KeepUncertainty(u, i, j, fs, *uncertainty);
  });
}
