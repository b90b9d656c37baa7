/*
 * Keeps one time window for the process in g_window, together with the list of graphs that use it.
 * Get, Set and Join make the object when it is missing; Leave and Free delete it, after which a
 * pointer from Create or Find is dead and the next use starts with an unset window.
 */
#include "SharedTimeWindow.h"

#include <algorithm>

#include "DebugAssert.h"
#include "GraphScale.h"

namespace {
SharedTimeWindow* g_window = nullptr;
}

using torvi::graph::kUnsetHigh;
using torvi::graph::kUnsetLow;

SharedTimeWindow::SharedTimeWindow() : start(kUnsetLow), end(kUnsetHigh) {}

SharedTimeWindow* SharedTimeWindow::Create() {
  if (g_window == nullptr) g_window = new SharedTimeWindow;
  return g_window;
}

SharedTimeWindow* SharedTimeWindow::Find() { return g_window; }

BOOL SharedTimeWindow::Get(float& t0, float& t1) {
  SharedTimeWindow* w = Create();
  t0 = w->start;
  t1 = w->end;
  return (t0 > kUnsetLow && t1 < kUnsetHigh) ? TRUE : FALSE;
}

void SharedTimeWindow::Set(float t0, float t1) {
  SharedTimeWindow* w = Create();
  w->start = t0;
  w->end = t1;
}

void SharedTimeWindow::Join(GraphTemporal* graph, float t0, float t1) {
  SharedTimeWindow* w = Create();
  if (w->graphs.empty()) {
    w->graphs.reserve(100);
    // A window stored by Set before the first graph joins is replaced here if that graph brings
    // both ends.
    if (t0 > kUnsetLow && t1 < kUnsetHigh) {
      w->start = t0;
      w->end = t1;
    }
  }
  w->graphs.push_back(graph);
}

void SharedTimeWindow::Leave(GraphTemporal* graph) {
  // The view may have freed the window before its graphs die.
  if (g_window == nullptr) return;
  ASSERT(!g_window->graphs.empty());
  auto it = std::find(g_window->graphs.begin(), g_window->graphs.end(), graph);
  ASSERT(it != g_window->graphs.end());
  // One entry goes per call, so a graph that joined twice has to leave twice.
  if (it != g_window->graphs.end()) g_window->graphs.erase(it);
  if (g_window->graphs.empty()) Free();
}

void SharedTimeWindow::Free() {
  delete g_window;
  g_window = nullptr;
}
