#include "ChannelAnalysisBlock.h"

#include <algorithm>
#include <cmath>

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
// How far above the register's limit the second look at an unvoiced block listens.
constexpr double kWideBand = 3.0;
// The weight of the detector's absolute energy floor on a block: a tenth of its own, so that
// the phonetogram's softest contour does not depend on the gain (the floor stood near 80 dB).
constexpr float kSoftEnergyWeight = 0.05f;
}  // namespace

double BlockF0(int rate, const short* samples, int count, bool calibrating, int buzzerFreq, double upperLimit) {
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
  if (f0 > 0.0) return F0WithinLimit(samples, count, rate, f0, limit);
  // The detector's voicing listens to a copy low-passed at the limit: a voice just under it whose
  // energy lies in its harmonics above (a weak fundamental, the second harmonic on a formant)
  // leaves too little there and reads unvoiced unless loud. The block is heard again on a band up
  // to kWideBand times the limit, the F0 still looked for under the limit.
  cPitchDetector wide(rate, count, samples, 0, 1, 0.0f, static_cast<float>(kWideBand * limit), 1);
  if (wide.IsNotValid()) return 0.0;
  wide.SetPitchLimits(50.0f, static_cast<float>(upperLimit));
  wide.SetVoicingWeights(PitchParams().zcrWeight, kSoftEnergyWeight);
  const double heard = F0WithinLimit(samples, count, rate, wide.DetectMedianF0(), limit);
  return heard > 0.0 ? heard : HighNoteF0(samples, count, rate, limit);
}
