/*
 * Places time markers on pressure and intensity curves and turns a set of markers into the
 * displayed results. Callers work in milliseconds and the searches in sample indices, with IndexOf
 * and TimeOf converting between them. FindPressurePeak looks for a threshold crossing near a given
 * time and leaves the final position to RefinePeak. Samples made by Of only view the signal's
 * data, so the signal must outlive them and stay unchanged meanwhile.
 */
#include "EffigraSearches.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace effigra {

namespace {

// The second number is passed even to a format with one conversion, which ignores it. Text beyond
// 63 characters is cut.
std::string Format(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The index of the largest code in [from, to], the first one when several are equal.
unsigned LargestIn(const Samples& s, unsigned from, unsigned to) {
  // The first index is the starting candidate and the last is included, so both must be valid
  // indices.
  unsigned at = from;
  for (unsigned i = from; i <= to; ++i)
    if (s.codes[i] > s.codes[at]) at = i;
  return at;
}

}  // namespace

unsigned Samples::IndexOf(float ms) const {
  if (codes.empty() || rate == 0) return 0;
  const float index = static_cast<float>(rate) / 1000.0f * ms + 0.5f;
  // Written as a negation so that a NaN time also gives index 0.
  if (!(index > 0)) return 0;
  const float last = static_cast<float>(codes.size() - 1);
  // The limit is tested in float before the cast, because converting a value too large for
  // unsigned is undefined. The added 0.5 rounds to the nearest sample: at 1000 Hz, 12.6 ms gives
  // 13.
  return index >= last ? static_cast<unsigned>(codes.size() - 1) : static_cast<unsigned>(index);
}

float Samples::TimeOf(unsigned index) const {
  return rate == 0 ? 0.0f : static_cast<float>(index) * 1000.0f / static_cast<float>(rate);
}

Samples Samples::Of(const DataSignal& signal) {
  const short* data = signal.GetData();
  return {data != nullptr ? std::span<const short>(data, signal.GetSampleCount()) : std::span<const short>(),
          signal.GetSamplingRate()};
}

unsigned RefinePeak(const Samples& p, unsigned k) {
  const auto n = static_cast<unsigned>(p.codes.size());
  if (n < 3) return k;
  // Keeps a neighbour on both sides of k for the two walks. Fewer than three samples returned
  // above, as n - 2 would leave no valid range.
  k = std::clamp(k, 1u, n - 2);
  // The index of 500 ms at the signal's rate; the window is clipped to the samples.
  const auto half = static_cast<unsigned>(static_cast<float>(p.rate) / 1000.0f * 500.0f + 0.5f);
  const unsigned from = k > half ? k - half : 0;
  const unsigned to = std::min(n - 1, k + half);
  const short m = *std::min_element(p.codes.begin() + from, p.codes.begin() + to + 1);
  // Halfway between the starting code and the lowest one in the window: 1000 and 200 give 600.
  // Each walk ends once it has read a code under this level, so it crosses shallow dips but does
  // not go on past a deep one.
  const int level = (static_cast<int>(p.codes[k]) + m) / 2;
  int best = -32767;
  unsigned result = k;
  int s = p.codes[k];
  for (unsigned i = k + 1; i < n && s >= level; ++i) {
    s = p.codes[i];
    if (s > best) {
      best = s;
      result = i;
    }
  }
  s = p.codes[k];
  // Carries on with the best code of the forward walk, so an equal code on this side does not
  // replace it. Stopping at j > 0 keeps the unsigned index from wrapping.
  for (unsigned j = k - 1; j > 0 && s >= level; --j) {
    s = p.codes[j];
    if (s > best) {
      best = s;
      result = j;
    }
  }
  return result;
}

float FindPressurePeak(const Samples& p, float t, short threshold) {
  const auto n = static_cast<unsigned>(p.codes.size());
  if (n == 0) return t;
  const unsigned k = p.IndexOf(t);
  unsigned i = k;
  // When the code at t already reaches the threshold, neither walk moves and both cursors stay at
  // k. Otherwise each cursor steps beyond the code it has just tested.
  short s = p.codes[k];
  while (i < n && s < threshold) s = p.codes[i++];
  unsigned j = k;
  s = p.codes[k];
  while (j > 0 && s < threshold) s = p.codes[j--];
  const bool noForward = i >= n, noBackward = j == 0;
  unsigned peak = k;
  if (noForward && noBackward) {
    // No crossing on either side: the answer is the sample nearest to t.
    peak = k;
  } else if (noForward) {
    peak = RefinePeak(p, j);
  } else if (noBackward) {
    peak = RefinePeak(p, i);
  } else {
    // The nearer cursor wins and a tie goes forward: with k = 100, i = 111 and j = 79, the
    // distances are 21 back and 11 ahead, so the forward side is refined.
    peak = k - j >= i - k ? RefinePeak(p, i) : RefinePeak(p, j);
  }
  return p.TimeOf(peak);
}

// Walks forward until a code falls below the threshold and returns the time just after that
// sample: at 1000 Hz, a first low code at index 80 gives 81 ms. If the pressure holds to the end,
// the result is the time of the sample count.
float FindPressureEnd(const Samples& p, float t, short threshold) {
  const auto n = static_cast<unsigned>(p.codes.size());
  if (n == 0) return t;
  unsigned i = p.IndexOf(t);
  short s = p.codes[i++];
  while (i < n && s >= threshold) s = p.codes[i++];
  return p.TimeOf(i);
}

// Starts from the largest code in the 300 ms after t and widens the zone both ways while the codes
// stay at 90 percent of it or more, so a peak of 1000 sets a level of 900. An empty signal gives 0
// for both ends.
void FindIntensityZone(const Samples& intensity, float t, float* begin, float* end) {
  const auto n = static_cast<unsigned>(intensity.codes.size());
  unsigned b = 0, e = 0;
  if (n > 0) {
    unsigned m = LargestIn(intensity, intensity.IndexOf(t), intensity.IndexOf(t + 300.0f));
    for (int pass = 0; pass < 2; ++pass) {
      // The first zone can reach beyond the 300 ms and hold a larger code, so the second pass
      // measures again from there. The end may equal n, hence the limit.
      if (pass == 1) m = LargestIn(intensity, b, std::min(e, n - 1));
      const auto level = static_cast<short>(intensity.codes[m] * 0.9);
      short s = intensity.codes[m];
      e = m + 1;
      while (e < n && s >= level) s = intensity.codes[e++];
      s = intensity.codes[m];
      // Never below the first sample.
      b = m > 0 ? m - 1 : 0;
      while (b > 0 && s >= level) s = intensity.codes[b--];
    }
  }
  if (begin != nullptr) *begin = intensity.TimeOf(b);
  if (end != nullptr) *end = intensity.TimeOf(e);
}

void EqualiseLength(DataSignal& signal, float durationMs) {
  const unsigned rate = signal.GetSamplingRate();
  if (rate == 0) return;
  const unsigned count = signal.MsToIndex(durationMs);
  if (count == 0 || count == signal.GetSampleCount()) return;
  const unsigned had = signal.GetSampleCount();
  const short* data = signal.GetData();
  // A longer duration repeats the last sample: 300 samples brought to 500 gain 200 copies of it. A
  // signal without samples is filled with its zero code.
  std::vector<short> samples(count, had > 0 && data != nullptr ? data[had - 1] : signal.GetZero());
  if (data != nullptr) std::copy_n(data, std::min(had, count), samples.begin());
  // The samples are handed over from a separate vector because data points into the signal being
  // replaced.
  signal.SetSamples(rate, count, samples.data());
}

Results ComputeResults(const DataSignal* pressure, const DataSignal* intensity, const DataSignal* airflow,
                       const DataSignal* f0, const Markers& k) {
  Results r;
  // Slots 1 to 8 start as a blank, which remains wherever a signal is absent or its marker is not
  // above zero.
  for (int c = 1; c < 9; ++c) r.value[c] = r.time[c] = " ";
  if (pressure != nullptr && k.peak > 0) {
    r.time[1] = Format("%.0f ms", k.peak);
    r.pressure = pressure->GetValueAtTime(k.peak);
    r.value[1] = Format("%.1f", r.pressure);
  }
  if (intensity != nullptr && k.intensityStart > 0 && k.intensityWidth > 0) {
    r.time[2] = Format("%.0f +[%.0f] ms", k.intensityStart, k.intensityWidth);
    r.intensity = intensity->GetMeanInRange(k.intensityStart, k.intensityStart + k.intensityWidth, 30.0f, 120.0f);
    r.value[2] = Format("%.1f", r.intensity);
  }
  if (airflow != nullptr && k.airflowStart > 0 && k.airflowWidth > 0) {
    r.time[3] = Format("%.0f +[%.0f] ms", k.airflowStart, k.airflowWidth);
    r.airflow = airflow->GetMeanInRange(k.airflowStart, k.airflowStart + k.airflowWidth, 0.0f, 10.0f);
    r.value[3] = Format("%.2f", r.airflow);
  }
  const float p = r.pressure, i = r.intensity, u = r.airflow;
  // The ratios need the three measurements above to be in place, and the lower limits keep the
  // divisors away from zero. Intensity 70, pressure 7 and airflow 0.2 give 10.00, 50.00 and 35.00
  // in slots 4 to 6.
  if (p > 0.5f) r.value[4] = Format("%.2f", i / p);
  if (u > 0.01f && p > 0.5f) {
    r.value[5] = Format("%.2f", i / (p * u));
    r.value[6] = Format("%.2f", p / u);
  }
  if (f0 != nullptr && k.f0Start > 0 && k.f0Width > 0) {
    r.time[7] = Format("%.0f +[%.0f] ms", k.f0Start, k.f0Width);
    r.value[7] = Format("%.1f", f0->GetMeanInRange(k.f0Start, k.f0Start + k.f0Width, 50.0f, 1000.0f));
  }
  if (airflow != nullptr && pressure != nullptr && k.peak > 0) {
    r.time[8] = Format("%.0f ms", k.peak);
    r.value[8] = Format("%.3f", airflow->GetValueAtTime(k.peak));
  }
  return r;
}

}  // namespace effigra
