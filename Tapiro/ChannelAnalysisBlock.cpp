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

double BlockF0(int rate, const short* samples, int count, bool calibrating, int buzzerFreq, double upperLimit) {
  cPitchDetector detector(rate, count, samples, 0, 1, 0.0f, static_cast<float>(calibrating ? buzzerFreq : upperLimit), 1);
  if (detector.IsNotValid()) return 0.0;
  if (calibrating) {
    detector.SetPitchLimits(static_cast<float>(buzzerFreq - 500), static_cast<float>(buzzerFreq + 500));
    detector.SetVoicingWeights(1.5f, 0.5f);
    return detector.DetectMedianF0();
  }
  detector.SetPitchLimits(50.0f, static_cast<float>(upperLimit));
  // A voice above the limit would otherwise read as one of its subharmonics below it.
  const double limit = upperLimit > 0.0 ? upperLimit : PitchParams().f0Max;
  return F0WithinLimit(samples, count, rate, detector.DetectMedianF0(), limit);
}
