#include "DspAMDFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TORVI_AMDF_WIDE 1
#endif

#include "Trace.h"

cAMDFunction::cAMDFunction(const short* samples, int rate, const PitchParams* params,
                           const FrameGrid* grid, PitchPeriod* results, const short* voicing)
    : samples_(samples), rate_(rate), params_(params), grid_(grid), results_(results), voicing_(voicing) {
  if (!samples || !params || !grid || !results || !voicing || rate <= 0) return;
  if (params->f0Min <= 0 || params->f0Max <= 0) return;
  minLag_ = static_cast<int>(rate / params->f0Max);
  maxLag_ = static_cast<int>(rate / params->f0Min);
  try {
    amdf_.assign(static_cast<std::size_t>(maxLag_ > minLag_ ? maxLag_ - minLag_ : 0), 0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cAMDFunction : N.E.M");
    return;
  }
  try {
    candidates_.assign(kAmdfCandidates, 0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cAMDFunction : N.E.M");
    return;
  }
  try {
    blockValues_.assign(static_cast<std::size_t>(kBlockFrames) * amdf_.size(), 0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cAMDFunction : N.E.M");
    return;
  }
  try {
    chosenLags_.assign(static_cast<std::size_t>(grid->frameCount > 0 ? grid->frameCount : 0), 0);
    periodsInLag_.assign(chosenLags_.size(), 1);
    longLags_.assign(chosenLags_.size(), 0.0);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cAMDFunction : N.E.M");
    return;
  }
  valid_ = 1;
}

void cAMDFunction::SetSpectrumSignal(const short* samples, int rate, int count) {
  spectrum_ = samples != nullptr && rate > 0 && count > 0 ? Spectrum{samples, rate, count} : Spectrum{};
}

void cAMDFunction::SetGrainSize(short grain) {
  if (grain < 1 || grain > 128) {
    torvi::TraceText("SetGrainSize: bad parameter");
    return;
  }
  grain_ = grain;
}

double RepeatsWithin(const short* x, int available, int count, int shortest, int longest, int* at) {
  *at = 0;
  if (shortest > longest || count + longest > available || count <= 0) return 0;
  double head = 0;
  for (int t = 0; t < count; ++t) head += static_cast<double>(x[t]) * x[t];
  double tail = 0;
  for (int t = shortest; t < shortest + count; ++t) tail += static_cast<double>(x[t]) * x[t];
  double best = 0;
  for (int lag = shortest; lag <= longest; ++lag) {
    double product = 0;
    for (int t = 0; t < count; ++t) product += static_cast<double>(x[t]) * x[t + lag];
    if (head > 0 && tail > 0 && product / std::sqrt(head * tail) > best) {
      best = product / std::sqrt(head * tail);
      *at = lag;
    }
    const double out = x[lag], in = lag + count < available ? x[lag + count] : 0;
    tail += in * in - out * out;
  }
  return best;
}

int AmdfFrameStart(int frame, float stepMs, int rate) {
  const double step = static_cast<double>(stepMs) * rate / 1000.0;
  return static_cast<int>(frame * step);
}

int AmdfWindowSamples(float windowMs, int rate) {
  return static_cast<int>(static_cast<double>(rate) * windowMs / 1000.0);
}

#if defined(TORVI_AMDF_WIDE)
namespace {

// The sum of |a - b| over [0, end) for an end that is a multiple of 32, thirty-two differences
// at a time: on a processor with AVX2, the same sums as the two-register loop below.
__attribute__((target("avx2"))) std::int64_t AbsoluteDifferencesWide(const short* a, const short* b, int end) {
  const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
  const __m256i ones = _mm256_set1_epi16(1);
  std::int64_t sum = 0;
  for (int k = 0; k < end;) {
    // Each 32-bit lane adds at most 2048 pairs of [-65536, 65534]: 2^27 at most.
    const int stop = end - k > 65536 ? k + 65536 : end;
    __m256i s0 = _mm256_setzero_si256(), s1 = s0;
    for (int j = k; j < stop; j += 32) {
      const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j));
      const __m256i q0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + j));
      const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j + 16));
      const __m256i q1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + j + 16));
      const __m256i d0 = _mm256_sub_epi16(_mm256_max_epi16(p0, q0), _mm256_min_epi16(p0, q0));
      const __m256i d1 = _mm256_sub_epi16(_mm256_max_epi16(p1, q1), _mm256_min_epi16(p1, q1));
      s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_xor_si256(d0, bias), ones));
      s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_xor_si256(d1, bias), ones));
    }
    alignas(32) std::int32_t lanes[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), s0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 8), s1);
    for (const std::int32_t lane : lanes) sum += lane;
    sum += std::int64_t{32768} * (stop - k);
    k = stop;
  }
  return sum;
}

bool AbsoluteDifferencesWideAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

// The longest segment SegmentSumsWide sums: its eight 32-bit lanes then hold at most
// 2 * (16384 / 16 + 1) pair sums of [-65536, 65534] each, and their total fits 32 bits.
constexpr int kLongestWideSegment = 16384;

