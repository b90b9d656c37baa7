// A logical palette. The suite draws on true-colour targets only, where selecting and realising
// a palette changes nothing; the object exists so that code written for palettes keeps its shape.
#pragma once

#include "CGdiObject.h"

class CPalette : public CGdiObject {
  DECLARE_RUNTIME_CLASS(CPalette, CGdiObject)

 public:
  CPalette() : CGdiObject(Kind::Palette) {}
  BOOL CreateHalftonePalette() { created_ = true; return TRUE; }
  BOOL IsCreated() const override { return created_ ? TRUE : FALSE; }

 private:
  bool created_ = false;
};
