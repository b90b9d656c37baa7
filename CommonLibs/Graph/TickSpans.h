// The walk of the oscillograms that mark records of time spans (F0 periods, glottal cycles) with
// ticks: no ticks at 10 or more samples per pixel, the record holding a time, and the records
// that start within the visible window. The records are read as (start, end) ms pairs in time
// order, wherever the pair sits in the record.
#pragma once

#include <functional>

#include "DataSignal.h"

namespace torvi::graph {

struct TickSpans {
  int count = 0;
  std::function<void(int, float&, float&)> span;  // start and end of record i, ms

  // Any record with `start` and `end` members in ms.
  template <class Record>
  static TickSpans Of(const Record* records, int count) {
    if (records == nullptr || count <= 0) return {};
    return {count, [records](int i, float& start, float& end) {
              start = records[i].start;
              end = records[i].end;
            }};
  }
};

// Whether the window [t0, t1] ms of the signal, on a plot plotWidth pixels wide, is zoomed in
// enough for ticks: fewer than 10 samples per pixel. Never on a plot of no width.
bool TicksShown(const DataSignal& signal, float t0, float t1, int plotWidth);

// The record holding t, or the record before the gap holding t; 0 before the first record, the
// last after the last; -1 without records.
int FindTickSpan(const TickSpans& spans, float t);

// The records to walk for the window [t0, t1]: from the first that starts at or after t0 to the
// last that starts at or before t1 (first > last: none).
struct TickRange {
  int first = 0;
  int last = -1;
};
TickRange VisibleTickSpans(const TickSpans& spans, float t0, float t1);

}  // namespace torvi::graph
