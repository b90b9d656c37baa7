// The record of a recording drawing context: every drawing call with its arguments and the whole
// context state at the time, so tests of graphs and pages can check what was drawn and how
// without looking at pixels.
#pragma once

#include <string>
#include <vector>

#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"
#include "CPoint.h"
#include "CRect.h"

namespace torvi::ui {

// What a context holds while it draws.
struct DcState {
  PenDesc pen;
  BrushDesc brush;
  FontDesc font;
  UINT textAlign = 0;
  int bkMode = 2;  // OPAQUE
  COLORREF bkColor = 0xFFFFFF;
  COLORREF textColor = 0;
  int rop2 = 13;  // R2_COPYPEN
  CPoint viewportOrg;
  bool hasClip = false;
  CRect clip;  // device pixels, right and bottom outside
  CPoint position;  // current position of MoveTo/LineTo, logical
};

struct DrawCall {
  std::string name;       // "LineTo", "Rectangle", "TextOut", "ExtTextOut", "BitBlt" ...
  std::vector<int> args;  // logical coordinates, options and raster codes, in call order
  std::string text;       // text output: the text as given (CP1252)
  DcState state;
  std::string ToString() const;
};

class DrawingLog {
 public:
  std::vector<DrawCall> calls;

  void Clear() { calls.clear(); }
  // The calls of that name, in order.
  std::vector<DrawCall> Named(const std::string& name) const;
  // The text output calls (TextOut and ExtTextOut) whose text is the given one.
  std::vector<DrawCall> TextCalls(const std::string& text) const;
  std::string ToString() const;
};

}  // namespace torvi::ui
