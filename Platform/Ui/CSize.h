// A width and height in pixels (or logical units).
#pragma once

#include "WinTypes.h"

class CSize {
 public:
  LONG cx = 0;
  LONG cy = 0;

  CSize() = default;
  CSize(int initCx, int initCy) : cx(initCx), cy(initCy) {}

  bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
  bool operator!=(const CSize& other) const { return !(*this == other); }
};
