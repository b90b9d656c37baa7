// What the two-dimensional graphs of a process share: the unit names (a unit id is an index
// here), the live graphs, the markers, the marker being dragged and the one that changed last,
// and the selection band with the graph that carries it. Made by the first two-dimensional
// graph or marker, deleted with the last graph (which deletes every marker).
#pragma once

#include <string>
#include <vector>

#include "GraphScale.h"

class Graph2D;
class GraphMarker;

struct Graph2DRegistry {
  std::vector<std::string> unitNames;
  std::vector<Graph2D*> graphs;        // in creation order
  std::vector<GraphMarker*> markers;   // in creation order
  GraphMarker* changedMarker = nullptr;
  GraphMarker* draggedMarker = nullptr;
  int nextMarkerId = 0;
  Graph2D* selectionOwner = nullptr;
  float selectionStart = torvi::graph::kUnsetLow;  // where the press was
  float selectionEnd = torvi::graph::kUnsetHigh;

  Graph2DRegistry() {
    unitNames.reserve(10);
    graphs.reserve(50);
    markers.reserve(100);
  }
};
