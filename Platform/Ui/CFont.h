// A font: face, height in pixels of the context it was made for, weight, italic and pitch.
// "MS Sans Serif", "Arial", "Times New Roman" and "Courier New" are drawn with metric-compatible
// faces installed with the suite.
#pragma once

#include <string>

#include "CGdiObject.h"

class CDC;

struct FontDesc {
  std::string face = "MS Sans Serif";
  int height = -13;  // negative: character (em) height in pixels; positive: cell height
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixedPitch = false;
  // Stock fonts are sized for the screen's 96 dots per inch and scale with the target, as
  // device fonts do.
  bool screenSized = false;
  bool operator==(const FontDesc&) const = default;
};

class CFont : public CGdiObject {
  DECLARE_RUNTIME_CLASS(CFont, CGdiObject)

 public:
  CFont() : CGdiObject(Kind::Font) {}

  // A font of pointSize tenths of a point for the context's vertical resolution (the screen's
  // 96 dots per inch when no context is given).
  BOOL CreatePointFont(int pointSize, const char* faceName, CDC* pDC = nullptr);
  BOOL CreateFontIndirect(const LOGFONT* logFont);
  BOOL CreateFromDesc(const FontDesc& desc);
  BOOL IsCreated() const override { return created_ ? TRUE : FALSE; }
  const FontDesc& Desc() const { return desc_; }
  void DeleteObject() { created_ = false; }

 private:
  FontDesc desc_;
  bool created_ = false;
};
