// A pen: style (solid, dash, dot, null, inside frame), width in pixels and colour.
#pragma once

#include "CGdiObject.h"

struct PenDesc {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool operator==(const PenDesc&) const = default;
};

class CPen : public CGdiObject {
  DECLARE_RUNTIME_CLASS(CPen, CGdiObject)

 public:
  CPen() : CGdiObject(Kind::Pen) {}
  CPen(int style, int width, COLORREF color) : CGdiObject(Kind::Pen) { CreatePen(style, width, color); }

  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL IsCreated() const override { return created_ ? TRUE : FALSE; }
  const PenDesc& Desc() const { return desc_; }
  void DeleteObject() { created_ = false; }

 private:
  PenDesc desc_;
  bool created_ = false;
};