// sums[k] = the sum of |x[t] - x[t + lag]| over [bounds[k], bounds[k + 1]), for k < count - 1,
// each segment sixteen differences at a time; its last few are the sixteen that end it, those
// already counted masked out. Segments shorter than 16 or longer than kLongestWideSegment are
// summed by AmdfValue. Integer sums: the very values AmdfValue gives.
__attribute__((target("avx2"))) void SegmentSumsWide(const short* x, const int* bounds, int count, int lag,
                                                     std::int64_t* sums) {
  alignas(32) static constexpr short kMask[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
  const __m256i ones = _mm256_set1_epi16(1);
  for (int k = 0; k + 1 < count; ++k) {
    const int start = bounds[k], length = bounds[k + 1] - start;
    if (length < 16 || length > kLongestWideSegment) {
      sums[k] = AmdfValue(x, start, lag, length, 1);
      continue;
    }
    const short* a = x + start;
    const short* b = a + lag;
    __m256i s0 = _mm256_setzero_si256();
    int j = 0;
    for (; j + 16 <= length; j += 16) {
      const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j));
      const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + j));
      const __m256i d = _mm256_sub_epi16(_mm256_max_epi16(p, q), _mm256_min_epi16(p, q));
      s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_xor_si256(d, bias), ones));
    }
    int counted = j;
    if (j < length) {
      // The sixteen that end the segment, the first 16 - (length - j) of them counted already.
      const int left = length - j;
      const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + length - 16));
      const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + length - 16));
      const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + left));
      const __m256i d = _mm256_and_si256(_mm256_sub_epi16(_mm256_max_epi16(p, q), _mm256_min_epi16(p, q)), keep);
      s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_xor_si256(d, bias), ones));
      counted += 16;
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(s0), _mm256_extracti128_si256(s0, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    sums[k] = std::int64_t{_mm_cvtsi128_si32(half)} + std::int64_t{32768} * counted;
  }
}

}  // namespace
#endif

std::int32_t AmdfValue(const short* x, int start, int lag, int window, int grain) {
  const short* a = x + start;
  const short* b = a + lag;
  std::int64_t sum = 0;
  if (grain == 1) {
    int k = 0;
#if defined(TORVI_AMDF_WIDE)
    if (window >= 32 && AbsoluteDifferencesWideAvailable()) {
      k = window - window % 32;
      sum = AbsoluteDifferencesWide(a, b, k);
    }
#endif
#if defined(__SSE2__)
    // Sixteen differences at a time. A difference d (16 unsigned bits) less 32768 fits 16 signed
    // bits, so the multiply-add of neighbouring lanes by 1 sums them in pairs into 32 bits without
    // widening first; the 32768 taken from each is given back at the end. Each 32-bit sum adds at
    // most 4096 pairs of [-65536, 65534]: 2^28 at most.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    while (k + 16 <= window) {
      const int end = window - k > 65536 ? k + 65536 : window - (window - k) % 16;
      __m128i s0 = _mm_setzero_si128(), s1 = s0;
      for (int j = k; j < end; j += 16) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        const __m128i q0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j + 8));
        const __m128i q1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j + 8));
        // |a - b| as 16 unsigned bits: the larger less the smaller.
        const __m128i d0 = _mm_sub_epi16(_mm_max_epi16(p0, q0), _mm_min_epi16(p0, q0));
        const __m128i d1 = _mm_sub_epi16(_mm_max_epi16(p1, q1), _mm_min_epi16(p1, q1));
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_xor_si128(d0, bias), ones));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_xor_si128(d1, bias), ones));
      }
      alignas(16) std::int32_t lanes[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), s0);
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), s1);
      for (const std::int32_t lane : lanes) sum += lane;
      sum += std::int64_t{32768} * (end - k);
      k = end;
    }
#else
    // Fixed-length runs of 16 let the compiler use vector instructions; 32-bit partial sums
    // of at most 4096 differences cannot overflow.
    while (k + 16 <= window) {
      const int end = window - k > 4096 ? k + 4096 : window - (window - k) % 16;
      std::int32_t block = 0;
      for (int j = k; j < end; j += 16) {
        // |a - b| always fits 16 unsigned bits.
        std::uint32_t run = 0;
        for (int u = 0; u < 16; ++u) {
          const short p = a[j + u], q = b[j + u];
          run += static_cast<std::uint16_t>(p > q ? p - q : q - p);
        }
        block += static_cast<std::int32_t>(run);
      }
      sum += block;
      k = end;
    }
#endif
    for (; k < window; ++k) sum += std::abs(a[k] - b[k]);
  } else {
    for (int k = 0; k < window; k += grain) sum += std::abs(a[k] - b[k]);
  }
  return sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
}

void AmdfSegmentSums(const short* x, const int* bounds, int count, int lag, std::int64_t* sums) {
#if defined(TORVI_AMDF_WIDE)
  if (AbsoluteDifferencesWideAvailable()) {
    SegmentSumsWide(x, bounds, count, lag, sums);
    return;
  }
#endif
  for (int k = 0; k + 1 < count; ++k) sums[k] = AmdfValue(x, bounds[k], lag, bounds[k + 1] - bounds[k], 1);
}

namespace {

// The floor of the valley within reach of `at`, inside [minLag, maxLag): the least A there, lowered
// to the vertex of the V (equal slopes) through it and its neighbours, the shape the function takes
// about a period. Whole lags miss a period between samples by up to half a sample, which at a high
// F0 leaves a valley far above its floor, and more for some multiples than for others.
double ValleyFloorNear(const std::int32_t* values, int minLag, int maxLag, double at, int reach) {
  const int from = std::max(minLag, static_cast<int>(std::floor(at)) - reach);
  const int to = std::min(maxLag - 1, static_cast<int>(std::ceil(at)) + reach);
  int least = from;
  for (int lag = from; lag <= to; ++lag)
    if (values[lag - minLag] < values[least - minLag]) least = lag;
  const double b = values[least - minLag];
  if (least <= minLag || least >= maxLag - 1) return b;
  const double a = values[least - 1 - minLag], c = values[least + 1 - minLag];
  const double slope = std::max(a, c) - b;
  if (!(slope > 0)) return b;
  // The vertex lies this far from the least lag, towards the lower neighbour.
  const double offset = (1 - (std::min(a, c) - b) / slope) / 2;
  return std::max(0.0, b - slope * offset);
}

}  // namespace

