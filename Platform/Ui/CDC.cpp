/*
 * Carries out drawing calls over a back end that does the painting. Setters and selections change
 * only state_ and the current object pointers, except that a selected bitmap also goes to the back
 * end. A drawing call first checks for a back end, then logs itself with the state in force, then
 * hands that state and its arguments on. The order matters, because a recording must show the
 * state the call was made with. DeleteDC drops the back end, and CreateCompatibleDC supplies a new
 * one and resets the state.
 */
#include "CDC.h"

#include <cstdio>

#include "DebugAssert.h"
#include "DrawingBackEnd.h"

namespace {

// The cast is unchecked, so the index must name a stock object of class T, as BLACK_PEN does for
// CPen.
template <typename T>
T* Stock(int index) {
  return static_cast<T*>(GetStockObject(index));
}

// The bitmap a fresh memory context holds (none to draw into).
CBitmap* DefaultBitmap() {
  // One instance is shared by all contexts. Its address is the mark by which SelectObject knows
  // that no real bitmap is selected.
  static CBitmap bitmap;
  return &bitmap;
}

}  // namespace

CDC::CDC() = default;

// Takes over the back end and starts with the stock objects. bitmap_ stays null here, unlike in a
// context made by CreateCompatibleDC.
CDC::CDC(std::unique_ptr<torvi::ui::DrawingBackEnd> backEnd) : backEnd_(std::move(backEnd)) {
  pen_ = Stock<CPen>(BLACK_PEN);
  brush_ = Stock<CBrush>(WHITE_BRUSH);
  font_ = Stock<CFont>(SYSTEM_FONT);
  state_.pen = pen_->Desc();
  state_.brush = brush_->Desc();
  state_.font = font_->Desc();
}

CDC::~CDC() { DeleteDC(); }

std::unique_ptr<CDC> CDC::CreateRecording(torvi::ui::DrawingLog* log, int technology, int dpi, CSize size) {
  return std::make_unique<CDC>(torvi::ui::MakeRecordingBackEnd(log, technology, dpi, size));
}

// The old back end is released first, so a failure leaves the context empty rather than as it was.
BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  DeleteDC();
  std::unique_ptr<torvi::ui::DrawingBackEnd> backEnd;
  if (pDC != nullptr && pDC->backEnd_ != nullptr) {
    backEnd = pDC->backEnd_->MakeCompatible();
  } else {
    backEnd = torvi::ui::MakeRasterMemoryBackEnd();
  }
  if (!backEnd) return FALSE;
  backEnd_ = std::move(backEnd);
  // Drops the clip, origin and colours of an earlier use, so that the context starts fresh.
  state_ = torvi::ui::DcState();
  pen_ = Stock<CPen>(BLACK_PEN);
  brush_ = Stock<CBrush>(WHITE_BRUSH);
  font_ = Stock<CFont>(SYSTEM_FONT);
  bitmap_ = DefaultBitmap();
  palette_ = nullptr;
  state_.pen = pen_->Desc();
  state_.brush = brush_->Desc();
  state_.font = font_->Desc();
  return TRUE;
}

// Flushes before the back end goes, so that pending drawing is completed. The selected objects are
// not deleted; they belong to others. A second call answers FALSE.
BOOL CDC::DeleteDC() {
  if (!backEnd_) return FALSE;
  backEnd_->Flush();
  backEnd_.reset();
  return TRUE;
}

BOOL CDC::IsPrinting() const { return GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER ? TRUE : FALSE; }

BOOL CDC::IsRecording() const { return backEnd_ && backEnd_->Log() != nullptr ? TRUE : FALSE; }

// The pointer is kept to be handed back at the next selection, while drawing uses the description
// taken here. A null pen is refused and the current one stays.
CPen* CDC::SelectObject(CPen* pen) {
  if (pen == nullptr) return nullptr;
  CPen* old = pen_;
  pen_ = pen;
  state_.pen = pen->Desc();
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (brush == nullptr) return nullptr;
  CBrush* old = brush_;
  brush_ = brush;
  state_.brush = brush->Desc();
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  if (font == nullptr) return nullptr;
  CFont* old = font_;
  font_ = font;
  state_.font = font->Desc();
  return old;
}

// Null selects the default bitmap, which releases the caller's bitmap from the context. Unlike
// pens, brushes and fonts, a bitmap needs a back end.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!backEnd_) return nullptr;
  if (bitmap == nullptr) bitmap = DefaultBitmap();
  CBitmap* old = bitmap_;
  bitmap_ = bitmap;
  backEnd_->SelectBitmap(bitmap == DefaultBitmap() ? nullptr : bitmap);
  return old;
}

