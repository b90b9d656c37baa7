/*
 * Draws one line of text in a box, aligned both ways, either on a raised panel or in its own
 * colours. The font is made on demand for the device context in use and kept in font_ until
 * SetRect, GetTextSize or Assign drops it. Text comes from a constructor, SetText or Assign, and
 * textSet_ records that one was given, which AssertValid requires.
 */
#include "GraphText.h"

#include <cstdarg>
#include <cstdio>

#include "DebugAssert.h"
#include "ResourceStrings.h"

GraphText::GraphText(const char* text, const char* face, int size, int hAlign, int vAlign) {
  Init(face, size, hAlign, vAlign);
  // A null text leaves the object unset until SetText is called, whereas an empty string counts as
  // set.
  if (text != nullptr) {
    text_ = text;
    textSet_ = true;
  }
}

GraphText::GraphText(UINT stringId, const char* face, int size, int hAlign, int vAlign) {
  Init(face, size, hAlign, vAlign);
  std::string loaded;
  bool found = torvi::ui::LoadResourceString(stringId, loaded);
  ASSERT(found);
  // If the string is not found, the text stays empty and unset.
  if (found) {
    text_ = loaded;
    textSet_ = true;
  }
}

GraphText::~GraphText() = default;

void GraphText::Init(const char* face, int size, int hAlign, int vAlign) {
  face_ = face != nullptr ? std::string(face).substr(0, 79) : "Arial";
  size_ = size == 0 ? 8 : size;
  hAlign_ = hAlign;
  vAlign_ = vAlign;
}

void GraphText::SetText(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format != nullptr ? format : "", args);
  va_end(args);
  // The result is built in buf first, so the arguments may point into the present text, as in
  // SetText("%s!", GetText()).
  text_ = buf;
  textSet_ = true;
  Invalidate(2);
}

void GraphText::SetFramed(int framed) {
  ASSERT(framed == 0 || framed == 1);
  framed_ = framed != 0 ? 1 : 0;
  Invalidate(2);
}

void GraphText::SetFontSize(int size) {
  ASSERT(size >= 1 && size <= 254);
  if (size >= 1 && size <= 254) size_ = size;
  Invalidate(2);
}

void GraphText::SetTextColor(COLORREF color) {
  ASSERT(color <= 0xFFFFFF);
  textColor_ = color & 0xFFFFFF;
  Invalidate(2);
}

void GraphText::SetBackgroundColor(COLORREF color) {
  // Stored unmasked, unlike the text colour, because values above 0xFFFFFF must survive to mean no
  // background.
  background_ = color;
  Invalidate(2);
}

void GraphText::SetAlignment(int hAlign, int vAlign) {
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  Invalidate(2);
}

void GraphText::MakeFont(CDC* pDC) {
  font_ = std::make_unique<CFont>();
  // CreatePointFont takes tenths of a point, so 8 points are passed as 80, and uses pDC's
  // resolution for the conversion.
  font_->CreatePointFont(size_ * 10, face_.c_str(), pDC);
}

CSize* GraphText::GetTextSize(CSize* out, CDC* pDC) {
  if (out == nullptr) return nullptr;
  *out = CSize();
  CDC* dc = pDC != nullptr ? pDC : GetDC();
  if (dc == nullptr) return out;
  MakeFont(dc);
  CFont* old = dc->SelectObject(font_.get());
  *out = dc->GetTextExtent(text_.empty() ? "Z" : text_);
  // The font must be out of the context before it is deleted below.
  dc->SelectObject(old);
  // The next Draw makes the font again for its own context.
  font_.reset();
  if (pDC == nullptr) ReleaseDC(dc);
  return out;
}

void GraphText::AssertValid() const {
  Graph::AssertValid();
  ASSERT(textSet_);
}

void GraphText::Dump(std::string& out) const {
  Graph::Dump(out);
  out += "Text string : " + text_ + "\n";
}

void GraphText::SetRect(const CRect& rect) {
  Graph::SetRect(rect);
  areaCopy_ = rect;
  font_.reset();
}

void GraphText::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  if (pDC == nullptr) return;
  if (!font_) MakeFont(pDC);
  CFont* oldFont = pDC->SelectObject(font_.get());
  const CRect& a = areaCopy_;
  CSize size = pDC->GetTextExtent(text_);
  int n = static_cast<int>(text_.size());
  // The average character width serves as side margin: 10 characters 60 pixels wide keep 6 pixels
  // from the edge.
  int average = n > 0 ? size.cx / n : 1;

  int x;
  UINT align;
  if (hAlign_ == kCentre) {
    x = a.left + a.Width() / 2;
    align = TA_CENTER;
  } else if (hAlign_ != kLeft) {
    x = a.right - average;
    align = TA_RIGHT;
  } else {
    x = a.left + average;
    align = TA_LEFT;
  }
  int y;
  if (vAlign_ == kCentre)
    y = a.top + a.Height() / 2 - size.cy / 2;
  else if (vAlign_ == kTop)
    y = a.top + 1;
  else
    y = a.bottom - size.cy - 1;
  // y is the top of the text in all three cases. In a box 30 high, centred text 16 high starts 7
  // below the box's top.
  UINT oldAlign = pDC->SetTextAlign(align | TA_TOP);

  if (framed_) {
    CGdiObject* oldPen = pDC->SelectStockObject(NULL_PEN);
    CGdiObject* oldBrush = pDC->SelectStockObject(LTGRAY_BRUSH);
    pDC->Rectangle(a);
    // White along the left and top, black along the right and bottom make the panel look raised.
    pDC->SelectStockObject(WHITE_PEN);
    pDC->MoveTo(a.left + 1, a.bottom);
    pDC->LineTo(a.left + 1, a.top + 1);
    pDC->LineTo(a.right, a.top + 1);
    pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(a.right - 1, a.top);
    pDC->LineTo(a.right - 1, a.bottom - 1);
    pDC->LineTo(a.left, a.bottom - 1);
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    // The framed text uses the context's current text colour; textColor_ and background_ apply
    // only without a frame.
    pDC->ExtTextOut(x, y, ETO_CLIPPED, &a, text_);
    pDC->SetBkMode(oldMode);
    // oldPen was saved before the first stock pen, so this one call undoes all three pen
    // selections.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
  } else {
    COLORREF oldColor = pDC->SetTextColor(textColor_);
    if (background_ <= 0xFFFFFF) {
      COLORREF oldBk = pDC->SetBkColor(background_);
      // ETO_OPAQUE fills the whole box with the background colour, not just the area behind the
      // characters.
      pDC->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &a, text_);
      pDC->SetBkColor(oldBk);
    } else {
      pDC->ExtTextOut(x, y, ETO_CLIPPED, &a, text_);
    }
    pDC->SetTextColor(oldColor);
  }
  pDC->SelectObject(oldFont);
  pDC->SetTextAlign(oldAlign);
}

void GraphText::Assign(const GraphText* other) {
  if (other == nullptr || other == this) return;
  CopyFrom(other);
  text_ = other->text_;
  textSet_ = other->textSet_;
  face_ = other->face_;
  size_ = other->size_;
  hAlign_ = other->hAlign_;
  vAlign_ = other->vAlign_;
  framed_ = other->framed_;
  textColor_ = other->textColor_;
  background_ = other->background_;
  areaCopy_ = other->areaCopy_;
  // The font belongs to one object and is not copied; the next Draw makes one from the copied face
  // and size.
  font_.reset();
}
