/*
 * Times in ms become half-open index ranges clipped to the signal, and an empty range ends the
 * work before anything is divided by its length. Intensity statistics are taken on the raw 16-bit
 * codes and mapped to values at the end. The F0 walk goes once through the period records, which
 * must be in ascending order of start. The mean spectrum averages overlapping frames and writes
 * its result only once at least one frame has succeeded.
 */
#include "DspZoneStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DspHnr.h"
#include "DspSigfft.h"

namespace {

// The sample span [i0, i1) of a time span, limited to the signal's own count.
bool SampleSpan(const DataSignal& signal, float t0, float t1, unsigned* i0, unsigned* i1) {
  const unsigned count = signal.GetSampleCount();
  *i0 = std::min(signal.MsToIndex(t0), count);
  *i1 = std::min(signal.MsToIndex(t1), count);
  return *i1 > *i0;
}

}  // namespace

// The format must hold exactly one conversion for a double; text beyond 63 characters is cut.
std::string FormatMeasure(const char* format, double value) {
  if (!IsDefined(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

namespace {

// Mean and deviation of the codes of [i0, i1), summed exactly; a value is linear in its code, so
// the value statistics follow from them.
struct CodeMoments {
  double mean = 0;
  double deviation = 0;
};
// Needs i1 > i0, since it divides by the count. The second pass takes differences from the
// finished mean: codes 1 and 3 give mean 2 and deviation 1.
CodeMoments MomentsOf(const short* samples, unsigned i0, unsigned i1) {
  long long sum = 0;
  for (unsigned i = i0; i < i1; ++i) sum += samples[i];
  const double n = static_cast<double>(i1 - i0);
  CodeMoments m;
  m.mean = static_cast<double>(sum) / n;
  double squares = 0;
  for (unsigned i = i0; i < i1; ++i) {
    const double d = samples[i] - m.mean;
    squares += d * d;
  }
  m.deviation = std::sqrt(squares / n);
  return m;
}

// The linear map is recovered from two of its points: if code 0 stands for 20 and code 1000 for
// 70, the offset is 20 and the slope 0.05. The outputs are written only when the result is true.
bool Moments(const DataSignal* signal, float t0, float t1, CodeMoments* m, double* offset, double* slope) {
  unsigned i0 = 0, i1 = 0;
  if (signal == nullptr || signal->GetData() == nullptr || !SampleSpan(*signal, t0, t1, &i0, &i1)) return false;
  *m = MomentsOf(signal->GetData(), i0, i1);
  *offset = signal->CodeToValue(0);
  *slope = static_cast<double>(signal->CodeToValue(1000)) / 1000.0 - *offset / 1000.0;
  return true;
}

}  // namespace

double GetMeanIntensity(const DataSignal* intensity, float t0, float t1) {
  CodeMoments m;
  double offset = 0, slope = 0;
  if (!Moments(intensity, t0, t1, &m, &offset, &slope)) return kUndefinedMeasure;
  return offset + slope * m.mean;
}

double GetStdDevIntensity(const DataSignal* intensity, float t0, float t1) {
  CodeMoments m;
  double offset = 0, slope = 0;
  if (!Moments(intensity, t0, t1, &m, &offset, &slope)) return kUndefinedMeasure;
  // The offset shifts all values alike and so drops out of the spread; the absolute value keeps
  // the deviation from going negative under a falling map.
  return std::fabs(slope) * m.deviation;
}

F0Walks ComputeF0Walks(const PitchPeriod* records, int count, float t0, float t1, float widthPercent) {
  F0Walks walks;
  if (records == nullptr || count <= 0) return walks;
  int i = 0;
  while (i < count && records[i].start < t0) ++i;
  while (i < count && records[i].f0 == 0 && records[i].start < t1) ++i;
  // The first voiced period seeds the sum and the previous value, so without one the result stays
  // empty with mean 0.
  if (i >= count || records[i].start >= t1) return walks;
  double sum = records[i].f0;
  float previous = records[i].f0;
  walks.distribution.emplace_back(records[i].start, records[i].f0);
  for (++i; i < count && records[i].start < t1; ++i) {
    // Skipping leaves previous unchanged, which pairs voiced periods across the gap: F0 values
    // 100, 0, 120 give the single pair (100, 120) and mean 110, and a width of 20 percent gives
    // axes from 88 to 132.
    if (records[i].f0 == 0) continue;
    walks.distribution.emplace_back(records[i].start, records[i].f0);
    walks.scatter.emplace_back(previous, records[i].f0);
    previous = records[i].f0;
    sum += records[i].f0;
  }
  walks.mean = sum / static_cast<double>(walks.distribution.size());
  walks.axisMin = static_cast<float>(walks.mean - walks.mean * widthPercent / 100);
  walks.axisMax = static_cast<float>(walks.mean + walks.mean * widthPercent / 100);
  return walks;
}

bool ComputeMeanSpectrum(const DataSignal& speech, float t0, float t1, int n, MeanSpectrum* out) {
  const short* samples = speech.GetData();
  if (out == nullptr || n <= 1 || samples == nullptr) return false;
  const float fs = static_cast<float>(speech.GetSamplingRate());
  const float end = std::min(t1, speech.GetDuration());
  if (speech.IndexToMs(static_cast<unsigned>(n)) > end - t0) return false;
  unsigned i0 = 0, i1 = 0;
  if (!SampleSpan(speech, t0, end, &i0, &i1)) return false;
  cSigFFTcompute fft(n);
  if (fft.IsNotValid()) return false;
  const int gain = speech.GetZero() > 2000 ? 16 : 1;
  const short zero = speech.GetZero();
  const int k = fft.GetSpectrumSize();
  std::vector<double> sums(static_cast<std::size_t>(k), 0.0);
  std::vector<short> frame(static_cast<std::size_t>(n));
  const unsigned length = static_cast<unsigned>(n);
  int frames = 0;
  // With n = 4 and a span of 10 samples from 0, frames start at 0, 2 and 4; one at 6 would end at
  // 10 and is left out. The check that n exceeds 1 keeps the step length / 2 above 0, without
  // which the loop would not advance.
  for (unsigned start = i0; start + length < i1; start += length / 2) {
    for (unsigned j = 0; j < length; ++j) {
      // The product is formed in int and clamped before narrowing, so a loud sample saturates
      // instead of wrapping round.
      const int v = gain * (samples[start + j] - zero);
      frame[j] = static_cast<short>(std::clamp(v, -32768, 32767));
    }
    const float* magnitudes = fft.ComputeSpectrum(frame.data(), 1);
    if (magnitudes == nullptr) return false;
    // Levels in dB are averaged, not energies: a bin at 0 dB in one frame and 60 dB in another
    // reads 30.
    for (int b = 0; b < k; ++b) sums[static_cast<std::size_t>(b)] += SpectrumLevelDb(magnitudes[b]);
    ++frames;
  }
  if (frames == 0) return false;
  out->points.clear();
  for (int b = 0; b < k; ++b)
    out->points.emplace_back(fs / 2 * static_cast<float>(b) / static_cast<float>(k),
                             static_cast<float>(sums[static_cast<std::size_t>(b)] / frames));
  // This limits only the display scale; the points still run up towards half the rate.
  out->maxHz = std::min(fs / 2, 6000.0f);
  return true;
}
