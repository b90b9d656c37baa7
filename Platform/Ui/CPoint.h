// A point in pixels (or logical units), as the drawing and mouse interfaces pass it.
#pragma once

#include "WinTypes.h"

class CPoint {
 public:
  LONG x = 0;
  LONG y = 0;

  CPoint() = default;
  CPoint(int initX, int initY) : x(initX), y(initY) {}

  void Offset(int dx, int dy) { x += dx; y += dy; }
  bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const CPoint& other) const { return !(*this == other); }
  CPoint operator+(const CPoint& other) const { return CPoint(x + other.x, y + other.y); }
  CPoint operator-(const CPoint& other) const { return CPoint(x - other.x, y - other.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint& operator+=(const CPoint& other) { x += other.x; y += other.y; return *this; }
};
