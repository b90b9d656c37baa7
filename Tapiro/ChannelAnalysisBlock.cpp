#include "ChannelAnalysisBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DspCutFundamental.h"
#include "DspPitch.h"
#include "DspPitchParams.h"
#include "MathIntensity.h"
#include "Trace.h"

double TrackBuzzer(BuzzerTracking& t, double f0, double level, int buzzerFreq, double maxStableLevel) {
  if (f0 <= buzzerFreq - BuzzerTracking::kWindowHz) {
    torvi::TraceText("CANCEL STABILITY - Not in range\n");
    t.tracking = false;
  } else if (t.tracking && std::fabs(f0 - t.reference) >= BuzzerTracking::kWindowHz) {
    torvi::TraceText("CANCEL STABILITY - F0 change\n");
    t.tracking = false;
    maxStableLevel = 0.0;
  } else if (t.tracking) {
    if (++t.counter > BuzzerTracking::kStableBlocks) {
      torvi::TraceFormat("STABLE (%f Hz)\n", f0);
      maxStableLevel = std::max(maxStableLevel, level);
    }
  } else {
    t.tracking = true;
    t.reference = f0;
    t.counter = 0;
    torvi::TraceFormat("Checking for %f\n", f0);
  }
  return maxStableLevel;
}

double BlockLevel(MathIntensity& intensity, const short* samples, int count) {
  intensity.Initialize(0.0f, 0.0f, static_cast<unsigned>(count), samples, 1);
  intensity.SetReferenceLevel(ChannelAnalysisBlock::kReferenceLevel);
  return std::max(intensity.ComputeGlobalLevel(), intensity.FloorLevel());
}

namespace {

// A sample this far below the stretch's peak (20 dB) is no voice where the stretch begins or ends.
constexpr int kSilenceFraction = 10;

}  // namespace

double BlockVoiceLevel(MathIntensity& intensity, const short* samples, int count, double f0, const VoicedStretch& voiced) {
  int first = std::clamp(voiced.first, 0, count), end = std::clamp(voiced.end, 0, count);
  // Two samples at least: a level needs them.
  if (!(f0 > 0) || end - first < 2) return BlockLevel(intensity, samples, count);
  // The detector's frame may still hold the silence before or after the note: it is left out.
  int peak = 0;
  for (int i = first; i < end; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  const int floor = peak / kSilenceFraction;
  while (first < end && std::abs(static_cast<int>(samples[first])) < floor) ++first;
  while (end > first && std::abs(static_cast<int>(samples[end - 1])) < floor) --end;
  if (end - first < 2) return BlockLevel(intensity, samples, count);
  return BlockLevel(intensity, samples + first, end - first);
}

namespace {

// The samples from the first voiced frame's start to the last one's end, as the detector's
// records give them (ms from the block's first sample).
VoicedStretch VoicedStretchOf(cPitchDetector& detector, int rate, int count) {
  VoicedStretch stretch;
  double first = -1, end = -1;
  const PitchPeriod* records = detector.GetResults();
  for (int i = 0; records != nullptr && i < detector.GetResultCount(); ++i) {
    const PitchPeriod& r = records[i];
    if (!(r.f0 > 0) || !(r.end > r.start)) continue;
    if (first < 0 || r.start < first) first = r.start;
    end = std::max(end, static_cast<double>(r.end));
  }
  if (first < 0) return stretch;
  stretch.first = std::clamp(static_cast<int>(std::floor(first * rate / 1000.0)), 0, count);
  stretch.end = std::clamp(static_cast<int>(std::ceil(end * rate / 1000.0)), 0, count);
  return stretch;
}

// How far above the register's limit the second look at an unvoiced block listens.
constexpr double kWideBand = 3.0;
// The weight of the detector's absolute energy floor on a block: a tenth of its own, so that
// the phonetogram's softest contour does not depend on the gain (the floor stood near 80 dB).
constexpr float kSoftEnergyWeight = 0.05f;

}  // namespace

double BlockF0(int rate, const short* samples, int count, bool calibrating, int buzzerFreq, double upperLimit,
               VoicedStretch* voiced) {
  if (voiced != nullptr) *voiced = VoicedStretch();
  cPitchDetector detector(rate, count, samples, 0, 1, 0.0f, static_cast<float>(calibrating ? buzzerFreq : upperLimit), 1);
  if (detector.IsNotValid()) return 0.0;
  if (calibrating) {
    detector.SetPitchLimits(static_cast<float>(buzzerFreq - 500), static_cast<float>(buzzerFreq + 500));
    detector.SetVoicingWeights(1.5f, 0.5f);
    return detector.DetectMedianF0();
  }
  detector.SetPitchLimits(50.0f, static_cast<float>(upperLimit));
  // A soft voice is heard as well as a loud one: the block's repetition (F0WithinLimit), not its
  // level, tells a voice from a rumble.
  detector.SetVoicingWeights(PitchParams().zcrWeight, kSoftEnergyWeight);
  // A voice above the limit would otherwise read as one of its subharmonics below it.
  const double limit = upperLimit > 0.0 ? upperLimit : PitchParams().f0Max;
  const double f0 = detector.DetectMedianF0();
  const double read = f0 > 0.0 ? F0WithinLimit(samples, count, rate, f0, limit) : 0.0;
  if (read > 0.0) {
    if (voiced != nullptr) *voiced = VoicedStretchOf(detector, rate, count);
    return read;
  }
  // The detector's voicing listens to a copy low-passed at the limit: a voice just under it whose
  // energy lies in its harmonics above (a weak fundamental, the second harmonic on a formant)
  // leaves too little there and reads unvoiced unless loud, or is read at a harmonic above the
  // limit. The block is heard again on a band up to kWideBand times the limit, the F0 still looked
  // for under the limit.
  cPitchDetector wide(rate, count, samples, 0, 1, 0.0f, static_cast<float>(kWideBand * limit), 1);
  if (wide.IsNotValid()) return 0.0;
  wide.SetPitchLimits(50.0f, static_cast<float>(upperLimit));
  wide.SetVoicingWeights(PitchParams().zcrWeight, kSoftEnergyWeight);
  const double heard = F0WithinLimit(samples, count, rate, wide.DetectMedianF0(), limit);
  if (heard > 0.0) {
    if (voiced != nullptr) *voiced = VoicedStretchOf(wide, rate, count);
    return heard;
  }
  return HighNoteF0(samples, count, rate, limit);
}
