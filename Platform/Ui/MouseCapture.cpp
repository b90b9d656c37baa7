#include "MouseCapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees every event of the program while a window holds the capture.
class CaptureFilter : public QObject {
 public:
  CaptureFilter(QWidget* holder, torvi::ui::CaptureHandler handler) : holder_(holder), handler_(std::move(handler)) {}
  QWidget* Holder() const { return holder_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
    if (!receiver->isWidgetType() || holder_.isNull()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(e);
    UINT message = 0;
    if (mouse->button() == Qt::LeftButton) message = WM_LBUTTONDOWN;
    if (mouse->button() == Qt::RightButton) message = WM_RBUTTONDOWN;
    if (message == 0) return true;
    const QPoint global = mouse->globalPosition().toPoint();
    const QPoint local = holder_->mapFromGlobal(global);
    // Told once the press is done with: the handler may well destroy the window it landed on.
    QMetaObject::invokeMethod(
        this, [handler = handler_, message, local] { if (handler) handler(message, CPoint(local.x(), local.y())); },
        Qt::QueuedConnection);
    return true;
  }

 private:
  QPointer<QWidget> holder_;
  torvi::ui::CaptureHandler handler_;
};

QPointer<CaptureFilter> gCapture;

}  // namespace

namespace torvi::ui {

BOOL SetCapture(QWidget* window, CaptureHandler handler) {
  if (window == nullptr || qApp == nullptr) return FALSE;
  ReleaseCapture();
  auto* filter = new CaptureFilter(window, std::move(handler));
  // The holder's end gives the capture up with it.
  filter->setParent(window);
  qApp->installEventFilter(filter);
  gCapture = filter;
  // With a display the system's grab keeps presses outside the program's windows ours too.
  if (window->isVisible() && QGuiApplication::platformName() != "offscreen") window->grabMouse();
  return TRUE;
}

BOOL ReleaseCapture() {
  if (gCapture.isNull()) return FALSE;
  CaptureFilter* filter = gCapture.data();
  gCapture.clear();
  if (QWidget* holder = filter->Holder(); holder != nullptr && QWidget::mouseGrabber() == holder) holder->releaseMouse();
  qApp->removeEventFilter(filter);
  filter->deleteLater();
  return TRUE;
}

QWidget* GetCapture() { return gCapture.isNull() ? nullptr : gCapture->Holder(); }

}  // namespace torvi::ui
