/*
 * Turns one frame of samples into levels to plot and formants, and keeps the noise floor.
 * AnalyseFrame takes the first difference, runs the LPC envelope and the FFT on it, and leaves dB
 * points for drawing plus the linear envelope, which PickFormants reads afterwards. The analysis
 * functions keep no state between calls; MatcherCalibration does, and expects Request, then
 * BeginIfRequested, then Update for each frame.
 */
#include "MatcherAnalysis.h"

#include <algorithm>
#include <cmath>

#include "DspLpcSpectrum.h"
#include "DspSigfft.h"

// 32767 - (-32768) = 65535 is held to 32767; a bare cast to short would make it -1.
short MatcherAnalysis::Difference(short current, short previous) {
  const int d = static_cast<int>(current) - static_cast<int>(previous);
  return static_cast<short>(std::clamp(d, -32768, 32767));
}

bool MatcherAnalysis::FirstDifference(const short* samples, int count, std::vector<short>* out) {
  if (samples == nullptr || out == nullptr || count < kFrameSamples) return false;
  out->resize(kFrameLength);
  for (int i = 1; i < kFrameSamples; ++i) (*out)[static_cast<std::size_t>(i - 1)] = Difference(samples[i], samples[i - 1]);
  return true;
}

float MatcherAnalysis::EnvelopeLevelDb(float value) {
  // Only digital silence gives a bin of exactly 0: it is drawn at 0 dB.
  if (!(value > 0)) return 0;
  // A value of 1000 gives 60 - 20 = 40 dB; 0.5 gives about -26 dB and is raised to -20.
  return std::max(20 * std::log10(value) - kEnvelopeOffsetDb, kFloorDb);
}

float MatcherAnalysis::SpectrumLevelDb(float value) {
  if (!(value > 0)) return 0;
  return std::max(20 * std::log10(value), kFloorDb);
}

bool MatcherAnalysis::AnalyseFrame(const short* samples, int count, unsigned rate, float visibleMaxHz, Frame* out) {
  if (out == nullptr || rate == 0) return false;
  std::vector<short> differences;
  if (!FirstDifference(samples, count, &differences)) return false;
  // The envelope may rework its frame in place: the spectrum takes its own copy.
  std::vector<short> forSpectrum = differences;
  cLpcSpectrum lpc(kFrameLength, kLpcOrder, 0);
  cSigFFTcompute fft(kFrameLength);
  const float* envelope = lpc.IsNotValid() ? nullptr : lpc.Compute(differences.data(), 0);
  const float* magnitude = fft.IsNotValid() ? nullptr : fft.ComputeSpectrum(forSpectrum.data(), kFftWindow);
  // Nothing in out has changed up to here, so a failure leaves the previous frame whole.
  if (envelope == nullptr || magnitude == nullptr) return false;

  const int bins = lpc.GetSpectrumSize();
  const int spectrumBins = fft.GetSpectrumSize();
  out->envelope.assign(envelope, envelope + bins);
  out->frequencies.clear();
  out->envelopeDb.clear();
  out->spectrumDb.clear();
  out->maximumDb = kFloorDb;
  const float halfRate = static_cast<float>(rate) / 2;
  for (int i = 0; i < bins; ++i) {
    const float f = halfRate * static_cast<float>(i) / static_cast<float>(bins);
    const float level = EnvelopeLevelDb(envelope[i]);
    // With 256 bins at 16000 Hz the step is 31.25 Hz: for a maximum of 5000 Hz, bin 160 is the
    // last one plotted, and bin 161 at 5031.25 Hz only counts here.
    out->maximumDb = std::max(out->maximumDb, level);
    // The first bin past the visible maximum still counts for the frame's loudness.
    if (f > visibleMaxHz) break;
    out->frequencies.push_back(f);
    out->envelopeDb.push_back(level);
    // Filled with the floor where the FFT has fewer bins, which keeps the three lists equally
    // long.
    out->spectrumDb.push_back(i < spectrumBins ? SpectrumLevelDb(magnitude[i]) : kFloorDb);
  }
  return true;
}

BOOL MatcherAnalysis::PickFormants(float rate, int binCount, const float* envelope, float* f1, float* f2) {
  if (envelope == nullptr || binCount < 3 || binCount >= kMaxBins) return 0;
  std::vector<int> slope(static_cast<std::size_t>(binCount - 1));
  // Equal neighbours count as rising, so a flat top peaks at its last bin.
  for (int q = 0; q + 1 < binCount; ++q) slope[static_cast<std::size_t>(q)] = envelope[q + 1] - envelope[q] >= 0 ? 1 : -1;
  float peaks[kMaxPeaks] = {};
  int found = 0;
  // The envelope 1, 4, 2, 3, 6, 5 at a rate of 12000 has peaks at bins 1 and 4: 6000 x 1 / 6 =
  // 1000 Hz and 6000 x 4 / 6 = 4000 Hz.
  for (int q = 1; q <= binCount - 2 && found < kMaxPeaks; ++q) {
    if (slope[static_cast<std::size_t>(q)] == slope[static_cast<std::size_t>(q - 1)]) continue;
    if (slope[static_cast<std::size_t>(q)] == -1)
      peaks[found++] = rate / 2 * static_cast<float>(q) / static_cast<float>(binCount);
    // A change of sign is never followed at once by another one that counts.
    ++q;
  }
  if (found < 2) return 0;
  if (f1 != nullptr) *f1 = peaks[0];
  if (f2 != nullptr) *f2 = peaks[1];
  return 1;
}

void MatcherCalibration::Request() {
  state_ = State::kRequested;
  floorDb_ = kInitialFloorDb;
  secondsLeft_ = static_cast<int>(kDurationMs / 1000);
}

void MatcherCalibration::BeginIfRequested(std::uint32_t nowMs) {
  if (state_ != State::kRequested) return;
  state_ = State::kRunning;
  startMs_ = nowMs;
}

MatcherCalibration::Outcome MatcherCalibration::Update(std::uint32_t nowMs, float frameMaximumDb) {
  if (state_ != State::kRunning) return Outcome::kIdle;
  // Unsigned: the count survives the clock's wrap.
  const std::uint32_t elapsed = nowMs - startMs_;
  // Whole seconds: 3 during the first second, 1 at 2500 ms, 0 at 3000 ms.
  secondsLeft_ = static_cast<int>(kDurationMs / 1000) - static_cast<int>(elapsed / 1000);
  if (elapsed > kListenFromMs) floorDb_ = std::max(floorDb_, frameMaximumDb);
  // The frame that ends the count has still been heard above. A loudest level of 14 dB gives a
  // floor of 24 dB.
  if (elapsed > kDurationMs) {
    floorDb_ += kMarginDb;
    state_ = State::kIdle;
    return Outcome::kFinished;
  }
  return Outcome::kCalibrating;
}
