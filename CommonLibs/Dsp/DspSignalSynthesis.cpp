#include "DspSignalSynthesis.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "DspFourier.h"
#include "Trace.h"

namespace {

// The noise generator's starting table. Fixed once and never to be changed: every generation, in
// every build, plays the same noise.
constexpr std::array<short, 50> kNoiseSeeds = {
    -20706, 7169,   12079,  -23295, -27790, -1499,  -11141, -22099, 6468,   -24771,
    -29474, -17346, -17821, -28409, 20562,  -8621,  -24118, -10454, -18914, -8261,
    -28759, -24671, -4458,  -6654,  -18305, 8397,   26612,  -4583,  -8446,  5713,
    -25706, 7065,   16811,  -5550,  11307,  -10008, -10053, -6518,  20158,  -16470,
    1587,   -14314, 14384,  13099,  -25182, -5724,  11712,  -9925,  14738,  -20894};

// Truncation toward zero to 16 bits, saturating: a sample never wraps to the opposite sign, and a
// value that is not a number (a zero frequency makes the period infinite) gives silence.
short TruncateToSample(double v) {
  if (!(v == v)) return 0;
  return static_cast<short>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Position of sample i within its period of P samples, single precision like the period itself.
float Phase(int i, float P) {
  const float fi = static_cast<float>(i);
  return fi - P * std::floor(fi / P);
}

void WriteSine(short* x, int count, double fs, float f, short A) {
  for (int i = 0; i < count; ++i) x[i] = TruncateToSample(A * std::sin(2 * std::numbers::pi * f * i / fs));
}

void WriteTriangle(short* x, int count, float fs, float f, short A) {
  const float P = fs / f;
  const float g = 4.0f * A * f / fs;
  for (int i = 0; i < count; ++i) {
    const float p = Phase(i, P);
    float v;
    if (p < P / 4)
      v = p * g;
    else if (p < 3 * P / 4)
      v = 2.0f * A - p * g;
    else
      v = p * g - 4.0f * A;
    x[i] = TruncateToSample(v);
  }
}

void WriteSquare(short* x, int count, float fs, float f, short A) {
  const float P = fs / f;
  for (int i = 0; i < count; ++i) x[i] = TruncateToSample(Phase(i, P) < P / 2 ? A : -double(A));
}

void WriteSawtooth(short* x, int count, float fs, float f, short A) {
  const float P = fs / f;
  const float slope = 2.0f * A * f / fs;
  for (int i = 0; i < count; ++i) x[i] = TruncateToSample(A - slope * Phase(i, P));
}

// Additive lagged generator: each slot adds the slot before it, wrapping in 16 bits.
void WriteNoise(short* x, int count, short A) {
  std::array<short, 50> table = kNoiseSeeds;
  int j = 0;
  int k = 49;
  for (int i = 0; i < count; ++i) {
    table[j] = static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(table[j]) +
                                                             static_cast<std::uint16_t>(table[k])));
    x[i] = TruncateToSample(table[j] * A / 32767);
    j = j == 49 ? 0 : j + 1;
    k = k == 49 ? 0 : k + 1;
  }
}

void WriteImpulse(short* x, int count, short A) {
  std::fill(x, x + count, short{0});
  if (count > 0) x[count / 2] = A;
}

void WriteStep(short* x, int count, short A) {
  std::fill(x, x + count / 2, short{0});
  std::fill(x + count / 2, x + count, A);
}

// Samples [0, n) scaled by i / n.
void FadeIn(short* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = TruncateToSample(x[i] * (double(i) / n));
}

// Samples [count - n, count) scaled by (count - 1 - i) / n, reaching 0 at the last one.
void FadeOut(short* x, int count, int n) {
  for (int i = 0; i < n; ++i) {
    short& s = x[count - 1 - i];
    s = TruncateToSample(s * (double(i) / n));
  }
}

// A whole number of samples for a span of ms at fs, or -1 when it is no finite number that an int
// can hold.
int64_t SamplesOf(double ms, double fs) {
  const double v = ms / 1000.0 * fs;
  if (!(v >= 0) || v >= double(INT_MAX)) return -1;
  return static_cast<int64_t>(v);
}

}  // namespace

cSignalSynthesis::cSignalSynthesis(unsigned fs) : fs_(fs) {}

cSignalSynthesis::~cSignalSynthesis() = default;

short* cSignalSynthesis::GenerateSignal(int waveform, float durationMs, short amplitude, float frequencyHz) {
  if (!(durationMs > 0) || !std::isfinite(durationMs)) {
    torvi::TraceText("GenerateSignal : Bad parameters\n");
    return nullptr;
  }
  durationMs_ = durationMs;
  amplitude_ = amplitude;
  frequencyHz_ = frequencyHz;
  const double wanted = double(durationMs) * fs_ / 1000.0;
  samples_.clear();
  samples_.shrink_to_fit();
  count_ = 0;
  if (wanted >= double(INT_MAX) || !torvi::dsp::TryResize(samples_, static_cast<std::size_t>(wanted))) {
    samples_.clear();
    return nullptr;
  }
  count_ = static_cast<int>(samples_.size());
  short* x = samples_.data();
  const float fs = static_cast<float>(fs_);
  switch (waveform) {
    case 0: WriteSine(x, count_, fs_, frequencyHz, amplitude); break;
    case 1: WriteTriangle(x, count_, fs, frequencyHz, amplitude); break;
    case 2: WriteSquare(x, count_, fs, frequencyHz, amplitude); break;
    case 3: WriteSawtooth(x, count_, fs, frequencyHz, amplitude); break;
    case 4: WriteNoise(x, count_, amplitude); break;
    case 5: WriteImpulse(x, count_, amplitude); break;
    case 6: WriteStep(x, count_, amplitude); break;
    default: return nullptr;
  }
  return GetSamples();
}

short* cSignalSynthesis::RampSlope(float riseMs, float fallMs) {
  if (riseMs > durationMs_ || fallMs > durationMs_ || riseMs + fallMs > durationMs_) {
    torvi::TraceText("RampSlope :  bad parameters\n");
    return GetSamples();
  }
  if (riseMs > 0) {
    const int64_t n = SamplesOf(riseMs, fs_);
    if (n > 0 && count_ >= n) FadeIn(samples_.data(), static_cast<int>(n));
  }
  if (fallMs > 0) {
    const int64_t n = SamplesOf(fallMs, fs_);
    if (n > 0 && count_ >= n) FadeOut(samples_.data(), count_, static_cast<int>(n));
  }
  return GetSamples();
}

short* cSignalSynthesis::RampSlope(float attackMs, EndRatio endRatio) {
  // An end ratio not above 0 has no logarithm: every decayed sample would be NaN.
  const double r = endRatio.value;
  if (!(attackMs >= 0) || attackMs > durationMs_ || !(r > 0) || !std::isfinite(r)) {
    torvi::TraceText("RampSlope :  bad parameters\n");
    return GetSamples();
  }
  short* x = samples_.data();
  const double m = double(attackMs) * fs_ / 1000.0;
  const int n = static_cast<int>(std::min<double>(m, count_));
  const double lnTop = std::log(m + 1);
  for (int i = 0; i < n; ++i) x[i] = TruncateToSample(std::log(i + 1.0) * x[i] / lnTop);
  const double d = fs_ / 1000.0 * (double(durationMs_) - attackMs);
  if (std::trunc(d) == 0) return GetSamples();
  const double k = std::log(r) / d;
  for (int i = n; i < count_; ++i) x[i] = TruncateToSample(std::exp((i - n) * k) * x[i]);
  return GetSamples();
}
