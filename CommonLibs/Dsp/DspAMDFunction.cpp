#include "DspAMDFunction.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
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
  } catch (const std::bad_alloc&) {
    torvi::TraceText("cAMDFunction : N.E.M");
    return;
  }
  valid_ = 1;
}

void cAMDFunction::SetGrainSize(short grain) {
  if (grain < 1 || grain > 128) {
    torvi::TraceText("SetGrainSize: bad parameter");
    return;
  }
  grain_ = grain;
}

int AmdfFrameStart(int frame, float stepMs, int rate) {
  const double step = static_cast<double>(stepMs) * rate / 1000.0;
  return static_cast<int>(frame * step);
}

int AmdfWindowSamples(float windowMs, int rate) {
  return static_cast<int>(static_cast<double>(rate) * windowMs / 1000.0);
}

std::int32_t AmdfValue(const short* x, int start, int lag, int window, int grain) {
  const short* a = x + start;
  const short* b = a + lag;
  std::int64_t sum = 0;
  if (grain == 1) {
    int k = 0;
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
      if (c != 0 && std::abs(first - m * c) <= 2 * m && A(c) <= submultipleCeiling) result = c;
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
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      segments[k] = AmdfValue(samples_, bounds[k], lag, bounds[k + 1] - bounds[k], 1);
    }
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
  for (int i = 0; i < frames; ++i) {
    PitchPeriod& r = results_[i];
    r.start = i * grid_->frameStep;
    r.end = r.start + grid_->windowLength;
    const int lag = chosenLags_[i];
    r.f0 = lag > minLag_ && lag < maxLag_ ? static_cast<float>(rate_) / lag : 0.0f;
  }
  return frames;
}
