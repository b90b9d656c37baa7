// The process-wide list of live graphs, in creation order, with the graph that receives mouse
// events first. Made with the first graph and deleted with the last one.
#pragma once

#include <vector>

#include "CPoint.h"
#include "WinTypes.h"

class Graph;

struct GraphRegistry {
  std::vector<Graph*> graphs;  // live graphs in creation order
  Graph* focus = nullptr;      // receives mouse events first; null for none
  CPoint lastPoint;            // of the last mouse event dispatched
  UINT lastFlags = 0;          // key and button flags of the last mouse event dispatched
  int lentContexts = 0;        // window contexts handed out by Graph::GetDC and not yet returned

  GraphRegistry() { graphs.reserve(100); }
  int Count() const { return static_cast<int>(graphs.size()); }
};
