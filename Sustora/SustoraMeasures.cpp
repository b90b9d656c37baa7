/*
 * Finds the longest voiced stretch of an F0 track and measures a zone of the signals. Both
 * functions keep no state, and times are in ms.
 */
#include "SustoraMeasures.h"

namespace sustora {

bool FindLongestVoicedRun(const DataSignal& f0, float maxBreakMs, float* begin, float* end) {
  if (f0.GetSampleCount() == 0 || f0.GetSamplingRate() == 0) return false;
  const float duration = f0.GetDuration();
  float best = 0;
  float runStart = 0;
  float lastEnd = -1000;
  bool found = false;
  bool voiced = f0.GetValueAtTime(0) > 0;
  for (float t = 0; t < duration - 1; t += 1) {
    if (f0.GetValueAtTime(t) > 0) {
      // With a 50 ms limit, a run of 100 to 300 that resumes at 350 keeps its start at 100, while
      // one that resumes at 351 starts anew.
      if (!voiced) {
        voiced = true;
        // A run that ended within the break length goes on.
        if (lastEnd + maxBreakMs < t) runStart = t;
      }
    } else if (voiced) {
      voiced = false;
      lastEnd = t;
      // The strict comparison keeps the earlier of two equally long runs.
      if (t - runStart > best) {
        best = t - runStart;
        if (begin != nullptr) *begin = runStart;
        if (end != nullptr) *end = t;
        found = true;
      }
    }
  }
  return found;
}

PhonationMeasures ComputePhonationMeasures(const DataSignal* f0, const DataSignal* intensity,
                                           const DataSignal* airflow, float t0, float t1) {
  PhonationMeasures m;
  // Returning here also avoids dividing the volume by a zero duration.
  if (t0 == t1) return m;
  m.duration = (t1 - t0) / 1000.0f;
  if (f0 != nullptr) m.meanF0 = f0->GetMeanInRange(t0, t1, 30.0f, 1200.0f);
  if (intensity != nullptr) m.meanIntensity = intensity->GetMeanInRange(t0, t1, 10.0f, 120.0f);
  if (airflow != nullptr) {
    m.volume = static_cast<float>(airflow->GetIntegral(t0, t1, 1));
    m.meanAirflow = m.volume / m.duration;
  }
  return m;
}

}  // namespace sustora
