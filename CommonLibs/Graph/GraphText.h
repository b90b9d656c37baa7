// One line of text in a box: page titles, graph labels, the printed title, text, subtitle and
// footer, the recorders' channel names. Optionally framed as a raised light-grey panel.
#pragma once

#include <memory>
#include <string>

#include "GraphBase.h"

class GraphText : public Graph {
  DECLARE_RUNTIME_CLASS(GraphText, Graph)

 public:
  static constexpr int kLeft = 0;
  static constexpr int kRight = 1;
  static constexpr int kCentre = 2;
  static constexpr int kTop = 3;
  static constexpr int kBottom = 4;
  // Text and background colours above this mean "none".
  static constexpr COLORREF kNoColor = 0xFFFFFFFF;

  // A null face means "Arial", a size of 0 means 8 points.
  GraphText(const char* text, const char* face = nullptr, int size = 0, int hAlign = kLeft, int vAlign = kCentre);
  // The text is the program's string of that id.
  GraphText(UINT stringId, const char* face = nullptr, int size = 0, int hAlign = kLeft, int vAlign = kCentre);
  ~GraphText() override;

  // Formats as printf (at most 511 characters); outside text goes in as an argument of "%s".
  void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* GetText() const { return text_.c_str(); }
  void SetFramed(int framed);
  void SetFontSize(int size);
  void SetTextColor(COLORREF color);
  // Above 0xFFFFFF: the text does not fill its area.
  void SetBackgroundColor(COLORREF color);
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF GetTextBackground() const { return background_; }
  void SetAlignment(int hAlign, int vAlign);
  // Width and height of the text (of "Z" when empty) in the font made for pDC, or for the
  // graph's own context when pDC is null.
  CSize* GetTextSize(CSize* out, CDC* pDC = nullptr);

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 2; }
  virtual void Assign(const GraphText* other);

 private:
  void Init(const char* face, int size, int hAlign, int vAlign);
  void MakeFont(CDC* pDC);

  std::unique_ptr<CFont> font_;
  std::string text_;
  bool textSet_ = false;
  std::string face_;
  int size_ = 8;
  int hAlign_ = kLeft;
  int vAlign_ = kCentre;
  int framed_ = 0;
  COLORREF textColor_ = 0;
  COLORREF background_ = kNoColor;
  CRect areaCopy_;
};
