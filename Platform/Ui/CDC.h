// A drawing context with the Windows drawing rules the suite's graphs are written for: right
// and bottom edges and line end points excluded, text placed by the top of its cell, selectable
// pens, brushes, fonts and bitmaps, the default state of a fresh context, and raster operations.
// Targets: a recording (the calls and their state, fixed text metrics), 32-bit images (memory
// contexts with a bitmap, a view's backing image), printers and pictures.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "CBitmap.h"
#include "CBrush.h"
#include "CFont.h"
#include "CPalette.h"
#include "CPen.h"
#include "CRect.h"
#include "DrawingLog.h"
#include "Object.h"

namespace torvi::ui {
class DrawingBackEnd;
}

class CDC : public CObject {
  DECLARE_RUNTIME_CLASS(CDC, CObject)

 public:
  // An empty context; CreateCompatibleDC makes it a memory context.
  CDC();
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A recording context that appends every call to log. technology is DT_RASDISPLAY,
  // DT_RASPRINTER or DT_METAFILE; dpi the vertical and horizontal resolution; size the
  // device size in pixels.
  static std::unique_ptr<CDC> CreateRecording(torvi::ui::DrawingLog* log, int technology = 1,
                                              int dpi = 96, CSize size = CSize(1024, 768));
  // A context over a back end of the platform layer (windows, printers, pictures).
  explicit CDC(std::unique_ptr<torvi::ui::DrawingBackEnd> backEnd);

  // A memory context like pDC's target (a 32-bit image context when pDC is null); a bitmap
  // must be selected before drawing.
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();
  BOOL IsValid() const { return backEnd_ != nullptr ? TRUE : FALSE; }
  BOOL IsPrinting() const;
  BOOL IsRecording() const;
  torvi::ui::DrawingBackEnd* BackEnd() const { return backEnd_.get(); }

  // Selection: each returns the object it displaced.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectObject(CGdiObject* object);
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();
  CPen* GetCurrentPen() const { return pen_; }
  CBrush* GetCurrentBrush() const { return brush_; }
  CFont* GetCurrentFont() const { return font_; }
  CBitmap* GetCurrentBitmap() const { return bitmap_; }

  // State: each setter returns the previous value.
  UINT SetTextAlign(UINT flags);
  UINT GetTextAlign() const { return state_.textAlign; }
  int SetBkMode(int mode);
  int GetBkMode() const { return state_.bkMode; }
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return state_.bkColor; }
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return state_.textColor; }
  int SetROP2(int mode);
  int GetROP2() const { return state_.rop2; }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const { return state_.viewportOrg; }
  const torvi::ui::DcState& State() const { return state_; }

  // Clipping, in logical coordinates; right and bottom outside.
  int IntersectClipRect(const CRect& rect);
  int SelectClipRgn(std::nullptr_t);
  // Whether any part of the rectangle lies in the area being painted (the update region of a
  // paint context, the whole target otherwise).
  BOOL RectVisible(const CRect& rect) const;

  // Lines: the end point is not drawn.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
  BOOL Polyline(const CPoint* points, int count);
  BOOL Polygon(const CPoint* points, int count);
  // Covers left .. right - 1 and top .. bottom - 1: the outline with the pen, the inside with
  // the brush; with the null pen the fill covers left .. right - 2 and top .. bottom - 2.
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(const CRect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
  void FillRect(const CRect& rect, CBrush* brush);
  void FillSolidRect(const CRect& rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillSolidRect(CRect(x, y, x + cx, y + cy), color); }
  COLORREF SetPixel(int x, int y, COLORREF color);
  // The colour of a pixel of a raster target; 0xFFFFFFFF (CLR_INVALID) elsewhere.
  COLORREF GetPixel(int x, int y) const;

  // Block transfers; the source must be an image context of the same kind.
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);

  // Text (CP1252): positions follow the text alignment; with TA_TOP the position is the top of
  // the text cell.
  BOOL TextOut(int x, int y, std::string_view text);
  BOOL ExtTextOut(int x, int y, UINT options, const CRect* rect, std::string_view text);
  CSize GetTextExtent(std::string_view text) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

  int GetDeviceCaps(int index) const;

  // The drawing is complete (a window context: the view shows it at its next paint).
  void Flush();

 private:
  void Log(const char* name, std::initializer_list<int> args, std::string_view text = {});
  void LogPoints(const char* name, const CPoint* points, int count);
  bool CanDraw() const;

  std::unique_ptr<torvi::ui::DrawingBackEnd> backEnd_;
  torvi::ui::DcState state_;
  CPen* pen_ = nullptr;
  CBrush* brush_ = nullptr;
  CFont* font_ = nullptr;
  CBitmap* bitmap_ = nullptr;
  CPalette* palette_ = nullptr;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
