// A vertical one-pixel line across the plot at one horizontal value (red by default).
#pragma once

#include "GraphMarker.h"

class GraphCursor : public GraphMarker {
 public:
  // A null owner shows the cursor on every graph of that horizontal unit.
  GraphCursor(float x, const char* unit, Graph2D* owner = nullptr);

  void Draw(Graph2D* graph, CDC* pDC) override;
  BOOL IsVisibleOn(Graph2D* graph) override;
  BOOL WasVisibleOn(Graph2D* graph) override;
  BOOL HitTest(Graph2D* graph, float x, float y) override;
  BOOL MatchesGraph(Graph2D* graph) override;
};