bool RepeatsOnlyAfterWhole(const std::int32_t* values, int minLag, int maxLag, std::int32_t amax, int whole, int m) {
  if (m > kWholeMostFraction) return false;
  const double range = static_cast<double>(amax) - values[whole - minLag];
  for (int d = 2; d <= m; ++d) {
    if (m % d != 0) continue;
    double own = 0, between = 0;
    int owns = 0, betweens = 0;
    for (int k = 1; k <= m; ++k) {
      const double a = ValleyFloorNear(values, minLag, maxLag, static_cast<double>(k) * whole / m, 2);
      if (k % d == 0) {
        own += a;
        ++owns;
      } else {
        between += a;
        ++betweens;
      }
    }
    own /= owns;
    between /= betweens;
    if (between >= kWholeOverFraction * own && between - own >= kWholeMargin * range) return true;
  }
  return false;
}

int ChooseAmdfLag(const std::int32_t* values, int minLag, int maxLag, std::int32_t amax,
                  std::int32_t* candidates) {
  auto A = [&](int lag) { return values[lag - minLag]; };
  for (int j = 0; j < kAmdfCandidates; ++j) candidates[j] = 0;
  for (int lag = minLag + 1; lag <= maxLag - 2; ++lag) {
    const std::int32_t a = A(lag);
    if (a > A(lag - 1) || a > A(lag + 1)) continue;
    // Ranked by increasing A; equal values keep the smaller lag (found first) ahead.
    int slot = 0;
    while (slot < kAmdfCandidates && candidates[slot] != 0 && A(candidates[slot]) <= a) ++slot;
    if (slot == kAmdfCandidates) continue;
    for (int j = kAmdfCandidates - 1; j > slot; --j) candidates[j] = candidates[j - 1];
    candidates[slot] = lag;
  }
  const std::int32_t first = candidates[0];
  if (first == 0) return 0;
  const std::int32_t threshold = static_cast<std::int32_t>((static_cast<std::int64_t>(amax) + A(first)) / 2);
  for (int j = 0; j < kAmdfCandidates; ++j) {
    if (candidates[j] != 0 && A(candidates[j]) > threshold) candidates[j] = 0;
  }
  // A shorter lag that divides the deepest one is the period only when it is nearly as deep: a
  // voice repeats as well after one period as after two, while a dominant second harmonic (a low
  // first formant) leaves a half-period dip that is clearly shallower. Halfway up to the largest
  // value, many such voices read an octave high whatever the noise.
  const std::int32_t submultipleCeiling =
      static_cast<std::int32_t>(A(first) + kSubmultipleDepth * (static_cast<double>(amax) - A(first)));
  int result = first;
  for (int m = 2; m <= 19; ++m) {
    for (int j = kAmdfCandidates - 1; j >= 1; --j) {
      const std::int32_t c = candidates[j];
      if (c != 0 && std::abs(first - m * c) <= 2 * m && A(c) <= submultipleCeiling &&
          !RepeatsOnlyAfterWhole(values, minLag, maxLag, amax, first, m))
        result = c;
    }
  }
  return result;
}

