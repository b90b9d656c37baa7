#include "PainterBackEnd.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "BitmapImage.h"
#include "CBitmap.h"
#include "Cp1252.h"

namespace torvi::ui {
namespace {

enum class Kind { Window, Memory, Device };

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

QString ToQString(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The last pixel a Windows line from `from` draws when it ends at `end` (which it leaves out): one
// step back toward `from` on each axis along which it moves.
QPoint LastDrawn(QPoint from, QPoint end) {
  return QPoint(end.x() - (end.x() > from.x()) + (end.x() < from.x()), end.y() - (end.y() > from.y()) + (end.y() < from.y()));
}

// The composition mode of a binary raster operation on images.
QPainter::CompositionMode RasterMode(int rop2) {
  switch (rop2) {
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// How a fill or stroke is drawn once the raster operation is applied.
struct Paint {
  bool skip = false;
  QColor color;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};

class PainterBackEnd : public DrawingBackEnd {
 public:
  PainterBackEnd(Kind kind, QImage* image, const QRegion* region, int dpi)
      : kind_(kind), image_(image), region_(region), dpi_(dpi), technology_(DT_RASDISPLAY) {}
  PainterBackEnd(QPainter* painter, QPaintDevice* device, int technology, int dpi, CSize size, bool preview = false)
      : kind_(Kind::Device), outside_(painter), device_(device), dpi_(dpi), technology_(technology), size_(size),
        preview_(preview) {}
  ~PainterBackEnd() override { Flush(); }

  bool Raster() const { return kind_ != Kind::Device; }
  QImage* Image() const { return image_; }

  int DeviceCaps(int index) const override { return StandardDeviceCaps(index, technology_, dpi_, Size()); }

  std::unique_ptr<DrawingBackEnd> MakeCompatible() const override {
    return std::make_unique<PainterBackEnd>(Kind::Memory, nullptr, nullptr, dpi_);
  }
  bool MakeCompatibleBitmap(CBitmap& bitmap, int width, int height) const override {
    if (!AttachRasterImage(bitmap, width, height)) return false;
    int dpm = static_cast<int>(dpi_ / 0.0254 + 0.5);
    bitmap.Image()->image.setDotsPerMeterX(dpm);
    bitmap.Image()->image.setDotsPerMeterY(dpm);
    return true;
  }
  void SelectBitmap(CBitmap* bitmap) override {
    if (kind_ != Kind::Memory) return;
    Flush();
    image_ = bitmap != nullptr && bitmap->Image() != nullptr && !bitmap->Image()->image.isNull()
                 ? &bitmap->Image()->image
                 : nullptr;
  }
  bool RectVisible(const CRect& r) const override {
    QRect q = ToQRect(r);
    if (region_ != nullptr) return region_->intersects(q);
    CSize size = Size();
    return q.intersects(QRect(0, 0, size.cx, size.cy));
  }

  void Line(const DcState& s, CPoint from, CPoint to) override {
    if (s.pen.style == PS_NULL) return;
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    Paint paint = PenPaint(s);
    if (paint.skip) return;
    CPoint a = from + s.viewportOrg, b = to + s.viewportOrg;
    if (s.pen.width == 2 && Raster() && (s.pen.style == PS_SOLID || s.pen.style == PS_INSIDEFRAME) &&
        (a.x == b.x) != (a.y == b.y)) {
      // A round-capped 2-pixel line along an axis covers exactly this box on an image (one pixel
      // before the line's left or top side and past each end); filling it is many times quicker
      // than stroking, which matters to pictures made of thousands of segments (sonagrams).
      CRect box = a.x == b.x ? CRect(a.x - 1, std::min(a.y, b.y) - 1, a.x + 1, std::max(a.y, b.y) + 1)
                             : CRect(std::min(a.x, b.x) - 1, a.y - 1, std::max(a.x, b.x) + 1, a.y + 1);
      FillDevice(p, paint, box);
      return;
    }
    if (s.pen.width > 1) {
      p->setCompositionMode(paint.mode);
      p->setPen(QPen(paint.color, s.pen.width, PenStyle(s.pen.style), Qt::RoundCap));
      p->drawLine(a.x, a.y, b.x, b.y);
      return;
    }
    DrawThinLine(p, paint, s.pen.style, a, b);
  }

  void Polyline(const DcState& s, const CPoint* points, int count) override {
    // On a page a line of thousands of segments (an oscillogram, a curve) is one path: drawn
    // segment by segment, each with its own pen and fill, it made most of a printed report's
    // file and of the time spent compressing it. The screen keeps Windows' pixels.
    const bool thin = s.pen.width <= 1 && s.pen.style != PS_DOT && s.pen.style != PS_DASH && s.pen.style != PS_NULL;
    QPainter* p = Raster() || preview_ || !thin || count < 2 ? nullptr : Begin(s);
    const Paint paint = p != nullptr ? PenPaint(s) : Paint{};
    if (p == nullptr || paint.skip) {
      DrawingBackEnd::Polyline(s, points, count);
      return;
    }
    QPolygon line;
    line.reserve(count);
    for (int i = 0; i < count; ++i) {
      const QPoint q(points[i].x + s.viewportOrg.x, points[i].y + s.viewportOrg.y);
      if (line.isEmpty() || line.last() != q) line << q;
    }
    if (line.size() < 2) return;
    // The last point is left out, as the last segment of a Windows polyline leaves it out.
    line.last() = LastDrawn(line[line.size() - 2], line.last());
    p->setCompositionMode(paint.mode);
    QPen pen(paint.color, 0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
    p->drawPolyline(line);
  }

  void Polygon(const DcState& s, const CPoint* points, int count) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x + s.viewportOrg.x, points[i].y + s.viewportOrg.y);
    Paint brush = BrushPaint(s);
    if (!brush.skip) {
      p->setCompositionMode(brush.mode);
      p->setPen(Qt::NoPen);
      p->setBrush(brush.color);
      p->drawPolygon(poly, Qt::OddEvenFill);
    }
    if (s.pen.style != PS_NULL)
      for (int i = 0; i < count; ++i) Line(s, points[i], points[(i + 1) % count]);
  }

  void Rectangle(const DcState& s, const CRect& logical) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    CRect r = logical;
    r.OffsetRect(s.viewportOrg);
    Paint brush = BrushPaint(s);
    if (s.pen.style == PS_NULL) {
      // Without a pen Windows fills one pixel less in width and height.
      if (!brush.skip) FillDevice(p, brush, CRect(r.left, r.top, r.right - 1, r.bottom - 1));
      return;
    }
    int w = s.pen.width < 1 ? 1 : s.pen.width;
    if (!brush.skip) FillDevice(p, brush, CRect(r.left + w, r.top + w, r.right - w, r.bottom - w));
    Paint pen = PenPaint(s);
    if (pen.skip || r.Width() <= 0 || r.Height() <= 0) return;
    if (w == 1) {
      CPoint tl(r.left, r.top), tr(r.right - 1, r.top), br(r.right - 1, r.bottom - 1), bl(r.left, r.bottom - 1);
      if (r.Width() == 1 || r.Height() == 1) {
        DrawThinLine(p, pen, s.pen.style, tl, CPoint(br.x + (r.Height() == 1 ? 1 : 0), br.y + (r.Width() == 1 ? 1 : 0)));
        return;
      }
      DrawThinLine(p, pen, s.pen.style, tl, tr);
      DrawThinLine(p, pen, s.pen.style, tr, br);
      DrawThinLine(p, pen, s.pen.style, br, bl);
      DrawThinLine(p, pen, s.pen.style, bl, tl);
      return;
    }
    // Wide outlines stay inside the box.
    FillDevice(p, pen, CRect(r.left, r.top, r.right, r.top + w));
    FillDevice(p, pen, CRect(r.left, r.bottom - w, r.right, r.bottom));
    FillDevice(p, pen, CRect(r.left, r.top + w, r.left + w, r.bottom - w));
    FillDevice(p, pen, CRect(r.right - w, r.top + w, r.right, r.bottom - w));
  }

  void Ellipse(const DcState& s, const CRect& logical) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    CRect r = logical;
    r.OffsetRect(s.viewportOrg);
    Paint brush = BrushPaint(s);
    Paint pen = PenPaint(s);
    p->setCompositionMode(brush.skip ? pen.mode : brush.mode);
    p->setBrush(brush.skip ? QBrush(Qt::NoBrush) : QBrush(brush.color));
    if (s.pen.style == PS_NULL || pen.skip)
      p->setPen(Qt::NoPen);
    else
      p->setPen(QPen(pen.color, s.pen.width <= 1 ? 0 : s.pen.width, PenStyle(s.pen.style)));
    p->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  }

  void Fill(const DcState& s, const CRect& logical, COLORREF color) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    CRect r = logical;
    r.OffsetRect(s.viewportOrg);
    Paint paint;
    paint.color = ToQColor(color);
    FillDevice(p, paint, r);
  }

