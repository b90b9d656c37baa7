// Drawing objects selected into a drawing context: pens, brushes, fonts, bitmaps, palettes.
// Each object holds its logical description; a context turns it into the target's own form when
// it draws, so one object serves screen, printer and picture alike.
#pragma once

#include "Object.h"
#include "WinGdi.h"

class CGdiObject : public CObject {
  DECLARE_RUNTIME_CLASS(CGdiObject, CObject)

 public:
  enum class Kind { Pen, Brush, Font, Bitmap, Palette };
  explicit CGdiObject(Kind kind) : kind_(kind) {}
  Kind GetKind() const { return kind_; }
  // True once the object has been created (a stock object always is).
  virtual BOOL IsCreated() const = 0;

 private:
  Kind kind_;
};

// The process-wide stock object of that index (WHITE_PEN, HOLLOW_BRUSH, ANSI_FIXED_FONT ...);
// null for an index that has none.
CGdiObject* GetStockObject(int index);