// The AMDF of frames whose windows overlap, summed once per lag over the segments their window
// edges cut the stretch into: every sample is differenced once per lag instead of once per
// window holding it, with the very sums the direct form gives.
void cAMDFunction::computeBlock(const int* frames, int count, int window) {
  const int lags = maxLag_ - minLag_;
  std::vector<int> bounds;
  bounds.reserve(2 * static_cast<std::size_t>(count));
  std::vector<int> starts(static_cast<std::size_t>(count));
  for (int j = 0; j < count; ++j) {
    starts[j] = AmdfFrameStart(frames[j], grid_->frameStep, rate_);
    bounds.push_back(starts[j]);
    bounds.push_back(starts[j] + window);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<int> first(static_cast<std::size_t>(count)), last(static_cast<std::size_t>(count));
  for (int j = 0; j < count; ++j) {
    first[j] = static_cast<int>(std::lower_bound(bounds.begin(), bounds.end(), starts[j]) - bounds.begin());
    last[j] = static_cast<int>(std::lower_bound(bounds.begin(), bounds.end(), starts[j] + window) - bounds.begin());
  }
  std::vector<std::int64_t> segments(bounds.size());
  for (int lag = minLag_; lag < maxLag_; ++lag) {
    AmdfSegmentSums(samples_, bounds.data(), static_cast<int>(bounds.size()), lag, segments.data());
    for (int j = 0; j < count; ++j) {
      std::int64_t sum = 0;
      for (int k = first[j]; k < last[j]; ++k) sum += segments[k];
      blockValues_[static_cast<std::size_t>(j) * lags + (lag - minLag_)] =
          sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
    }
  }
  for (int j = 0; j < count; ++j) {
    const std::int32_t* values = &blockValues_[static_cast<std::size_t>(j) * lags];
    const std::int32_t amax = *std::max_element(values, values + lags);
    chosenLags_[frames[j]] = ChooseAmdfLag(values, minLag_, maxLag_, std::max(amax, 0), candidates_.data());
  }
}

namespace {

// Goertzel's recursion (one real multiply per sample) over x for up to kLanes of the frequencies
// (cycles per sample) side by side, each with the very operations it would run alone: their
// powers into powers. The lanes past the last frequency run on a coefficient of 0 and are dropped.
// Returns how many frequencies were read.
template <std::size_t kLanes>
std::size_t GoertzelLanes(const std::vector<double>& x, const double* frequencies, std::size_t count, double* powers) {
  const std::size_t lanes = std::min(kLanes, count);
  double coefficient[kLanes] = {}, s1[kLanes] = {}, s2[kLanes] = {};
  for (std::size_t k = 0; k < lanes; ++k) coefficient[k] = 2 * std::cos(2 * std::numbers::pi * frequencies[k]);
  for (const double v : x) {
    for (std::size_t k = 0; k < kLanes; ++k) {
      const double s0 = v + coefficient[k] * s1[k] - s2[k];
      s2[k] = s1[k];
      s1[k] = s0;
    }
  }
  for (std::size_t k = 0; k < lanes; ++k) powers[k] = s1[k] * s1[k] + s2[k] * s2[k] - coefficient[k] * s1[k] * s2[k];
  return lanes;
}

#if defined(TORVI_AMDF_WIDE)
// One step of Goertzel's recursion in four lanes: value + c * last - before.
__attribute__((target("avx"), always_inline)) inline __m256d GoertzelStep(__m256d value, __m256d c, __m256d last, __m256d before) {
  return _mm256_sub_pd(_mm256_add_pd(value, _mm256_mul_pd(c, last)), before);
}

// Sixteen lanes on a processor with AVX, in four registers of four each for the coefficients and
// the two last steps: twelve of its sixteen registers. The same operations as GoertzelLanes.
__attribute__((target("avx"))) std::size_t GoertzelSixteenWide(const std::vector<double>& x, const double* frequencies,
                                                               std::size_t count, double* powers) {
  constexpr std::size_t kLanes = 16;
  const std::size_t lanes = std::min(kLanes, count);
  alignas(32) double coefficient[kLanes] = {}, last[kLanes], before[kLanes];
  for (std::size_t k = 0; k < lanes; ++k) coefficient[k] = 2 * std::cos(2 * std::numbers::pi * frequencies[k]);
  // The last step in a, the one before in b; two samples a turn, each step writing over the older
  // of the two, so that nothing is moved between registers.
  const __m256d c0 = _mm256_load_pd(coefficient), c1 = _mm256_load_pd(coefficient + 4),
                c2 = _mm256_load_pd(coefficient + 8), c3 = _mm256_load_pd(coefficient + 12);
  __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  const std::size_t n = x.size();
  std::size_t t = 0;
  for (; t + 2 <= n; t += 2) {
    const __m256d v0 = _mm256_set1_pd(x[t]);
    b0 = GoertzelStep(v0, c0, a0, b0);
    b1 = GoertzelStep(v0, c1, a1, b1);
    b2 = GoertzelStep(v0, c2, a2, b2);
    b3 = GoertzelStep(v0, c3, a3, b3);
    const __m256d v1 = _mm256_set1_pd(x[t + 1]);
    a0 = GoertzelStep(v1, c0, b0, a0);
    a1 = GoertzelStep(v1, c1, b1, a1);
    a2 = GoertzelStep(v1, c2, b2, a2);
    a3 = GoertzelStep(v1, c3, b3, a3);
  }
  if (t < n) {
    const __m256d v0 = _mm256_set1_pd(x[t]);
    b0 = GoertzelStep(v0, c0, a0, b0);
    b1 = GoertzelStep(v0, c1, a1, b1);
    b2 = GoertzelStep(v0, c2, a2, b2);
    b3 = GoertzelStep(v0, c3, a3, b3);
    std::swap(a0, b0);
    std::swap(a1, b1);
    std::swap(a2, b2);
    std::swap(a3, b3);
  }
  for (const auto& [into, value] : {std::pair{last, a0}, {last + 4, a1}, {last + 8, a2}, {last + 12, a3},
                                    {before, b0}, {before + 4, b1}, {before + 8, b2}, {before + 12, b3}})
    _mm256_store_pd(into, value);
  for (std::size_t k = 0; k < lanes; ++k)
    powers[k] = last[k] * last[k] + before[k] * before[k] - coefficient[k] * last[k] * before[k];
  return lanes;
}

bool GoertzelSixteenWideAvailable() {
  static const bool available = __builtin_cpu_supports("avx");
  return available;
}

// GoertzelStep in eight lanes.
__attribute__((target("avx512f"), optimize("fp-contract=off"), always_inline)) inline __m512d GoertzelStepWidest(
    __m512d value, __m512d c, __m512d last, __m512d before) {
  return _mm512_sub_pd(_mm512_add_pd(value, _mm512_mul_pd(c, last)), before);
}

// Eight lanes to a register in kChains registers on a processor with AVX-512, whose 32 registers
// hold more recursions side by side than their steps' latency leaves the adders idle for. The same
// operations as GoertzelLanes: none joins a product and a sum into one rounding.
template <int kChains>
__attribute__((target("avx512f"), optimize("fp-contract=off"))) std::size_t GoertzelWidest(
    const std::vector<double>& x, const double* frequencies, std::size_t count, double* powers) {
  constexpr std::size_t kLanes = 8 * kChains;
  const std::size_t lanes = std::min(kLanes, count);
  alignas(64) double coefficient[kLanes] = {}, last[kLanes], before[kLanes];
  for (std::size_t k = 0; k < lanes; ++k) coefficient[k] = 2 * std::cos(2 * std::numbers::pi * frequencies[k]);
  __m512d c[kChains], a[kChains], b[kChains];
  for (int i = 0; i < kChains; ++i) c[i] = _mm512_load_pd(coefficient + 8 * i), a[i] = b[i] = _mm512_setzero_pd();
  // As GoertzelSixteenWide: two samples a turn, each step writing over the older of the two.
  const std::size_t n = x.size();
  std::size_t t = 0;
  for (; t + 2 <= n; t += 2) {
    const __m512d v0 = _mm512_set1_pd(x[t]), v1 = _mm512_set1_pd(x[t + 1]);
    for (int i = 0; i < kChains; ++i) b[i] = GoertzelStepWidest(v0, c[i], a[i], b[i]);
    for (int i = 0; i < kChains; ++i) a[i] = GoertzelStepWidest(v1, c[i], b[i], a[i]);
  }
  if (t < n) {
    const __m512d v0 = _mm512_set1_pd(x[t]);
    for (int i = 0; i < kChains; ++i) b[i] = GoertzelStepWidest(v0, c[i], a[i], b[i]), std::swap(a[i], b[i]);
  }
  for (int i = 0; i < kChains; ++i) _mm512_store_pd(last + 8 * i, a[i]), _mm512_store_pd(before + 8 * i, b[i]);
  for (std::size_t k = 0; k < lanes; ++k)
    powers[k] = last[k] * last[k] + before[k] * before[k] - coefficient[k] * last[k] * before[k];
  return lanes;
}
#endif

// The power of x at each of the frequencies (cycles per sample) over count samples from first,
// under a Blackman window (in window, kept for the next call while count stays the same).
void WindowedPowers(const short* x, int first, int count, const std::vector<double>& frequencies,
                    std::vector<double>& powers, std::vector<double>& window) {
  powers.assign(frequencies.size(), 0);
  std::vector<double> windowed(static_cast<std::size_t>(count));
  double mean = 0;
  for (int t = 0; t < count; ++t) mean += x[first + t];
  mean /= count;
  if (window.size() != static_cast<std::size_t>(count)) {
    // cos of the window's phase by rotation, one step per sample: each step waits on the one
    // before, which took as long as the powers themselves when done for every frame.
    window.resize(static_cast<std::size_t>(count));
    const double stepCos = std::cos(2 * std::numbers::pi / (count - 1)), stepSin = std::sin(2 * std::numbers::pi / (count - 1));
    double c = 1, s = 0;
    for (int t = 0; t < count; ++t) {
      window[static_cast<std::size_t>(t)] = 0.42 - 0.5 * c + 0.08 * (2 * c * c - 1);
      const double next = c * stepCos - s * stepSin;
      s = s * stepCos + c * stepSin;
      c = next;
    }
  }
  for (int t = 0; t < count; ++t) windowed[t] = (x[first + t] - mean) * window[static_cast<std::size_t>(t)];
  // Each frequency's recursion waits on its previous step: 8 of them run side by side, or 16, 32
  // or 64 where the processor holds them.
  for (std::size_t f = 0; f < frequencies.size();) {
    const std::size_t left = frequencies.size() - f;
#if defined(TORVI_AMDF_WIDE)
    static const bool widest = __builtin_cpu_supports("avx512f");
    if (left > 16 && widest) {
      f += left > 32 ? GoertzelWidest<8>(windowed, frequencies.data() + f, left, powers.data() + f)
                     : GoertzelWidest<4>(windowed, frequencies.data() + f, left, powers.data() + f);
      continue;
    }
    if (left > 8 && GoertzelSixteenWideAvailable()) {
      f += GoertzelSixteenWide(windowed, frequencies.data() + f, left, powers.data() + f);
      continue;
    }
#endif
    f += GoertzelLanes<8>(windowed, frequencies.data() + f, left, powers.data() + f);
  }
}

}  // namespace

// The frame's lag between samples: the vertex of the parabola through its AMDF at lag - 1, lag
// and lag + 1 (the lag itself when these do not make a valley).
double cAMDFunction::preciseLag(int frame, int lag) const {
  if (lag - 1 <= 0 || lag + 1 >= maxLag_) return lag;
  const int start = AmdfFrameStart(frame, grid_->frameStep, rate_);
  const int window = AmdfWindowSamples(grid_->windowLength, rate_);
  const double a = AmdfValue(samples_, start, lag - 1, window, grain_);
  const double b = AmdfValue(samples_, start, lag, window, grain_);
  const double c = AmdfValue(samples_, start, lag + 1, window, grain_);
  const double curvature = a - 2 * b + c;
  if (curvature <= 0) return lag;
  return lag + std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5);
}