  void SetPixel(const DcState& s, CPoint pt, COLORREF color) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    Paint paint;
    paint.color = ToQColor(color);
    CPoint d = pt + s.viewportOrg;
    FillDevice(p, paint, CRect(d.x, d.y, d.x + 1, d.y + 1));
  }

  COLORREF GetPixel(const DcState& s, CPoint pt) const override {
    if (!Raster() || image_ == nullptr) return 0xFFFFFFFF;
    const_cast<PainterBackEnd*>(this)->Flush();
    CPoint d = pt + s.viewportOrg;
    if (!image_->valid(d.x, d.y)) return 0xFFFFFFFF;
    return FromQRgb(image_->pixel(d.x, d.y));
  }

  void PatBlt(const DcState& s, const CRect& logical, DWORD rop) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    CRect r = logical;
    r.OffsetRect(s.viewportOrg);
    r.NormalizeRect();
    Paint paint;
    switch (rop) {
      case WHITENESS: paint.color = Qt::white; break;
      case BLACKNESS: paint.color = Qt::black; break;
      case PATCOPY:
        if (s.brush.style == BS_NULL) return;
        paint.color = ToQColor(s.brush.color);
        break;
      case DSTINVERT:
      case PATINVERT:
        if (!Raster()) return;
        paint.color = rop == DSTINVERT ? QColor(Qt::black) : ToQColor(s.brush.color);
        paint.mode = rop == DSTINVERT ? QPainter::RasterOp_NotDestination : QPainter::RasterOp_SourceXorDestination;
        break;
      default: return;
    }
    FillDevice(p, paint, r);
  }

  void BitBlt(const DcState& s, const CRect& logical, DrawingBackEnd* source, CPoint sourceOrg, DWORD rop) override {
    if (rop == WHITENESS || rop == BLACKNESS || rop == DSTINVERT || rop == PATCOPY || rop == PATINVERT) {
      PatBlt(s, logical, rop);
      return;
    }
    auto* src = dynamic_cast<PainterBackEnd*>(source != nullptr ? source->Target() : nullptr);
    if (src == nullptr || src->image_ == nullptr) return;
    src->Flush();
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    CRect r = logical;
    r.OffsetRect(s.viewportOrg);
    QRect from(sourceOrg.x, sourceOrg.y, r.Width(), r.Height());
    if (Raster()) {
      switch (rop) {
        case SRCAND: p->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
        case SRCPAINT: p->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
        case SRCINVERT: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        default: p->setCompositionMode(QPainter::CompositionMode_Source); break;
      }
      p->drawImage(QPoint(r.left, r.top), *src->image_, from);
      return;
    }
    // A printer or picture has no raster operations: a layer drawn on white and AND-ed over
    // the data becomes the layer with its white left out. The pixels are kept as they are: a
    // lossy encoding would blur the edges and shift the shades of a picture made of flat levels.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::LosslessImageRendering, true);
    if (rop == SRCAND) {
      QImage layer = src->image_->copy(from).convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < layer.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x)
          if ((line[x] & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
      }
      p->drawImage(QPoint(r.left, r.top), layer);
      return;
    }
    p->drawImage(QPoint(r.left, r.top), *src->image_, from);
  }

  void Text(const DcState& s, CPoint pt, UINT options, const CRect* rect, std::string_view text) override {
    QPainter* p = Begin(s);
    if (p == nullptr) return;
    const QFont& font = FontFor(s.font);
    QFontMetrics fm(font, MetricsDevice());
    QString q = ToQString(text);
    int width = fm.horizontalAdvance(q);
    int height = fm.height();
    CPoint d = pt + s.viewportOrg;
    int x = d.x;
    if ((s.textAlign & TA_CENTER) == TA_CENTER)
      x -= width / 2;
    else if ((s.textAlign & TA_CENTER) == TA_RIGHT)
      x -= width;
    int y = d.y;
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE)
      y -= fm.ascent();
    else if ((s.textAlign & TA_BASELINE) == TA_BOTTOM)
      y -= height;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (rect != nullptr && (options & ETO_CLIPPED) != 0) {
      CRect c = *rect;
      c.OffsetRect(s.viewportOrg);
      p->setClipRect(ToQRect(c), s.hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (rect != nullptr && (options & ETO_OPAQUE) != 0) {
      CRect c = *rect;
      c.OffsetRect(s.viewportOrg);
      p->fillRect(ToQRect(c), ToQColor(s.bkColor));
    }
    if (s.bkMode == OPAQUE) p->fillRect(QRect(x, y, width, height), ToQColor(s.bkColor));
    p->setFont(font);
    p->setPen(ToQColor(s.textColor));
    p->drawText(QPoint(x, y + fm.ascent()), q);
    p->restore();
  }

  CSize TextExtent(const FontDesc& desc, std::string_view text) const override {
    QFontMetrics fm(FontFor(desc), MetricsDevice());
    return CSize(fm.horizontalAdvance(ToQString(text)), fm.height());
  }

  TEXTMETRIC Metrics(const FontDesc& desc) const override {
    QFontMetrics fm(FontFor(desc), MetricsDevice());
    TEXTMETRIC m;
    m.tmAscent = fm.ascent();
    m.tmDescent = fm.descent();
    m.tmHeight = fm.height();
    m.tmInternalLeading = fm.height() - FontFor(desc).pixelSize();
    if (m.tmInternalLeading < 0) m.tmInternalLeading = 0;
    m.tmExternalLeading = fm.leading() > 0 ? fm.leading() : 0;
    m.tmAveCharWidth = fm.averageCharWidth();
    m.tmMaxCharWidth = fm.maxWidth();
    m.tmWeight = desc.weight;
    return m;
  }

  void Flush() override {
    if (own_ && own_->isActive()) own_->end();
    own_.reset();
  }

 private:
  CSize Size() const {
    if (kind_ == Kind::Device) return size_;
    return image_ != nullptr ? CSize(image_->width(), image_->height()) : CSize(1, 1);
  }

  QPaintDevice* MetricsDevice() const {
    if (kind_ == Kind::Device) return device_;
    if (image_ != nullptr) return image_;
    static QImage screen = [] {
      QImage i(1, 1, QImage::Format_RGB32);
      i.setDotsPerMeterX(3780);
      i.setDotsPerMeterY(3780);
      return i;
    }();
    return &screen;
  }

  // The painter for this call, with the state's clip applied; null when there is no target.
  QPainter* Begin(const DcState& s) {
    QPainter* p = outside_;
    if (p == nullptr) {
      if (image_ == nullptr) return nullptr;
      if (!own_) {
        own_ = std::make_unique<QPainter>(image_);
        own_->setRenderHint(QPainter::Antialiasing, false);
        own_->setRenderHint(QPainter::TextAntialiasing, true);
      }
      p = own_.get();
    }
    if (s.hasClip)
      p->setClipRect(ToQRect(s.clip));
    else
      p->setClipping(false);
    p->setBrush(Qt::NoBrush);
    return p;
  }

  Paint PenPaint(const DcState& s) const { return RopPaint(s.rop2, ToQColor(s.pen.color), false); }
  Paint BrushPaint(const DcState& s) const {
    if (s.brush.style == BS_NULL) return Paint{true, {}, {}};
    return RopPaint(s.rop2, ToQColor(s.brush.color), true);
  }

  Paint RopPaint(int rop2, QColor color, bool fill) const {
    Paint paint;
    paint.color = color;
    if (rop2 == R2_NOP) paint.skip = true;
    if (rop2 == R2_BLACK) paint.color = Qt::black;
    if (rop2 == R2_WHITE) paint.color = Qt::white;
    if (Raster()) {
      paint.mode = RasterMode(rop2);
      return paint;
    }
    switch (rop2) {
      case R2_NOTXORPEN:
      case R2_XORPEN:
      case R2_NOT:
        // The inverted band of a screen is shown as a translucent band.
        paint.color = QColor(128, 128, 128, fill ? 96 : 255);
        break;
      case R2_MERGEPEN:
        // OR-ed discs become outlines.
        if (fill) paint.skip = true;
        break;
      default: break;
    }
    return paint;
  }

  static Qt::PenStyle PenStyle(int style) {
    switch (style) {
      case PS_DASH: return Qt::DashLine;
      case PS_DOT: return Qt::DotLine;
      default: return Qt::SolidLine;
    }
  }

  void FillDevice(QPainter* p, const Paint& paint, const CRect& r) {
    if (paint.skip || r.Width() <= 0 || r.Height() <= 0) return;
    p->setCompositionMode(paint.mode);
    p->fillRect(ToQRect(r), paint.color);
  }

  // A 1-pixel line from a to b without b, dotted (3 on, 3 off) or dashed (18 on, 6 off) as
  // Windows draws cosmetic pens.
  void DrawThinLine(QPainter* p, const Paint& paint, int style, CPoint a, CPoint b) {
    if (paint.skip || a == b) return;
    bool solid = style != PS_DOT && style != PS_DASH;
    if (preview_) {
      // A preview shows the page scaled down: a line one printer pixel wide would fall between
      // the screen's pixels. It is drawn one screen pixel wide (a cosmetic pen), the end excluded.
      p->setCompositionMode(paint.mode);
      QPen pen(paint.color, 0, solid ? Qt::SolidLine : Qt::DotLine);
      pen.setCapStyle(Qt::FlatCap);
      p->setPen(pen);
      p->drawLine(QPoint(a.x, a.y), LastDrawn(QPoint(a.x, a.y), QPoint(b.x, b.y)));
      return;
    }
    if (solid && (a.x == b.x || a.y == b.y)) {
      CRect r = a.x == b.x ? (b.y > a.y ? CRect(a.x, a.y, a.x + 1, b.y) : CRect(a.x, b.y + 1, a.x + 1, a.y + 1))
                           : (b.x > a.x ? CRect(a.x, a.y, b.x, a.y + 1) : CRect(b.x + 1, a.y, a.x + 1, a.y + 1));
      FillDevice(p, paint, r);
      return;
    }
    if (!Raster() && solid) {
      p->setCompositionMode(paint.mode);
      QPen pen(paint.color, 0);
      pen.setCapStyle(Qt::FlatCap);
      p->setPen(pen);
      p->drawLine(a.x, a.y, b.x, b.y);
      return;
    }
    const int on = style == PS_DASH ? 18 : 3, off = style == PS_DASH ? 6 : 3;
    if (!Raster() && (a.x == b.x || a.y == b.y) && p->paintEngine()->type() == QPaintEngine::Pdf) {
      // In a PDF a straight line keeps its pattern as the page's own dash, each dash from its
      // first pixel to its last: one short line per dash made most of a report's page and of the
      // time spent compressing it (a dotted grid).
      const QPoint from(a.x, a.y), last = LastDrawn(from, QPoint(b.x, b.y));
      p->setCompositionMode(paint.mode);
      QPen pen(paint.color, 0);
      pen.setCapStyle(Qt::SquareCap);
      pen.setDashPattern({static_cast<qreal>(on - 1), static_cast<qreal>(off + 1)});
      p->setPen(pen);
      p->drawLine(from, last);
      // A pattern ending on a lone pixel: a dash of no length would be left out of the page.
      if (std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) % (on + off) == 1) {
        pen.setStyle(Qt::SolidLine);
        p->setPen(pen);
        p->drawLine(last, last);
      }
      return;
    }
    // The line's pixels as Windows walks them, the pattern's gaps left out.
    QPolygon points;
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    for (int n = 0; !(x == b.x && y == b.y); ++n) {
      if (solid || n % (on + off) < on) points << QPoint(x, y);
      int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
    p->setCompositionMode(paint.mode);
    if (Raster()) {
      p->setPen(QPen(paint.color, 1));
      p->drawPoints(points);
      return;
    }
    // On a page each run of neighbouring pixels is one short line, and all of them one path.
    QVector<QLine> runs;
    for (qsizetype k = 0; k < points.size();) {
      qsizetype last = k;
      while (last + 1 < points.size() && std::abs(points[last + 1].x() - points[last].x()) <= 1 &&
             std::abs(points[last + 1].y() - points[last].y()) <= 1)
        ++last;
      runs << QLine(points[k], points[last]);
      k = last + 1;
    }
    QPen pen(paint.color, 0);
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    p->drawLines(runs);
  }

  const QFont& FontFor(const FontDesc& given) const {
    const FontDesc desc = FontForTarget(given, dpi_);
    auto it = fonts_.find(Key(desc));
    if (it != fonts_.end()) return it->second;
    QFont font(QString::fromLatin1(FamilyForFace(desc.face)));
    int em = desc.height < 0 ? -desc.height : 0;
    if (desc.height > 0) {
      // A positive height is the whole cell: find the em size whose cell has that height.
      QFont probe = font;
      probe.setPixelSize(100);
      QFontMetrics fm(probe, MetricsDevice());
      em = fm.height() > 0 ? desc.height * 100 / fm.height() : desc.height;
    }
    font.setPixelSize(em > 0 ? em : 1);
    font.setWeight(desc.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(desc.italic);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    font.setKerning(false);
    return fonts_.emplace(Key(desc), font).first->second;
  }

  static std::string Key(const FontDesc& d) {
    return d.face + (d.screenSized ? "|s" : "|") + std::to_string(d.height) + "|" + std::to_string(d.weight) + (d.italic ? "i" : "");
  }

  Kind kind_;
  QImage* image_ = nullptr;
  const QRegion* region_ = nullptr;
  QPainter* outside_ = nullptr;
  QPaintDevice* device_ = nullptr;
  std::unique_ptr<QPainter> own_;
  int dpi_;
  int technology_;
  CSize size_;
  bool preview_ = false;  // a print preview: thin lines one screen pixel wide
  mutable std::map<std::string, QFont> fonts_;
};

}  // namespace

