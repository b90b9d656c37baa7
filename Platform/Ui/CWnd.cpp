/*
 * Keeps a window's pixels in an image that outlasts paint events and shows them through a Qt
 * widget. Invalidation and resizing add to a pending region, which the next paint event or
 * UpdateWindow turns into one OnPaint call on the image; the widget then copies the exposed part
 * to the screen. Drawing through GetDC goes straight to the image, and ReleaseDC asks the widget
 * to show what changed. Qt's resize, mouse and wheel events reach the window's virtual handlers
 * through the widget, which DestroyWindow detaches before deleting.
 */
#include "CWnd.h"

#include <algorithm>

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>
#include <map>
#include <vector>

#include "BusWindow.h"
#include "Cp1252.h"
#include "DebugAssert.h"
#include "PainterBackEnd.h"

namespace {

CWnd* g_activeView = nullptr;

// Qt's buttons() gives the state after the event, so a left press carries MK_LBUTTON while the
// left release that follows does not. A left press with Shift held gives MK_LBUTTON | MK_SHIFT.
UINT KeyFlags(const QMouseEvent* e) {
  UINT flags = 0;
  if (e->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
  if (e->buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

CPoint ToPoint(const QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  return CPoint(p.x(), p.y());
}

// A window context's back end that notes where it drew (device pixels), so that releasing the
// context shows only that part of the backing image. Text and anything whose extent is not
// plain counts as the whole window.
class WatchedBackEnd : public torvi::ui::DrawingBackEnd {
 public:
  WatchedBackEnd(std::unique_ptr<torvi::ui::DrawingBackEnd> inner, QRect whole, QRegion* drawn)
      : inner_(std::move(inner)), whole_(whole), drawn_(drawn) {}

  int DeviceCaps(int index) const override { return inner_->DeviceCaps(index); }
  // The compatible back end is not wrapped: drawing into a memory context marks nothing here, and
  // copying it to the window with BitBlt does.
  std::unique_ptr<DrawingBackEnd> MakeCompatible() const override { return inner_->MakeCompatible(); }
  bool MakeCompatibleBitmap(CBitmap& bitmap, int width, int height) const override {
    return inner_->MakeCompatibleBitmap(bitmap, width, height);
  }
  void SelectBitmap(CBitmap* bitmap) override { inner_->SelectBitmap(bitmap); }
  bool RectVisible(const CRect& deviceRect) const override { return inner_->RectVisible(deviceRect); }
  void Line(const torvi::ui::DcState& s, CPoint from, CPoint to) override {
    NoteBox(s, std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y),
            s.pen.width);
    inner_->Line(s, from, to);
  }
  void Polygon(const torvi::ui::DcState& s, const CPoint* points, int count) override {
    if (count > 0) {
      int l = points[0].x, t = points[0].y, r = l, b = t;
      for (int i = 1; i < count; ++i) {
        l = std::min(l, points[i].x), r = std::max(r, points[i].x);
        t = std::min(t, points[i].y), b = std::max(b, points[i].y);
      }
      NoteBox(s, l, t, r, b, s.pen.width);
    }
    inner_->Polygon(s, points, count);
  }
  void Rectangle(const torvi::ui::DcState& s, const CRect& r) override {
    NoteBox(s, r.left, r.top, r.right, r.bottom, s.pen.width);
    inner_->Rectangle(s, r);
  }
  void Ellipse(const torvi::ui::DcState& s, const CRect& r) override {
    NoteBox(s, r.left, r.top, r.right, r.bottom, s.pen.width);
    inner_->Ellipse(s, r);
  }
  void Fill(const torvi::ui::DcState& s, const CRect& r, COLORREF color) override {
    NoteBox(s, r.left, r.top, r.right, r.bottom, 0);
    inner_->Fill(s, r, color);
  }
  void SetPixel(const torvi::ui::DcState& s, CPoint p, COLORREF color) override {
    NoteBox(s, p.x, p.y, p.x, p.y, 1);
    inner_->SetPixel(s, p, color);
  }
  COLORREF GetPixel(const torvi::ui::DcState& s, CPoint p) const override { return inner_->GetPixel(s, p); }
  void PatBlt(const torvi::ui::DcState& s, const CRect& r, DWORD rop) override {
    NoteBox(s, r.left, r.top, r.right, r.bottom, 0);
    inner_->PatBlt(s, r, rop);
  }
  void BitBlt(const torvi::ui::DcState& s, const CRect& r, DrawingBackEnd* source, CPoint sourceOrg,
              DWORD rop) override {
    NoteBox(s, r.left, r.top, r.right, r.bottom, 0);
    inner_->BitBlt(s, r, source, sourceOrg, rop);
  }
  void Text(const torvi::ui::DcState& s, CPoint p, UINT options, const CRect* rect, std::string_view text) override {
    *drawn_ += whole_;
    inner_->Text(s, p, options, rect, text);
  }
  CSize TextExtent(const FontDesc& font, std::string_view text) const override {
    return inner_->TextExtent(font, text);
  }
  TEXTMETRIC Metrics(const FontDesc& font) const override { return inner_->Metrics(font); }
  void Flush() override { inner_->Flush(); }
  DrawingBackEnd* Target() override { return inner_->Target(); }

 private:
  // A box in logical coordinates, grown by a pen's width on every side (round caps, wide frames).
  void NoteBox(const torvi::ui::DcState& s, int left, int top, int right, int bottom, int pen) {
    // Even a pen of 0 or 1 grows the box by 2, and a pen of 3 by 4. With no viewport offset, a
    // line from (10,10) to (20,10) with pen 1 marks (8,8) to (22,12), both corners included.
    const int grow = std::max(pen, 1) + 1;
    QRect box(QPoint(left + s.viewportOrg.x - grow, top + s.viewportOrg.y - grow),
              QPoint(right + s.viewportOrg.x + grow, bottom + s.viewportOrg.y + grow));
    if (s.hasClip) box &= QRect(s.clip.left, s.clip.top, s.clip.Width(), s.clip.Height());
    *drawn_ += box & whole_;
  }

  std::unique_ptr<torvi::ui::DrawingBackEnd> inner_;
  QRect whole_;
  QRegion* drawn_;
};

}  // namespace

class ViewWidget;

struct CWnd::Impl {
  CWnd* owner = nullptr;
  ViewWidget* widget = nullptr;
  QImage backing;  // made when first drawn or read (Backing): a window never painted needs none
  QSize size;      // the backing image's size
  QRegion pending;
  // One flag for the whole pending region: a single invalidation with erase also whitens areas
  // invalidated without it.
  bool erase = false;
  std::vector<CDC*> lent;
  std::map<CDC*, qint64> lentFrom;  // the backing image's key when each context was lent
  QRegion drawn;                    // what lent contexts drew since the screen was last told
  std::unique_ptr<BusWindow> bus;

  void Resize(int width, int height);
  void RenderPending();
  QImage& Backing();
};

class ViewWidget : public QWidget {
 public:
  ViewWidget(CWnd::Impl* impl, QWidget* parent) : QWidget(parent), impl_(impl) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
  }
  // Afterwards the handlers do nothing for the window, so events Qt delivers while the widget is
  // being deleted cannot reach it.
  void Detach() { impl_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (impl_ == nullptr) return;
    impl_->RenderPending();
    QPainter p(this);
    p.drawImage(e->rect(), impl_->backing, e->rect());
  }
  void resizeEvent(QResizeEvent* e) override {
    if (impl_ == nullptr) return;
    // The size changes before OnSize runs, so a handler that calls GetDC there draws on an image
    // of the new size.
    impl_->Resize(e->size().width(), e->size().height());
    if (!isMinimized()) impl_->owner->OnSize(SIZE_RESTORED, e->size().width(), e->size().height());
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (impl_ != nullptr && e->type() == QEvent::WindowStateChange && isMinimized())
      impl_->owner->OnSize(SIZE_MINIMIZED, 0, 0);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (impl_ != nullptr) impl_->owner->OnMouseMove(KeyFlags(e), ToPoint(e));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (impl_ == nullptr) return;
    if (e->button() == Qt::LeftButton) impl_->owner->OnLButtonDown(KeyFlags(e), ToPoint(e));
    if (e->button() == Qt::RightButton) impl_->owner->OnRButtonDown(KeyFlags(e), ToPoint(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (impl_ != nullptr && e->button() == Qt::LeftButton) impl_->owner->OnLButtonUp(KeyFlags(e), ToPoint(e));
  }
  void wheelEvent(QWheelEvent* e) override {
    if (impl_ == nullptr) return;
    UINT flags = 0;
    if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    const QPoint p = e->position().toPoint();
    const auto delta = static_cast<short>(e->angleDelta().y());
    // An unused wheel event is ignored so that Qt offers it to the parent widget, for instance a
    // scrolling frame.
    if (!impl_->owner->OnMouseWheel(flags, delta, CPoint(p.x(), p.y()))) e->ignore();
  }
  // Qt sends the second press as a double click. The base version would forward it to
  // mousePressEvent; as it is not called, OnLButtonDown does not run for that press.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (impl_ != nullptr && e->button() == Qt::LeftButton) impl_->owner->OnLButtonDblClk(KeyFlags(e), ToPoint(e));
  }

 private:
  CWnd::Impl* impl_;
};

namespace {

QImage WhiteImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // 3780 dots per metre is 3780 x 0.0254, about 96 dots per inch; Qt sizes fonts given in points
  // by it.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  return image;
}

}  // namespace

// Create calls this directly because Qt holds back a hidden widget's resize event until it is
// shown; when that event comes with the same size, it stops at the second test. Empty sizes are
// dropped, so the image keeps its last real size.
void CWnd::Impl::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (size == QSize(width, height)) return;
  size = QSize(width, height);
  pending += QRect(0, 0, width, height);
  // Nothing drawn yet: the image is made at its first use (a print draws into its own pages).
  if (backing.isNull()) return;
  QImage next = WhiteImage(size);
  {
    QPainter p(&next);
    // Old pixels stay at the top left: going from 200 to 300 wide leaves 100 white columns at the
    // right until OnPaint fills them, and shrinking cuts.
    p.drawImage(0, 0, backing);
  }
  // Contexts lent out still point at the old image: they keep drawing there harmlessly.
  ASSERT(lent.empty());
  backing = next;
}