// In heavy noise a voice whose energy lies mostly in its first harmonic repeats about as well
// after two, three or four periods as after one, and the deepest valley of a frame's AMDF
// scatters among these multiples: a third of a run or more may read at a half, a third or a
// quarter of F0. The AMDF cannot settle it, even averaged over the run: noise shaped like the
// vowel is itself correlated, and may repeat better after two periods than after one. The
// spectrum can. A frame whose lag spans k periods of a shorter base shows, when its voice truly
// repeats only after the whole lag, harmonics of 1 / lag at the places that are not multiples of
// k; when the voice repeats after the base, those places hold only the noise that lies beside
// them. So for a base of the run's median lag / m (m = 4, 3, 2, then 1: the median itself), the
// frames whose lag is k >= 2 times the base are judged on a sample of them spread over the run:
// each frame's strongest missing harmonic over the places a quarter of the spacing to either side
// (read on the whole-band signal, up to kSpectrumHighestHz). When that averages at most
// kMostMissingHarmonicDb, none of them has harmonics of its own, and each is read at k periods in
// its lag. The largest m that passes is taken; a run whose frames agree within 20 % is left.
void cAMDFunction::correctMultiplePeriods() {
  lastSpectrum_ = SpectrumRead();
  const int frames = grid_->frameCount;
  for (int s = 0; s < frames;) {
    if (chosenLags_[s] <= 0) {
      ++s;
      continue;
    }
    int e = s;
    while (e < frames && chosenLags_[e] > 0) ++e;
    correctRun(s, e);
    s = e;
  }
}

