// A cursor with a text box above the plot (yellow and framed while selected).
#pragma once

#include <string>

#include "GraphCursor.h"

class GraphLabelledCursor : public GraphCursor {
 public:
  // face null: "Arial"; points 0: 8.
  GraphLabelledCursor(const char* text, float x, const char* unit, const char* face = nullptr, int points = 0,
                      Graph2D* owner = nullptr);

  void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* GetText() const { return text_.c_str(); }
  void Draw(Graph2D* graph, CDC* pDC) override;

 private:
  std::string text_;
  std::string face_;
  int points_;
};