const char* FamilyForFace(const std::string& face) {
  static const std::map<std::string, const char*> map = {
      {"ms sans serif", "DejaVu Sans"},   {"system", "DejaVu Sans"},        {"ms shell dlg", "DejaVu Sans"},
      {"microsoft sans serif", "DejaVu Sans"}, {"arial", "Liberation Sans"}, {"helvetica", "Liberation Sans"},
      {"times new roman", "Liberation Serif"}, {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"},
  };
  std::string lower;
  for (char c : face) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  auto it = map.find(lower);
  return it != map.end() ? it->second : "DejaVu Sans";
}

std::unique_ptr<DrawingBackEnd> MakeRasterMemoryBackEnd(int dpi) {
  return std::make_unique<PainterBackEnd>(Kind::Memory, nullptr, nullptr, dpi);
}

std::unique_ptr<DrawingBackEnd> MakeWindowBackEnd(QImage* image, const QRegion* updateRegion) {
  return std::make_unique<PainterBackEnd>(Kind::Window, image, updateRegion, 96);
}

std::unique_ptr<DrawingBackEnd> MakeDeviceBackEnd(QPainter* painter, QPaintDevice* device, int technology, int dpi,
                                                  CSize size, bool preview) {
  return std::make_unique<PainterBackEnd>(painter, device, technology, dpi, size, preview);
}

}  // namespace torvi::ui