QImage& CWnd::Impl::Backing() {
  if (backing.isNull() && !size.isEmpty()) backing = WhiteImage(size);
  return backing;
}

void CWnd::Impl::RenderPending() {
  if (pending.isEmpty() || Backing().isNull()) return;
  QRegion region = pending & QRegion(0, 0, backing.width(), backing.height());
  // Emptied before OnPaint: what the handler invalidates while painting waits for the next round
  // instead of being wiped.
  pending = QRegion();
  if (erase) {
    // This painter must end before the context below draws, since Qt allows one active painter per
    // image.
    QPainter p(&backing);
    for (const QRect& r : region) p.fillRect(r, Qt::white);
    erase = false;
  }
  CDC dc(torvi::ui::MakeWindowBackEnd(&backing, &region));
  owner->OnPaint(&dc);
}

CWnd::CWnd() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->bus = std::make_unique<BusWindow>(
      false, [this](UINT message, WPARAM wParam, LPARAM lParam) { WindowProc(message, wParam, lParam); },
      [this] { return Widget(); });
}

HWND CWnd::GetSafeHwnd() { return impl_->bus->Handle(); }

UINT CWnd::SetTimer(UINT id, UINT elapse) { return impl_->bus->SetTimer(id, elapse); }

BOOL CWnd::KillTimer(UINT id) { return impl_->bus->KillTimer(id); }

