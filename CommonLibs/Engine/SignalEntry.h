// One signal of an analysis document as the engine holds it: where it came from, its id (unique
// over the engine's life), the take it belongs to, and the graphs that show it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DataSignal.h"

class Graph;

struct SignalEntry {
  std::string path;  // the file the signal came from, or the name given to a derived signal
  int id = 0;
  int take = 0;
  std::vector<Graph*> graphs;  // not owned
  std::unique_ptr<DataSignal> signal;
};