// The powers of the whole-band signal over twelve periods around frame i at the places in
// frequencies_ (built by `place` from the step 1 / period, in cycles per sample, and the highest
// frequency read), into powers_. False when the frame gives no reading.
template <typename Places>
bool cAMDFunction::spectrumAround(int i, double period, Places place) {
  const int window = AmdfWindowSamples(grid_->windowLength, rate_);
  // The spectrum is read on the whole-band signal when there is one: a voice whose first
  // harmonic is weak shows its F0 in the spacing of its upper harmonics.
  const short* x = spectrum_.samples != nullptr ? spectrum_.samples : samples_;
  const double xRate = spectrum_.samples != nullptr ? spectrum_.rate : rate_;
  const int xCount = spectrum_.samples != nullptr
                         ? spectrum_.count
                         : AmdfFrameStart(grid_->frameCount - 1, grid_->frameStep, rate_) + window + maxLag_ - 1;
  const double scale = xRate / rate_;
  const double highest = std::min(kSpectrumHighestHz, 0.45 * xRate) / xRate;  // cycles per sample
  period *= scale;
  // Twelve long periods resolve harmonics of F0 / k: the window's main lobe ends a quarter of
  // their spacing away, where the places beside each missing harmonic are read.
  const int length = std::min(xCount, static_cast<int>(12 * period));
  const double centre = (AmdfFrameStart(i, grid_->frameStep, rate_) + window / 2.0) * scale;
  const int first = std::clamp(static_cast<int>(centre - length / 2.0), 0, xCount - length);
  frequencies_.clear();
  place(1.0 / period, highest);
  if (length < 16 || frequencies_.empty()) return false;
  SpectrumRead& last = lastSpectrum_;
  if (last.samples == x && last.first == first && last.length == length && last.frequencies == frequencies_) return true;
  WindowedPowers(x, first, length, frequencies_, powers_, last.window);
  last.samples = x;
  last.first = first;
  last.length = length;
  last.frequencies = frequencies_;
  return true;
}

// How far (dB) the harmonics of 1 / period that are not multiples of `periods` stand above the
// places a quarter of their spacing to either side, over twelve periods around frame i of the
// whole-band signal: the strongest of them, and their mean. False when the frame gives no reading.
bool cAMDFunction::missingHarmonics(int i, double period, int periods, double& strongest, double& mean) {
  const bool read = spectrumAround(i, period, [&](double step, double highest) {
    for (int h = 1; (h + 0.25) * step < highest && h < 4 * periods; ++h) {
      if (h % periods == 0) continue;
      for (const double place : {h - 0.25, 1.0 * h, h + 0.25}) frequencies_.push_back(place * step);
    }
  });
  if (!read) return false;
  strongest = -HUGE_VAL;
  double sum = 0;
  int places = 0;
  for (std::size_t f = 0; f + 2 < frequencies_.size(); f += 3) {
    const double around = (powers_[f] + powers_[f + 2]) / 2;
    if (!(around > 0 && powers_[f + 1] > 0)) continue;
    const double db = 10 * std::log10(powers_[f + 1] / around);
    strongest = std::max(strongest, db);
    sum += db;
    ++places;
  }
  mean = places > 0 ? sum / places : 0;
  return places > 0;
}

bool cAMDFunction::BetweenHarmonics::Alternating() const {
  if (frames == 0) return false;
  // The deeper the harmonic below F0's first, the less a subharmonic voice it can be: the
  // alternation's sidebands, which grow with its size and with their frequency, may then stand
  // nearer F0's own. Past kAlternationDeepLowDb they may come nearer still along the line through
  // the two pairs of limits (a 3 % alternation whose sidebands a first and a second formant lift),
  // but never above the weaker neighbour: a harmonic there is the voice's own.
  const double low = lowest / frames, near = nearby / frames;
  const double slope = (kAlternationNearbyDb - kAlternationDeepNearbyDb) / (kAlternationDeepLowDb - kAlternationLeastLowDb);
  return (near <= -kAlternationNearbyDb && low <= -kAlternationLeastLowDb) ||
         (low <= -kAlternationDeepLowDb && near < 0 &&
          near <= -kAlternationDeepNearbyDb + slope * (-kAlternationDeepLowDb - low));
}

// Over twelve periods around frame i of the whole-band signal, the harmonics of 1 / period that are
// not multiples of `periods`: those below the first multiple, their mean power over the first
// multiple's (dB, lowest); and those between the first and the fourth multiple, each over the weaker
// of the two multiples beside it, the faintest of them (dB, nearby); both added to `into`. False (into
// unchanged) when the frame gives no reading.
bool cAMDFunction::betweenHarmonicsShare(int i, double period, int periods, BetweenHarmonics& into) {
  const bool read = spectrumAround(i, period, [&](double step, double highest) {
    for (int h = 1; h * step < highest; ++h) frequencies_.push_back(h * step);
  });
  const std::size_t multiple = static_cast<std::size_t>(periods);
  if (!read || frequencies_.size() < multiple) return false;
  double below = 0;
  for (std::size_t f = 0; f + 1 < multiple; ++f) below += powers_[f];
  const double first = powers_[multiple - 1];
  // Harmonic h at index h - 1.
  // The faintest of them counts: on a high voice the harmonics lie so far apart that a formant
  // between two of F0's may lift the sideband it sits on above both, while the sidebands beside
  // the formant still show how little the alternation puts there; a woman's /a/ at 500 Hz has its
  // first two formants on the sidebands either side of F0's second harmonic, and only the one past
  // its third shows it. A voice's own harmonics stand about as high as the weaker neighbour wherever
  // they are.
  double nearby = HUGE_VAL;
  for (std::size_t h = multiple + 1; h < 4 * multiple && 4 * multiple <= frequencies_.size(); ++h) {
    if (h % multiple == 0) continue;
    const std::size_t under = h / multiple * multiple;
    const double weaker = std::min(powers_[under - 1], powers_[under + multiple - 1]);
    if (!(weaker > 0) || !(powers_[h - 1] > 0)) continue;
    nearby = std::min(nearby, 10 * std::log10(powers_[h - 1] / weaker));
  }
  if (nearby == HUGE_VAL || !(below > 0) || !(first > 0)) return false;
  into.lowest += 10 * std::log10(below / (periods - 1) / first);
  into.nearby += nearby;
  ++into.frames;
  return true;
}

// The best normalised correlation of frame i's window of the detector's signal with itself shifted
// by a lag within kFamilySearch of `lag`.
double cAMDFunction::repetitionNear(int i, double lag) const {
  const int window = AmdfWindowSamples(grid_->windowLength, rate_);
  const int lo = std::max(1, static_cast<int>(std::floor(lag * (1 - kFamilySearch))));
  const int hi = std::min(maxLag_ - 1, static_cast<int>(std::ceil(lag * (1 + kFamilySearch))));
  // Every frame's window and its lags below maxLag_ lie inside the samples.
  int at = 0;
  return RepeatsWithin(samples_ + AmdfFrameStart(i, grid_->frameStep, rate_), window + maxLag_ - 1, window, lo, hi, &at);
}

