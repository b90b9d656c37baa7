#include "CWnd.h"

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

}  // namespace

class ViewWidget;

struct CWnd::Impl {
  CWnd* owner = nullptr;
  ViewWidget* widget = nullptr;
  QImage backing;
  QRegion pending;
  bool erase = false;
  std::vector<CDC*> lent;
  std::map<CDC*, qint64> lentFrom;  // the backing image's key when each context was lent
  std::unique_ptr<BusWindow> bus;

  void Resize(int width, int height);
  void RenderPending();
};

class ViewWidget : public QWidget {
 public:
  ViewWidget(CWnd::Impl* impl, QWidget* parent) : QWidget(parent), impl_(impl) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
  }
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
    if (!impl_->owner->OnMouseWheel(flags, delta, CPoint(p.x(), p.y()))) e->ignore();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (impl_ != nullptr && e->button() == Qt::LeftButton) impl_->owner->OnLButtonDblClk(KeyFlags(e), ToPoint(e));
  }

 private:
  CWnd::Impl* impl_;
};

void CWnd::Impl::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (backing.width() == width && backing.height() == height) return;
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(Qt::white);
  next.setDotsPerMeterX(3780);
  next.setDotsPerMeterY(3780);
  if (!backing.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, backing);
  }
  // Contexts lent out still point at the old image: they keep drawing there harmlessly.
  ASSERT(lent.empty());
  backing = next;
  pending += QRect(0, 0, width, height);
}

void CWnd::Impl::RenderPending() {
  if (pending.isEmpty() || backing.isNull()) return;
  QRegion region = pending & QRegion(0, 0, backing.width(), backing.height());
  pending = QRegion();
  if (erase) {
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
  impl_->Resize(width, height);
  return TRUE;
}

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
  if (impl_->widget == nullptr || impl_->backing.isNull()) return nullptr;
  CDC* dc = new CDC(torvi::ui::MakeWindowBackEnd(&impl_->backing, nullptr));
  impl_->lent.push_back(dc);
  impl_->lentFrom[dc] = impl_->backing.cacheKey();
  return dc;
}

int CWnd::ReleaseDC(CDC* pDC) {
  for (auto it = impl_->lent.begin(); it != impl_->lent.end(); ++it) {
    if (*it == pDC) {
      impl_->lent.erase(it);
      delete pDC;
      // What was drawn is in the backing image: show it without asking for OnPaint. A context
      // that drew nothing asks for no paint, or an idle pass that only looks would wake the
      // loop for the next one, and the program would never sleep.
      const bool drawn = impl_->backing.cacheKey() != impl_->lentFrom[pDC];
      impl_->lentFrom.erase(pDC);
      if (drawn && impl_->widget != nullptr) impl_->widget->update();
      return 1;
    }
  }
  return 0;
}

int CWnd::LentContextCount() const { return static_cast<int>(impl_->lent.size()); }

void CWnd::InvalidateRect(const CRect* rect, BOOL erase) {
  if (impl_->widget == nullptr) return;
  QRect r = rect != nullptr ? QRect(rect->left, rect->top, rect->Width(), rect->Height())
                            : QRect(0, 0, impl_->backing.width(), impl_->backing.height());
  impl_->pending += r;
  if (erase) impl_->erase = true;
  impl_->widget->update(r);
}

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

COLORREF CWnd::GetBackingPixel(int x, int y) const {
  if (!impl_->backing.valid(x, y)) return CLR_INVALID;
  QRgb c = impl_->backing.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

BOOL CWnd::SaveClientImage(const std::string& pngPath) const {
  if (impl_->backing.isNull()) return FALSE;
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
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }

CWnd* GetMainFrameActiveView() { return g_activeView; }
void SetMainFrameActiveView(CWnd* view) { g_activeView = view; }
