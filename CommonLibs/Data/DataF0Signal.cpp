/*
 * Builds a sampled F0 signal from pitch period records by collecting them as curve points.
 */
#include "DataF0Signal.h"

#include "DataCurve.h"

std::unique_ptr<DataSignal> F0SignalFromPeriods(const PitchPeriod* periods, int count, unsigned rate,
                                                float durationMs) {
  // The negated comparison also rejects a NaN duration.
  if (periods == nullptr || count <= 0 || rate == 0 || !(durationMs > 0)) return nullptr;
  DataCurve points;
  // Sorted adding puts points in time order whatever the records' order.
  for (int i = 0; i < count; ++i) points.AddPoint(periods[i].start, periods[i].f0, 1);
  auto f0 = std::make_unique<DataSignal>(FourCC("f0  "), rate, durationMs, &points, 0);
  f0->SetPitchPeriods(periods, static_cast<unsigned>(count));
  return f0;
}
