/*
 * Turns the samples of a signal in a time window into polyline points for a plot. MakeSignalRows
 * first fixes how codes map to rows, and each of the three builders then sends its codes through
 * SignalRows::Row. SignalEnvelope is an optional table of block extremes that BuildEnvelopePoints
 * uses when it was built for the same samples. The builders write into the caller's array and
 * return the number of points, 0 when the signal has no data.
 */
#include "SignalPoints.h"

#include <algorithm>

namespace torvi::graph {

short SignalRows::Row(int code) const {
  if (code < c0) code = c0;
  if (code > c1) code = c1;
  // With top 10, height 100, c0 = 0, c1 = 200 and k = 0.5, code 200 gives row 10, code 50 gives
  // row 85 (75.5 cut to 75) and code 0 gives row 110. The 0.5 rounds to the nearest row.
  return static_cast<short>(top + static_cast<int>(height + 0.5f - (code - c0) * k));
}

namespace {

// The code of a scale bound, not limited to 16 bits: a scale wider than what the signal can
// hold (0..2000 Hz over an F0 signal whose full scale is 140 Hz) keeps its true code, or the
// plot would be stretched and its axis misread.
int BoundCode(const DataSignal& signal, float value) {
  if (signal.GetRange() == 0) return signal.GetZero();
  const double code = static_cast<double>(value) / signal.GetRange() * signal.GetSpan() + signal.GetZero();
  // Only NaN differs from itself; it would pass through the clamp and make the cast to int
  // undefined.
  if (code != code) return signal.GetZero();
  // The limits keep the cast valid and also let the difference of two bounds, at most 2e9, fit in
  // an int.
  return static_cast<int>(std::clamp(code, -1e9, 1e9));
}

}  // namespace

SignalRows MakeSignalRows(const DataSignal& signal, float y0, float y1, int plotTop, int plotHeight) {
  SignalRows rows;
  rows.top = plotTop;
  rows.height = plotHeight;
  rows.c0 = BoundCode(signal, y0);
  rows.c1 = BoundCode(signal, y1);
  if (rows.c0 == rows.c1) rows.c1 = static_cast<short>(signal.GetAcq().largestCode & 0xFFFF);
  // If the bounds are still equal, k = 0 avoids a division by zero and puts every code on the row
  // top + height.
  rows.k = rows.c1 != rows.c0 ? static_cast<float>(plotHeight) / static_cast<float>(rows.c1 - rows.c0) : 0;
  return rows;
}

// Keeps the pointer and does not copy the samples, so they must outlive the table. IsFor compares
// only address and count: samples changed in place need a new Build. The block count is rounded
// up, so 300 samples give 3 blocks, the last holding 44.
void SignalEnvelope::Build(const short* samples, unsigned count) {
  samples_ = samples;
  count_ = count;
  const unsigned blocks = (count + kBlock - 1) / kBlock;
  minima_.assign(blocks, 32767);
  maxima_.assign(blocks, -32768);
  for (unsigned b = 0; b < blocks; ++b) {
    const short* p = samples + static_cast<size_t>(b) * kBlock;
    const short* e = samples + std::min<size_t>(count, static_cast<size_t>(b + 1) * kBlock);
    short lo = 32767, hi = -32768;
    for (; p < e; ++p) {
      lo = std::min(lo, *p);
      hi = std::max(hi, *p);
    }
    minima_[b] = lo;
    maxima_[b] = hi;
  }
}

void SignalEnvelope::Range(unsigned lo, unsigned hi, short& minimum, short& maximum) const {
  short mn = 32767, mx = -32768;
  auto scan = [&](unsigned a, unsigned b) {  // samples a to b - 1
    for (unsigned i = a; i < b; ++i) {
      mn = std::min(mn, samples_[i]);
      mx = std::max(mx, samples_[i]);
    }
  };
  // Samples 100 to 400 give end = 401, firstBlock = 1 and lastBlock = 3: samples 100 to 127 are
  // scanned, blocks 1 and 2 come from the table, and 384 to 400 are scanned. The caller must keep
  // hi below the sample count.
  const unsigned end = hi + 1;
  const unsigned firstBlock = (lo + kBlock - 1) / kBlock, lastBlock = end / kBlock;
  if (firstBlock >= lastBlock) {
    scan(lo, end);
  } else {
    scan(lo, firstBlock * kBlock);
    for (unsigned b = firstBlock; b < lastBlock; ++b) {
      mn = std::min(mn, minima_[b]);
      mx = std::max(mx, maxima_[b]);
    }
    scan(lastBlock * kBlock, end);
  }
  minimum = mn;
  maximum = mx;
}

int BuildColumnPoints(const DataSignal& signal, const SignalRows& rows, int left, int width, unsigned i0,
                      float spp, CPoint* out) {
  const unsigned n = signal.GetSampleCount();
  const short* data = signal.GetData();
  if (n == 0 || data == nullptr) return 0;
  for (int i = 0; i < width; ++i) {
    // The offset is computed afresh from i, so rounding errors do not add up across the columns.
    unsigned long long s = i0 + static_cast<unsigned long long>(i * spp + 0.5f);
    if (s > n - 1) s = n - 1;
    out[i] = CPoint(left + i, rows.Row(data[s]));
  }
  return width;
}

int BuildEnvelopePoints(const DataSignal& signal, const SignalRows& rows, int left, int width, unsigned i0,
                        float spp, CPoint* out, const SignalEnvelope* envelope) {
  const unsigned n = signal.GetSampleCount();
  const short* data = signal.GetData();
  if (n == 0 || data == nullptr) return 0;
  const bool fast = envelope != nullptr && envelope->IsFor(data, n);
  for (int i = 0; i < width; ++i) {
    unsigned long long lo = i0 + static_cast<unsigned long long>(i * spp + 0.5f);
    // The last sample of a column is also the first of the next, so neighbouring strokes join:
    // with spp = 4 and i0 = 0, column 0 covers samples 0 to 4 and column 1 covers 4 to 8.
    unsigned long long hi = i0 + static_cast<unsigned long long>((i + 1) * spp + 0.5f);
    if (hi > n - 1) hi = n - 1;
    // A column past the signal's end repeats the last sample rather than a full-height stroke.
    if (lo > hi) lo = hi;
    short mn = 32767, mx = -32768;
    if (fast) {
      envelope->Range(static_cast<unsigned>(lo), static_cast<unsigned>(hi), mn, mx);
    } else {
      for (unsigned long long s = lo; s <= hi; ++s) {
        mn = std::min(mn, data[s]);
        mx = std::max(mx, data[s]);
      }
    }
    out[2 * i] = CPoint(left + i, rows.Row(mn));
    out[2 * i + 1] = CPoint(left + i, rows.Row(mx));
  }
  return 2 * width;
}

namespace {
// The code at time t, interpolated between sample o and the next one (o alone when last).
int CodeAt(const DataSignal& signal, const short* data, unsigned n, unsigned o, float t) {
  if (o + 1 >= n) return data[o];
  const float to = signal.IndexToMs(o), t1 = signal.IndexToMs(o + 1);
  const float slope = (static_cast<float>(data[o + 1]) - data[o]) / (t1 - to);
  return static_cast<int>(slope * t + data[o] - slope * to);
}
}  // namespace

int BuildSamplePoints(const DataSignal& signal, const SignalRows& rows, int left, int width, float t0, float t1,
                      CPoint* out, int capacity) {
  const unsigned n = signal.GetSampleCount();
  const short* data = signal.GetData();
  // The negated comparison also turns away a NaN time, and a capacity of 2 is the least that holds
  // both ends.
  if (n == 0 || data == nullptr || !(t1 > t0) || width < 1 || capacity < 2) return 0;
  // Pixels per ms, with width - 1 so that t1 falls on the last column: 100 ms over 201 columns
  // gives 2.
  const float m = static_cast<float>(width - 1) / (t1 - t0);
  unsigned o = std::min(signal.MsToIndex(t0), n - 1);
  unsigned e = std::min(signal.MsToIndex(t1), n - 1);
  int count = 0;
  out[count++] = CPoint(left, rows.Row(CodeAt(signal, data, n, o, t0)));
  // One place stays free for the end point; when the array fills up, the line runs straight from
  // the last stored sample to the right edge.
  for (unsigned i = o + 1; i <= e && count < capacity - 1; ++i) {
    const short x = static_cast<short>(static_cast<int>((signal.IndexToMs(i) - t0) * m + 0.5f));
    out[count++] = CPoint(left + x, rows.Row(data[i]));
  }
  out[count++] = CPoint(left + width - 1, rows.Row(CodeAt(signal, data, n, e, t1)));
  return count;
}

}  // namespace torvi::graph
