// One curve of a curve graph: its points with a colour, a pen width and a draw mode (1 lines,
// 0 dots, 2 filled squares, 3 filled circles; any other value draws nothing).
#pragma once

#include "DataCurve.h"
#include "WinTypes.h"

class GraphCurveItem : public DataCurve {
 public:
  COLORREF color = 127;
  int width = 1;
  int drawMode = 1;

  // The extent of the points' x values (FLT_MAX and -FLT_MAX without points).
  void GetXRange(float* minimum, float* maximum) const;
};
