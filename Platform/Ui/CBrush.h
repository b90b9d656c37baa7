// A brush: solid colour or hollow (no fill).
#pragma once

#include "CGdiObject.h"

struct BrushDesc {
  int style = BS_SOLID;
  COLORREF color = 0xFFFFFF;
  bool operator==(const BrushDesc&) const = default;
};

class CBrush : public CGdiObject {
  DECLARE_RUNTIME_CLASS(CBrush, CGdiObject)

 public:
  CBrush() : CGdiObject(Kind::Brush) {}
  explicit CBrush(COLORREF color) : CGdiObject(Kind::Brush) { CreateSolidBrush(color); }

  BOOL CreateSolidBrush(COLORREF color);
  // A brush that fills nothing (the hollow stock brush).
  BOOL CreateHollowBrush();
  BOOL IsCreated() const override { return created_ ? TRUE : FALSE; }
  const BrushDesc& Desc() const { return desc_; }
  void DeleteObject() { created_ = false; }

 private:
  BrushDesc desc_;
  bool created_ = false;
};
