// An interval [x, x + width] of the horizontal axis with a text box: edges and bars just
// outside the plot, the label over the interval's middle (kept within the view).
#pragma once

#include <string>

#include "GraphMarker.h"

class GraphZone : public GraphMarker {
 public:
  GraphZone(const char* text, float x, float width, const char* unit, const char* face = nullptr, int points = 0,
            Graph2D* owner = nullptr);

  float GetWidth() const { return width_; }
  void SetWidth(float width);
  void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* GetText() const { return text_.c_str(); }

  void Draw(Graph2D* graph, CDC* pDC) override;
  BOOL IsVisibleOn(Graph2D* graph) override;
  BOOL WasVisibleOn(Graph2D* graph) override;
  BOOL HitTest(Graph2D* graph, float x, float y) override;
  BOOL MatchesGraph(Graph2D* graph) override;

 private:
  BOOL Meets(float x) const;

  float width_;
  std::string text_;
  std::string face_;
  int points_;
};