// Picks the typed overload by the object's kind. Null stops here and does not reach the bitmap
// overload, where it would mean the default bitmap.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (object == nullptr) return nullptr;
  switch (object->GetKind()) {
    case CGdiObject::Kind::Pen: return SelectObject(static_cast<CPen*>(object));
    case CGdiObject::Kind::Brush: return SelectObject(static_cast<CBrush*>(object));
    case CGdiObject::Kind::Font: return SelectObject(static_cast<CFont*>(object));
    case CGdiObject::Kind::Bitmap: return SelectObject(static_cast<CBitmap*>(object));
    case CGdiObject::Kind::Palette: return SelectPalette(static_cast<CPalette*>(object), FALSE);
  }
  return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }

// Only remembers the palette, null included; drawing does not use it and the second argument is
// ignored.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL) {
  CPalette* old = palette_;
  palette_ = palette;
  return old;
}

UINT CDC::RealizePalette() { return 0; }

UINT CDC::SetTextAlign(UINT flags) {
  UINT old = state_.textAlign;
  state_.textAlign = flags;
  return old;
}

int CDC::SetBkMode(int mode) {
  int old = state_.bkMode;
  state_.bkMode = mode;
  return old;
}

// Keeps the low 24 bits, so 0x02123456 is stored, and later returned, as 0x123456.
COLORREF CDC::SetBkColor(COLORREF color) {
  COLORREF old = state_.bkColor;
  state_.bkColor = color & 0xFFFFFF;
  return old;
}

COLORREF CDC::SetTextColor(COLORREF color) {
  COLORREF old = state_.textColor;
  state_.textColor = color & 0xFFFFFF;
  return old;
}

// A mode outside 1 to 16 is ignored; the answer is the current mode either way.
int CDC::SetROP2(int mode) {
  int old = state_.rop2;
  if (mode >= 1 && mode <= 16) state_.rop2 = mode;
  return old;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = state_.viewportOrg;
  state_.viewportOrg = CPoint(x, y);
  return old;
}

// The clip is kept in device coordinates, so a later SetViewportOrg does not move it. With origin
// (10, 20), the rectangle (0, 0, 50, 40) becomes (10, 20, 60, 60); cutting that with device (40,
// 0, 100, 50) leaves (40, 20, 60, 50). An empty result still counts as a clip, and RectVisible
// then answers FALSE.
int CDC::IntersectClipRect(const CRect& rect) {
  CRect device = rect;
  device.NormalizeRect();
  device.OffsetRect(state_.viewportOrg);
  if (state_.hasClip) {
    CRect both;
    both.IntersectRect(state_.clip, device);
    state_.clip = both;
  } else {
    state_.clip = device;
    state_.hasClip = true;
  }
  // Logged after the change, so the recorded state holds the new clip, while the arguments stay
  // logical as given.
  Log("IntersectClipRect", {rect.left, rect.top, rect.right, rect.bottom});
  return state_.clip.IsRectEmpty() ? 1 : 2;  // NULLREGION or SIMPLEREGION
}

int CDC::SelectClipRgn(std::nullptr_t) {
  state_.hasClip = false;
  state_.clip = CRect();
  Log("SelectClipRgn", {});
  return 2;
}

// Tests the clip first and asks the back end only about the part of the rectangle that is left.
BOOL CDC::RectVisible(const CRect& rect) const {
  if (!backEnd_) return FALSE;
  CRect device = rect;
  device.NormalizeRect();
  device.OffsetRect(state_.viewportOrg);
  if (state_.hasClip) {
    CRect both;
    if (!both.IntersectRect(state_.clip, device)) return FALSE;
    device = both;
  }
  return backEnd_->RectVisible(device) ? TRUE : FALSE;
}

// Does nothing unless the back end records. Text and state are stored in the entry, so later
// changes to the context leave it alone.
void CDC::Log(const char* name, std::initializer_list<int> args, std::string_view text) {
  if (!backEnd_) return;
  torvi::ui::DrawingLog* log = backEnd_->Log();
  if (log == nullptr) return;
  torvi::ui::DrawCall call;
  call.name = name;
  call.args.assign(args.begin(), args.end());
  call.text.assign(text.data(), text.size());
  call.state = state_;
  log->calls.push_back(std::move(call));
}

// Log makes the entry and the coordinates are then appended to it: (1, 2), (3, 4) gives 1, 2, 3,
// 4. Callers must have passed CanDraw, since the back end is used unchecked.
void CDC::LogPoints(const char* name, const CPoint* points, int count) {
  Log(name, {});
  torvi::ui::DrawingLog* log = backEnd_->Log();
  if (log == nullptr) return;
  for (int i = 0; i < count; ++i) {
    log->calls.back().args.push_back(points[i].x);
    log->calls.back().args.push_back(points[i].y);
  }
}

// The guard of the drawing calls, which asserts. Queries such as GetPixel test backEnd_ quietly
// instead.
bool CDC::CanDraw() const {
  if (!backEnd_) {
    ASSERT(!"drawing on a context that was not created");
    return false;
  }
  return true;
}