// A voice whose periods alternate, one longer, the next shorter (a few percent, as in many
// pathological voices), repeats exactly only after two of them, and the AMDF of every frame then
// reads that double period: the run is read at half its F0 and its alternation is lost. Yet its
// cycles are plain: the waveform nearly repeats after one period, and the harmonics of the double
// period that are not F0's carry only what the alternation moves: sidebands of F0's harmonics that
// grow with frequency from nothing, far below F0's own harmonics over the lowest of them. A voice
// whose second harmonic a first formant lifts far above the others also leaves the odd harmonics of
// its true period weak beside that one; but those are harmonics of the voice, about as strong as the
// weaker of their neighbours. A run read at a lag whose fractions 1 / m (m = 2, 3) repeat at least
// kAlternationLeastRepeat, whose harmonics below F0's first lie at least kAlternationLeastLowDb
// under it, and whose faintest harmonic between F0's first and fourth lies at least
// kAlternationNearbyDb under the weaker of its neighbours (in the mean over a sample of its frames) is read at that
// fraction. A voice that truly pulses at the longer period (a subharmonic voice, a second pulse
// within each cycle) keeps far more power between, and one with a strong even harmonic does not
// repeat after half its period.
bool cAMDFunction::splitAlternatingRun(int s, int e, double median) {
  const int m = alternatingPeriods(s, e, median);
  if (m == 0) return false;
  // The run is not mixed: all its frames read the one family, and all are read at the fraction
  // (a vibrato or a glide spreads them beyond the median's neighbourhood).
  for (int i = s; i < e; ++i)
    if (chosenLags_[i] / m > minLag_) periodsInLag_[i] = m;
  return true;
}

// The number m (2 or 3) of alternating periods that the run's median lag spans, by the tests
// splitAlternatingRun describes; 0 when it spans one period, or periods that do not alternate.
int cAMDFunction::alternatingPeriods(int s, int e, double median) {
  const int every = std::max(1, static_cast<int>((e - s + kFamilySampleFrames - 1) / kFamilySampleFrames));
  const int sampled = (e - s + every - 1) / every;
  for (int m = 2; m <= 3; ++m) {
    if (median / m <= minLag_) continue;
    BetweenHarmonics between;
    int unlike = 0;
    for (int i = s; i < e && unlike * 4 <= sampled; i += every) {
      const double lag = preciseLag(i, chosenLags_[i]);
      if (repetitionNear(i, lag / m) < kAlternationLeastRepeat)
        ++unlike;
      else
        betweenHarmonicsShare(i, lag, m, between);
    }
    // A quarter of the frames that do not repeat after the fraction settle it for the run.
    if (unlike * 4 > sampled || between.frames < kFamilyEarlyFrames || !between.Alternating()) continue;
    return m;
  }
  return 0;
}

// A voice whose first formant lifts one upper harmonic far above the others (a man's /e/ at
// 135 Hz, its fourth harmonic near 540 Hz) repeats in heavy noise nearly as well after a fraction
// of its period, and most of a run, or all of it, may read at two or four times F0. Such
// a run is read at K times its median (K = 4, 3, 2) when the frames that lag that period's
// fractions show, between their own harmonics, the harmonics of the longer period: all of them, in
// the mean over a sample of the frames, at least kLeastOwnHarmonicDb above the noise beside them.
// A longer period than the voice's finds only noise there, which reads about -1.3 dB in that mean
// (the strongest of a dozen places of noise alone, by contrast, often stands 7 dB over its sides).
// K = 1 brings back the frames read at fractions of a median that is right, however few: a stretch
// of frames at the octave above walks the cycle marking by half periods for as long as it lasts (a
// woman's /o/ at 320 Hz printed jitter 1.0 % for 0.5 with a sixth of its frames at 640 Hz).
bool cAMDFunction::lengthenRun(int s, int e, double median) {
  std::vector<std::pair<int, int>> moves;  // frame, the longer period's fraction it lags
  for (int K = 4; K >= 1; --K) {
    const double longer = K * median;
    if (longer >= maxLag_) continue;
    moves.clear();
    for (int i = s; i < e; ++i) {
      const double j = std::round(longer / chosenLags_[i]);
      if (j < 2 || std::fabs(j * chosenLags_[i] / longer - 1) > kFamilySearch) continue;
      if (j * chosenLags_[i] < maxLag_) moves.emplace_back(i, static_cast<int>(j));
    }
    if (moves.size() < 2) continue;
    double sum = 0;
    int judged = 0;
    BetweenHarmonics between;
    const std::size_t every = (moves.size() + kFamilySampleFrames - 1) / kFamilySampleFrames;
    for (std::size_t m = 0; m < moves.size(); m += every) {
      const auto [i, j] = moves[m];
      const double longer = j * preciseLag(i, chosenLags_[i]);
      double strongest = 0, mean = 0;
      if (!missingHarmonics(i, longer, j, strongest, mean)) continue;
      sum += mean;
      ++judged;
      betweenHarmonicsShare(i, longer, j, between);
      // Noise alone between them from the first frames on settles it.
      if (judged >= kFamilyEarlyFrames && sum / judged < kLeastOwnHarmonicDb / 2) break;
    }
    if (judged < kFamilyEarlyFrames || sum / judged < kLeastOwnHarmonicDb) continue;
    // Harmonics between that stand clear of the noise but carry little of the voice's power are
    // what a voice whose periods alternate shows: its F0 is the fraction's.
    if (between.frames * 2 >= judged && between.Alternating()) continue;
    // A run whose median lag itself spans periods that alternate (a few of its frames reading one
    // of them made it look mixed) is no fraction of a longer period. A pattern over more cycles (a
    // voice that meets the sampling grid again only after four of its periods, or gains that follow
    // such a pattern) leaves the longer period's harmonics clear of the noise, and the test above
    // weighs them against the median's, which are only the alternation's sidebands: beside those
    // they are not faint.
    if (alternatingPeriods(s, e, median) != 0) return false;
    for (const auto& [frame, j] : moves) {
      // The fraction's lag between samples, times j: j whole lags would err by up to j / 2.
      longLags_[frame] = j * preciseLag(frame, chosenLags_[frame]);
      chosenLags_[frame] *= j;
    }
    return true;
  }
  return false;
}

