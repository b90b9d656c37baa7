// The points of an oscillogram: a signal's samples in a time window turned into a polyline of
// at most 2 x plot width + 2 points, one sample per column, a minimum/maximum pair per column
// (the envelope), or every sample with the window's ends interpolated. Plain functions over a
// signal and the plot's geometry, so the graph only selects pens and draws.
#pragma once

#include <vector>

#include "CPoint.h"
#include "DataSignal.h"

namespace torvi::graph {

// Maps sample codes to rows of the plot: the top code c1 on the plot's top row, c0 one row
// below its bottom; codes beyond are clamped.
struct SignalRows {
  int top = 0;
  int height = 0;
  int c0 = 0;
  int c1 = 0;
  float k = 0;
  short Row(int code) const;
};
// Rows of the visible vertical range [y0, y1] of a signal over a plot height.
SignalRows MakeSignalRows(const DataSignal& signal, float y0, float y1, int plotTop, int plotHeight);

// Minimum and maximum of fixed blocks of samples, so that an envelope of a long signal visits
// the samples of a column's edges and the blocks between instead of every sample.
class SignalEnvelope {
 public:
  static constexpr unsigned kBlock = 128;
  void Build(const short* samples, unsigned count);
  bool IsFor(const short* samples, unsigned count) const { return samples == samples_ && count == count_ && count != 0; }
  void Clear() { samples_ = nullptr; count_ = 0; minima_.clear(); maxima_.clear(); }
  // Minimum and maximum of samples lo to hi, both included.
  void Range(unsigned lo, unsigned hi, short& minimum, short& maximum) const;

 private:
  const short* samples_ = nullptr;
  unsigned count_ = 0;
  std::vector<short> minima_, maxima_;
};

// One sample per column for spp samples per pixel from sample i0: width points.
int BuildColumnPoints(const DataSignal& signal, const SignalRows& rows, int left, int width, unsigned i0,
                      float spp, CPoint* out);
// A minimum and a maximum per column: 2 x width points. A column past the last sample shows
// the last sample. The envelope, when given and built for the signal, speeds up long columns.
int BuildEnvelopePoints(const DataSignal& signal, const SignalRows& rows, int left, int width, unsigned i0,
                        float spp, CPoint* out, const SignalEnvelope* envelope = nullptr);
// Every sample of the window [t0, t1] ms and the window's two ends interpolated, from the
// plot's left edge to its right edge; at most capacity points. Returns the number made.
int BuildSamplePoints(const DataSignal& signal, const SignalRows& rows, int left, int width, float t0, float t1,
                      CPoint* out, int capacity);

}  // namespace torvi::graph
