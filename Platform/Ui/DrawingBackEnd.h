// What a drawing context needs from its target. The context keeps the state and the Windows
// calling conventions; a back end turns one call with its state into pixels, vector output or a
// log entry. Coordinates are logical; a back end adds the state's viewport origin.
#pragma once

#include <string_view>

#include "CRect.h"
#include "DrawingLog.h"
#include "WinGdi.h"

class CBitmap;

namespace torvi::ui {

class DrawingBackEnd {
 public:
  virtual ~DrawingBackEnd() = default;

  // The log every call is appended to (recording targets), or null.
  virtual DrawingLog* Log() const { return nullptr; }
  virtual int DeviceCaps(int index) const = 0;
  // A back end for a memory context made compatible with this one.
  virtual std::unique_ptr<DrawingBackEnd> MakeCompatible() const = 0;
  // A bitmap that a memory context of this back end can select.
  virtual bool MakeCompatibleBitmap(CBitmap& bitmap, int width, int height) const = 0;
  // Memory contexts: the bitmap to draw into (null: none).
  virtual void SelectBitmap(CBitmap* bitmap) = 0;
  // Paint contexts answer from their update region (device pixels).
  virtual bool RectVisible(const CRect& deviceRect) const = 0;

  virtual void Line(const DcState& s, CPoint from, CPoint to) = 0;
  // Each segment without its end, as Line draws it; a target may draw the whole line at once.
  virtual void Polyline(const DcState& s, const CPoint* points, int count) {
    for (int i = 1; i < count; ++i) Line(s, points[i - 1], points[i]);
  }
  virtual void Polygon(const DcState& s, const CPoint* points, int count) = 0;
  virtual void Rectangle(const DcState& s, const CRect& r) = 0;
  virtual void Ellipse(const DcState& s, const CRect& r) = 0;
  virtual void Fill(const DcState& s, const CRect& r, COLORREF color) = 0;
  virtual void SetPixel(const DcState& s, CPoint p, COLORREF color) = 0;
  virtual COLORREF GetPixel(const DcState& s, CPoint p) const = 0;
  virtual void PatBlt(const DcState& s, const CRect& r, DWORD rop) = 0;
  // Copies from source (a back end of the same family; may be null for recordings).
  virtual void BitBlt(const DcState& s, const CRect& r, DrawingBackEnd* source, CPoint sourceOrg,
                      DWORD rop) = 0;
  // Text with the alignment of the state; rect is the clip/opaque rectangle when given.
  virtual void Text(const DcState& s, CPoint p, UINT options, const CRect* rect, std::string_view text) = 0;
  virtual CSize TextExtent(const FontDesc& font, std::string_view text) const = 0;
  virtual TEXTMETRIC Metrics(const FontDesc& font) const = 0;
  // Ends any painting in progress so that the target can be read or shown.
  virtual void Flush() {}
  // The back end that holds the pixels: itself, or the one a watching back end forwards to.
  virtual DrawingBackEnd* Target() { return this; }
};

// The capabilities every target answers the same way from its kind, resolution and size.
int StandardDeviceCaps(int index, int technology, int dpi, CSize size);

// The font as the target draws it: screen-sized stock fonts scaled to the target's resolution.
FontDesc FontForTarget(const FontDesc& font, int dpi);

// A recording back end: logs each call (the context does the logging), draws nothing, and
// measures text with fixed metrics: a character is half the em height wide, the cell is the em
// height plus a quarter.
std::unique_ptr<DrawingBackEnd> MakeRecordingBackEnd(DrawingLog* log, int technology, int dpi, CSize size);
// A memory context's back end over 32-bit images at that resolution.
std::unique_ptr<DrawingBackEnd> MakeRasterMemoryBackEnd(int dpi = 96);

}  // namespace torvi::ui
