// The one visible time window of a process: every temporal graph publishes its window changes
// here and adopts the window at its next idle pass; the engine reads and sets it. Made on first
// use, deleted when the last temporal graph leaves or when the view frees it.
#pragma once

#include <vector>

#include "WinTypes.h"

class GraphTemporal;

class SharedTimeWindow {
 public:
  float start;  // ms; unset (-FLT_MAX, FLT_MAX) when made
  float end;
  std::vector<GraphTemporal*> graphs;  // joined graphs

  // The object, made on first use with an unset window and no graphs.
  static SharedTimeWindow* Create();
  // The object when it exists, else null (nothing is made).
  static SharedTimeWindow* Find();
  // Copies the window (making the object when needed); whether both ends are set.
  static BOOL Get(float& t0, float& t1);
  // Stores both values as given; the graphs follow at their next idle pass.
  static void Set(float t0, float t1);
  // A graph whose window is set (t0, t1 not unset) and which joins first sets the window.
  static void Join(GraphTemporal* graph, float t0, float t1);
  static void Leave(GraphTemporal* graph);
  static void Free();
  int GraphCount() const { return static_cast<int>(graphs.size()); }

 private:
  SharedTimeWindow();
};
