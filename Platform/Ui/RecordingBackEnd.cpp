/*
 * Stands in for a drawing surface without painting: the drawing calls have empty bodies, while
 * queries return fixed or computed answers. Each context holds a pointer to a DrawingLog it does
 * not own, and the compatible contexts it makes share that log, so the log must outlive them. Text
 * is measured by arithmetic on the font height alone, which makes extents the same whatever fonts
 * are installed.
 */
#include <memory>

#include "CBitmap.h"
#include "BitmapImage.h"
#include "DrawingBackEnd.h"

namespace torvi::ui {
namespace {

// A cell height of 20 gives an em of 16, and Metrics adds a descent of 4 to reach 20 again. A
// height of 0 counts as an em of 13.
int EmHeight(const FontDesc& font) {
  if (font.height < 0) return -font.height;
  // A positive height is the whole cell: em + em / 4.
  return font.height > 0 ? (font.height * 4) / 5 : 13;
}

class RecordingBackEnd : public DrawingBackEnd {
 public:
  RecordingBackEnd(DrawingLog* log, int technology, int dpi, CSize size)
      : log_(log), technology_(technology), dpi_(dpi), size_(size) {}

  DrawingLog* Log() const override { return log_; }
  int DeviceCaps(int index) const override { return StandardDeviceCaps(index, technology_, dpi_, size_); }
  std::unique_ptr<DrawingBackEnd> MakeCompatible() const override {
    return std::make_unique<RecordingBackEnd>(log_, technology_, dpi_, size_);
  }
  bool MakeCompatibleBitmap(CBitmap& bitmap, int width, int height) const override {
    return AttachSizeOnlyImage(bitmap, width, height);
  }
  void SelectBitmap(CBitmap*) override {}
  bool RectVisible(const CRect&) const override { return true; }
  void Line(const DcState&, CPoint, CPoint) override {}
  void Polygon(const DcState&, const CPoint*, int) override {}
  void Rectangle(const DcState&, const CRect&) override {}
  void Ellipse(const DcState&, const CRect&) override {}
  void Fill(const DcState&, const CRect&, COLORREF) override {}
  void SetPixel(const DcState&, CPoint, COLORREF) override {}
  // There is no pixel to read, so this is the value Windows calls CLR_INVALID.
  COLORREF GetPixel(const DcState&, CPoint) const override { return 0xFFFFFFFF; }
  void PatBlt(const DcState&, const CRect&, DWORD) override {}
  void BitBlt(const DcState&, const CRect&, DrawingBackEnd*, CPoint, DWORD) override {}
  void Text(const DcState&, CPoint, UINT, const CRect*, std::string_view) override {}
  CSize TextExtent(const FontDesc& font, std::string_view text) const override {
    TEXTMETRIC m = Metrics(font);
    return CSize(static_cast<int>(text.size()) * m.tmAveCharWidth, m.tmHeight);
  }
  TEXTMETRIC Metrics(const FontDesc& font) const override {
    TEXTMETRIC m;
    int em = EmHeight(FontForTarget(font, dpi_));
    m.tmAscent = em;
    m.tmDescent = em / 4;
    m.tmHeight = m.tmAscent + m.tmDescent;
    // At least 1, so that text in a tiny font still has a width.
    m.tmAveCharWidth = em / 2 > 0 ? em / 2 : 1;
    m.tmMaxCharWidth = m.tmAveCharWidth;
    m.tmWeight = font.weight;
    return m;
  }

 private:
  DrawingLog* log_;
  int technology_;
  int dpi_;
  CSize size_;
};

}  // namespace

FontDesc FontForTarget(const FontDesc& font, int dpi) {
  if (!font.screenSized || dpi == 96 || dpi <= 0) return font;
  FontDesc scaled = font;
  // At 300 dpi a height of -12 becomes -37, as integer division drops the half. Clearing the flag
  // below keeps a second call from scaling again.
  scaled.height = font.height * dpi / 96;
  scaled.screenSized = false;
  return scaled;
}

int StandardDeviceCaps(int index, int technology, int dpi, CSize size) {
  switch (index) {
    case TECHNOLOGY: return technology;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZRES: return size.cx;
    case VERTRES: return size.cy;
    // Pixels to millimetres, rounded: 2480 pixels at 300 dpi give 210.
    case HORZSIZE: return static_cast<int>(size.cx * 25.4 / dpi + 0.5);
    case VERTSIZE: return static_cast<int>(size.cy * 25.4 / dpi + 0.5);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

std::unique_ptr<DrawingBackEnd> MakeRecordingBackEnd(DrawingLog* log, int technology, int dpi, CSize size) {
  return std::make_unique<RecordingBackEnd>(log, technology, dpi, size);
}

}  // namespace torvi::ui