// An override that handles its own messages must pass WM_TIMER on to this one, or OnTimer is no
// longer called.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER) OnTimer(static_cast<UINT>(wParam));
  return 0;
}

void CWnd::OnTimer(UINT) {}

CWnd::~CWnd() {
  if (g_activeView == this) g_activeView = nullptr;
  DestroyWindow();
}

BOOL CWnd::Create(CWnd* parent, int width, int height, const char* title) {
  if (impl_->widget != nullptr) return FALSE;
  QWidget* parentWidget = parent != nullptr ? parent->Widget() : nullptr;
  impl_->widget = new ViewWidget(impl_.get(), parentWidget);
  if (title != nullptr) SetWindowText(title);
  impl_->widget->resize(width, height);
  // Gives the window its size while it is still hidden, so GetDC works before ShowWindow.
  impl_->Resize(width, height);
  return TRUE;
}

// The bus closes even when no widget was made. Contexts still lent are deleted here, so their
// holders must not use them afterwards. The backing image stays, and GetBackingPixel and
// SaveClientImage can still read it.
BOOL CWnd::DestroyWindow() {
  impl_->bus->Close();
  if (impl_->widget == nullptr) return FALSE;
  for (CDC* dc : impl_->lent) delete dc;
  impl_->lent.clear();
  impl_->widget->Detach();
  delete impl_->widget;
  impl_->widget = nullptr;
  return TRUE;
}

bool torvi::ui::ShowWithoutActivating(QWidget* widget, int command) {
  const bool quiet = command == SW_SHOWNOACTIVATE || command == SW_SHOWMINNOACTIVE;
  widget->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
  if (!quiet) return false;
  if (command == SW_SHOWMINNOACTIVE) {
    widget->showMinimized();
  } else if (widget->isMinimized()) {
    widget->showNormal();
  } else {
    widget->show();
  }
  return true;
}

