// The EGG oscillogram of the EGG program's signal page: a signal graph that, once zoomed in below
// 10 samples per pixel, marks every voiced glottal cycle with short ticks: the cycle boundaries
// hanging from the top edge, the closing and opening instants of its closed phase rising from the
// bottom edge.
#pragma once

#include <functional>
#include <vector>

#include "CRect.h"
#include "DataSignal.h"
#include "GraphSignal.h"

// One tick: a vertical line at x from y1 towards y2 (y2 itself not drawn, as the platform draws
// lines).
struct EggTickSegment {
  int x = 0;
  int y1 = 0;
  int y2 = 0;
  bool operator==(const EggTickSegment&) const = default;
};

// Where the ticks go: the plot rectangle, the visible window in ms, the pixel offset of a time
// within the plot (-1 outside the window) and the two kinds of ticks.
struct EggTickFrame {
  CRect plot;
  float t0 = 0;
  float t1 = 0;
  std::function<int(float)> column;
  int topTicks = 0;
  int bottomTicks = 0;
};

// The ticks of the cycles (in time order) on the EGG for that frame: none at 10 or more samples
// per pixel or on a plot without width; for each visible voiced cycle its start at the top, its
// closing and opening instants at the bottom when its closed quotient was measured, and its end at
// the top when an unvoiced cycle follows.
std::vector<EggTickSegment> EggTickSegments(const EggCycle* cycles, int count, const DataSignal& egg,
                                            const EggTickFrame& frame);

class GraphEggTicked : public GraphSignal {
 public:
  // The graph draws egg (owned when ownsSignal) with no cycles until SetTicks.
  GraphEggTicked(DataSignal* egg, BOOL ownsSignal, int topTicks, int bottomTicks);
  ~GraphEggTicked() override;

  // Copies the records, so the caller may free or replace its own at once; a null array or a
  // count of 0 removes the ticks.
  void SetTicks(int count, const EggCycle* cycles);
  void SetTopTicks(int on);
  void SetBottomTicks(int on);
  int GetTopTicks() const { return topTicks_; }
  int GetBottomTicks() const { return bottomTicks_; }
  int GetTickCount() const { return static_cast<int>(cycles_.size()); }

  // The record holding t, or the record before the gap holding t; 0 before the first record, the
  // last after the last; -1 without records.
  int FindTick(float t) const;
  // The ticks for the graph's window and plot as they stand.
  std::vector<EggTickSegment> TickSegments();

  void Draw(CDC* pDC) override;

 private:
  std::vector<EggCycle> cycles_;
  int topTicks_ = 0;
  int bottomTicks_ = 0;
};