// Not logged: the start point appears in the entry of the LineTo that follows.
CPoint CDC::MoveTo(int x, int y) {
  CPoint old = state_.position;
  state_.position = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  if (!CanDraw()) return FALSE;
  Log("LineTo", {state_.position.x, state_.position.y, x, y});
  backEnd_->Line(state_, state_.position, CPoint(x, y));
  // Moved last, because the log and the back end both need the old position as the start of the
  // line.
  state_.position = CPoint(x, y);
  return TRUE;
}

// Neither starts from the current position nor moves it.
BOOL CDC::Polyline(const CPoint* points, int count) {
  if (!CanDraw() || points == nullptr || count < 2) return FALSE;
  LogPoints("Polyline", points, count);
  // Each segment leaves out its end, which the next segment starts with: the last point alone
  // is not drawn.
  backEnd_->Polyline(state_, points, count);
  return TRUE;
}

BOOL CDC::Polygon(const CPoint* points, int count) {
  if (!CanDraw() || points == nullptr || count < 2) return FALSE;
  LogPoints("Polygon", points, count);
  backEnd_->Polygon(state_, points, count);
  return TRUE;
}

// The log keeps the corners as given; the back end gets them with left and right, top and bottom
// in order.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  if (!CanDraw()) return FALSE;
  Log("Rectangle", {left, top, right, bottom});
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  backEnd_->Rectangle(state_, r);
  return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
  if (!CanDraw()) return FALSE;
  Log("Ellipse", {left, top, right, bottom});
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  backEnd_->Ellipse(state_, r);
  return TRUE;
}

// Uses the brush passed in, not the selected one. A null-style brush is logged but paints nothing.
void CDC::FillRect(const CRect& rect, CBrush* brush) {
  if (!CanDraw() || brush == nullptr) return;
  Log("FillRect", {rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(brush->Desc().color)});
  if (brush->Desc().style == BS_NULL) return;
  backEnd_->Fill(state_, rect, brush->Desc().color);
}

// The background colour in state_ stays unchanged.
void CDC::FillSolidRect(const CRect& rect, COLORREF color) {
  if (!CanDraw()) return;
  Log("FillSolidRect", {rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(color & 0xFFFFFF)});
  backEnd_->Fill(state_, rect, color & 0xFFFFFF);
}

// Answers the colour asked for, without reading the pixel back.
COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  if (!CanDraw()) return CLR_INVALID;
  Log("SetPixel", {x, y, static_cast<int>(color & 0xFFFFFF)});
  backEnd_->SetPixel(state_, CPoint(x, y), color & 0xFFFFFF);
  return color & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
  if (!backEnd_) return CLR_INVALID;
  return backEnd_->GetPixel(state_, CPoint(x, y));
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  if (!CanDraw()) return FALSE;
  Log("PatBlt", {x, y, width, height, static_cast<int>(rop)});
  backEnd_->PatBlt(state_, CRect(x, y, x + width, y + height), rop);
  return TRUE;
}

// The source's state is not passed on, so its origin is added here: with source origin (-100, 0),
// xSrc 120 reads from column 20. A null source is passed on as null.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
  if (!CanDraw()) return FALSE;
  Log("BitBlt", {x, y, width, height, xSrc, ySrc, static_cast<int>(rop)});
  torvi::ui::DrawingBackEnd* src = source != nullptr ? source->backEnd_.get() : nullptr;
  CPoint srcOrg(xSrc, ySrc);
  if (source != nullptr) srcOrg += source->state_.viewportOrg;
  backEnd_->BitBlt(state_, CRect(x, y, x + width, y + height), src, srcOrg, rop);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, std::string_view text) {
  if (!CanDraw()) return FALSE;
  Log("TextOut", {x, y}, text);
  backEnd_->Text(state_, CPoint(x, y), 0, nullptr, text);
  return TRUE;
}

// The log entry has seven numbers with a rectangle and three without.
BOOL CDC::ExtTextOut(int x, int y, UINT options, const CRect* rect, std::string_view text) {
  if (!CanDraw()) return FALSE;
  if (rect != nullptr)
    Log("ExtTextOut", {x, y, static_cast<int>(options), rect->left, rect->top, rect->right, rect->bottom}, text);
  else
    Log("ExtTextOut", {x, y, static_cast<int>(options)}, text);
  backEnd_->Text(state_, CPoint(x, y), options, rect, text);
  return TRUE;
}

// Measures with the font selected now, so select the font before laying out text.
CSize CDC::GetTextExtent(std::string_view text) const {
  if (!backEnd_) return CSize();
  return backEnd_->TextExtent(state_.font, text);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
  if (!backEnd_ || metrics == nullptr) return FALSE;
  *metrics = backEnd_->Metrics(state_.font);
  return TRUE;
}

int CDC::GetDeviceCaps(int index) const { return backEnd_ ? backEnd_->DeviceCaps(index) : 0; }

void CDC::Flush() {
  if (backEnd_) backEnd_->Flush();
}