void cAMDFunction::correctRun(int s, int e) {
  if (e - s < kFamilyLeastFrames) return;
  std::vector<int> lags;
  auto medianLag = [&] {
    lags.assign(chosenLags_.begin() + s, chosenLags_.begin() + e);
    std::nth_element(lags.begin(), lags.begin() + (e - s) / 2, lags.end());
    return static_cast<double>(lags[static_cast<std::size_t>((e - s) / 2)]);
  };
  double median = medianLag();
  auto mixed = [&] {
    bool any = false;
    for (int i = s; i < e; ++i) any = any || std::fabs(chosenLags_[i] / median - 1) > 0.2;
    return any;
  };
  if (!mixed()) {
    // Frames that all agree may all read a harmonic: a pressed voice whose narrow first formant
    // sits on its second harmonic read 600 Hz for 300 over the whole run.
    if (lengthenRun(s, e, median)) return;
    splitAlternatingRun(s, e, median);
    return;
  }
  if (lengthenRun(s, e, median)) {
    median = medianLag();
    if (!mixed()) return;
  }
  std::vector<std::pair<int, int>> moves;  // frame, periods in its lag
  for (int m = 4; m >= 1; --m) {
    const double base = median / m;
    if (base <= minLag_) continue;
    moves.clear();
    for (int i = s; i < e; ++i) {
      const double k = std::round(chosenLags_[i] / base);
      if (k < 2 || std::fabs(chosenLags_[i] / (k * base) - 1) > kFamilySearch) continue;
      if (chosenLags_[i] / k > minLag_) moves.emplace_back(i, static_cast<int>(k));
    }
    if (moves.size() < 2) continue;
    // The run is judged as a whole: a sample of its frames spread evenly tells as well as all.
    // The harmonics between the base's are to be noise alone, or the little that an alternation of
    // the periods puts there (see splitAlternatingRun).
    double strongest = 0;  // over the frames, of each frame's strongest missing harmonic
    int judged = 0;
    BetweenHarmonics between;
    const std::size_t every = (moves.size() + kFamilySampleFrames - 1) / kFamilySampleFrames;
    for (std::size_t j = 0; j < moves.size(); j += every) {
      const auto [i, periods] = moves[j];
      // The long period between samples (the parabola through the valley).
      const double lag = preciseLag(i, chosenLags_[i]);
      double most = 0, mean = 0;
      if (!missingHarmonics(i, lag, periods, most, mean)) continue;
      strongest += most;
      ++judged;
      if (most > kMostMissingHarmonicDb) betweenHarmonicsShare(i, lag, periods, between);
      // Harmonics standing far out between the others from the first frames on settle it.
      if (judged >= kFamilyEarlyFrames && strongest / judged > 2 * kMostMissingHarmonicDb && between.frames * 2 < judged)
        break;
    }
    if (judged == 0) continue;
    const bool alternating = between.frames * 2 >= judged && between.Alternating();
    if (strongest / judged > kMostMissingHarmonicDb && !alternating) continue;
    for (const auto& [frame, k] : moves) periodsInLag_[frame] = k;
    return;
  }
}

int cAMDFunction::Compute() {
  if (!valid_) return 0;
  const int frames = grid_->frameCount;
  const int window = AmdfWindowSamples(grid_->windowLength, rate_);
  const int ahead = params_->framesPerWindow / 2;
  std::vector<int> block;
  auto flush = [&] {
    if (!block.empty()) computeBlock(block.data(), static_cast<int>(block.size()), window);
    block.clear();
  };
  for (int i = 0; i < frames; ++i) {
    chosenLags_[i] = 0;
    periodsInLag_[i] = 1;
    longLags_[i] = 0;
    bool voiced = true;
    for (int j = i; j <= i + ahead; ++j) voiced = voiced && voicing_[j] != -1;
    if (!voiced || maxLag_ <= minLag_) {
      flush();
      continue;
    }
    if (grain_ != 1) {
      const int start = AmdfFrameStart(i, grid_->frameStep, rate_);
      std::int32_t amax = 0;
      for (int lag = minLag_; lag < maxLag_; ++lag) {
        const std::int32_t a = AmdfValue(samples_, start, lag, window, grain_);
        amdf_[lag - minLag_] = a;
        if (a > amax) amax = a;
      }
      chosenLags_[i] = ChooseAmdfLag(amdf_.data(), minLag_, maxLag_, amax, candidates_.data());
      continue;
    }
    block.push_back(i);
    if (static_cast<int>(block.size()) == kBlockFrames) flush();
  }
  flush();
  correctMultiplePeriods();
  for (int i = 0; i < frames; ++i) {
    PitchPeriod& r = results_[i];
    r.start = i * grid_->frameStep;
    r.end = r.start + grid_->windowLength;
    const int lag = chosenLags_[i];
    const double between = longLags_[i] > 0 ? longLags_[i] : lag;
    r.f0 = lag > minLag_ && lag < maxLag_ ? static_cast<float>(static_cast<double>(rate_) * periodsInLag_[i] / between) : 0.0f;
  }
  return frames;
}