BOOL CWnd::ShowWindow(int command) {
  if (impl_->widget == nullptr) return FALSE;
  BOOL wasVisible = impl_->widget->isVisible() ? TRUE : FALSE;
  if (torvi::ui::ShowWithoutActivating(impl_->widget, command)) return wasVisible;
  switch (command) {
    case SW_HIDE: impl_->widget->hide(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: impl_->widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: impl_->widget->showMaximized(); break;
    case SW_RESTORE: impl_->widget->showNormal(); break;
    default: impl_->widget->show(); break;
  }
  return wasVisible;
}

// Titles are Cp1252 bytes while QString::fromStdString expects UTF-8: an e-acute, the single byte
// 0xE9, must become 0xC3 0xA9. Without a widget the title is dropped, not kept for Create.
void CWnd::SetWindowText(const char* title) {
  if (impl_->widget != nullptr && title != nullptr)
    impl_->widget->setWindowTitle(QString::fromStdString(torvi::Cp1252ToUtf8(title)));
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height) {
  if (impl_->widget == nullptr) return FALSE;
  impl_->widget->setGeometry(x, y, width, height);
  return TRUE;
}

CDC* CWnd::GetDC() {
  if (impl_->widget == nullptr || impl_->Backing().isNull()) return nullptr;
  CDC* dc = new CDC(std::make_unique<WatchedBackEnd>(torvi::ui::MakeWindowBackEnd(&impl_->backing, nullptr),
                                                     impl_->backing.rect(), &impl_->drawn));
  impl_->lent.push_back(dc);
  // Taken after the back end is made, so setting it up does not count as drawing.
  impl_->lentFrom[dc] = impl_->backing.cacheKey();
  return dc;
}

int CWnd::ReleaseDC(CDC* pDC) {
  for (auto it = impl_->lent.begin(); it != impl_->lent.end(); ++it) {
    if (*it == pDC) {
      impl_->lent.erase(it);
      // Deleted before the key is read, so drawing finished by the context's end still counts;
      // afterwards pDC serves only as a map key. A context not in the list is left alone and the
      // answer is 0.
      delete pDC;
      // What was drawn is in the backing image: show that part without asking for OnPaint. A
      // context that drew nothing asks for no paint, or an idle pass that only looks would wake
      // the loop for the next one, and the program would never sleep.
      const bool drawn = impl_->backing.cacheKey() != impl_->lentFrom[pDC];
      impl_->lentFrom.erase(pDC);
      if (drawn && impl_->widget != nullptr && !impl_->drawn.isEmpty()) impl_->widget->update(impl_->drawn);
      impl_->drawn = QRegion();
      return 1;
    }
  }
  return 0;
}

int CWnd::LentContextCount() const { return static_cast<int>(impl_->lent.size()); }

// Calls add up until the next RenderPending: regions unite, and erase once asked for stays, even
// if a later call passes FALSE. Qt merges the update requests into later paint events, so OnPaint
// does not run inside this call.
void CWnd::InvalidateRect(const CRect* rect, BOOL erase) {
  if (impl_->widget == nullptr) return;
  QRect r = rect != nullptr ? QRect(rect->left, rect->top, rect->Width(), rect->Height())
                            : QRect(QPoint(0, 0), impl_->size);
  impl_->pending += r;
  if (erase) impl_->erase = true;
  impl_->widget->update(r);
}

// Only the backing image is brought up to date. The paint event requested earlier still follows,
// finds nothing pending and copies the pixels.
void CWnd::UpdateWindow() { impl_->RenderPending(); }

void CWnd::GetClientRect(CRect* rect) const {
  if (rect == nullptr) return;
  if (impl_->widget == nullptr) {
    rect->SetRectEmpty();
    return;
  }
  rect->SetRect(0, 0, impl_->widget->width(), impl_->widget->height());
}

BOOL CWnd::IsIconic() const { return impl_->widget != nullptr && impl_->widget->isMinimized() ? TRUE : FALSE; }

BOOL CWnd::IsWindowVisible() const { return impl_->widget != nullptr && impl_->widget->isVisible() ? TRUE : FALSE; }

BOOL CWnd::HasWindow() const { return impl_->widget != nullptr ? TRUE : FALSE; }

// Reads what has been drawn so far without running a pending OnPaint; call UpdateWindow first for
// current content. Outside the image, or with no image, the answer is CLR_INVALID.
COLORREF CWnd::GetBackingPixel(int x, int y) const {
  if (!impl_->Backing().valid(x, y)) return CLR_INVALID;
  QRgb c = impl_->backing.pixel(x, y);
  // QRgb keeps red in the high colour byte and COLORREF in the low one: pure red 0xFFFF0000
  // becomes 0x000000FF.
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

BOOL CWnd::SaveClientImage(const std::string& pngPath) const {
  if (impl_->Backing().isNull()) return FALSE;
  return impl_->backing.save(QString::fromStdString(pngPath), "PNG") ? TRUE : FALSE;
}

QWidget* CWnd::Widget() const { return impl_->widget; }

void CWnd::OnPaint(CDC*) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
// FALSE makes the widget ignore the wheel event, which passes it to the parent.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }

CWnd* GetMainFrameActiveView() { return g_activeView; }
void SetMainFrameActiveView(CWnd* view) { g_activeView = view; }
