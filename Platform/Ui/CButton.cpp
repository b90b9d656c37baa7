#include "CButton.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "BitmapImage.h"
#include "CView.h"
#include "Cp1252.h"
#include "Trace.h"

CButton::CButton() = default;

CButton::~CButton() { DestroyWindow(); }

BOOL CButton::Create(const char* caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  if (button_ != nullptr || parent == nullptr || parent->Widget() == nullptr) return FALSE;
  parent_ = parent;
  style_ = style;
  id_ = id;
  caption_ = caption != nullptr ? caption : "";
  button_ = new QPushButton(parent->Widget());
  // The keys stay with the view (its accelerators); the button is for the mouse.
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setAutoDefault(false);
  if ((style_ & BS_BITMAP) == 0) button_->setText(QString::fromStdString(torvi::Cp1252ToUtf8(caption_.c_str())));
  button_->setEnabled((style_ & WS_DISABLED) == 0);
  QObject::connect(button_.data(), &QPushButton::clicked, button_.data(), [this] { Clicked(); });
  // The user's press and release leave a button the program holds pushed drawn pushed.
  QObject::connect(button_.data(), &QPushButton::released, button_.data(), [this] {
    if (pushed_ && button_ != nullptr) button_->setDown(true);
  });
  Place(rect);
  if ((style_ & WS_VISIBLE) != 0) button_->show();
  return TRUE;
}

BOOL CButton::DestroyWindow() {
  if (button_ == nullptr) return FALSE;
  // Clicks reach the view queued, never from inside the button's own signal: it can go now.
  QPushButton* button = button_.data();
  button_.clear();
  delete button;
  return TRUE;
}

BOOL CButton::HasWindow() const { return button_ != nullptr ? TRUE : FALSE; }

QWidget* CButton::Widget() const { return button_; }

CBitmap* CButton::SetBitmap(CBitmap* bitmap) {
  CBitmap* previous = bitmap_;
  bitmap_ = bitmap;
  if (button_ != nullptr) {
    const torvi::ui::BitmapImage* image = bitmap != nullptr ? bitmap->Image() : nullptr;
    if (image != nullptr && !image->image.isNull()) {
      button_->setIcon(QIcon(QPixmap::fromImage(image->image)));
      button_->setIconSize(image->image.size());
    } else {
      button_->setIcon(QIcon());
    }
  }
  return previous;
}

void CButton::SetState(BOOL pushed) {
  pushed_ = pushed != 0;
  if (button_ != nullptr) button_->setDown(pushed_);
}

UINT CButton::GetState() const { return pushed_ ? BST_PUSHED : 0; }

BOOL CButton::EnableWindow(BOOL enable) {
  const BOOL wasDisabled = (style_ & WS_DISABLED) != 0 ? TRUE : FALSE;
  if (enable) {
    style_ &= ~WS_DISABLED;
  } else {
    style_ |= WS_DISABLED;
  }
  if (button_ != nullptr) button_->setEnabled(enable != 0);
  return wasDisabled;
}

BOOL CButton::IsWindowEnabled() const { return button_ != nullptr && (style_ & WS_DISABLED) == 0 ? TRUE : FALSE; }

BOOL CButton::ShowWindow(int command) {
  if (button_ == nullptr) return FALSE;
  const BOOL wasVisible = (style_ & WS_VISIBLE) != 0 ? TRUE : FALSE;
  if (command == SW_HIDE) {
    style_ &= ~WS_VISIBLE;
    button_->hide();
  } else {
    style_ |= WS_VISIBLE;
    button_->show();
  }
  return wasVisible;
}

BOOL CButton::IsWindowVisible() const { return button_ != nullptr && (style_ & WS_VISIBLE) != 0 ? TRUE : FALSE; }

BOOL CButton::MoveWindow(const CRect& rect, BOOL repaint) {
  if (button_ == nullptr) return FALSE;
  Place(rect);
  if (repaint) button_->update();
  return TRUE;
}

CRect CButton::GetWindowRect() const { return rect_; }

DWORD CButton::GetStyle() const { return style_; }

void CButton::SetWindowText(const char* caption) {
  caption_ = caption != nullptr ? caption : "";
  if (button_ != nullptr && (style_ & BS_BITMAP) == 0)
    button_->setText(QString::fromStdString(torvi::Cp1252ToUtf8(caption_.c_str())));
}

void CButton::Place(const CRect& rect) {
  rect_ = rect;
  if (button_ == nullptr) return;
  // Layout coordinates are the client's plus the scroll position.
  CPoint scroll = parent_ != nullptr ? parent_->GetScrollPosition() : CPoint(0, 0);
  button_->setGeometry(rect.left - scroll.x, rect.top - scroll.y, rect.Width(), rect.Height());
}

void CButton::Clicked() {
  if (pushed_ && button_ != nullptr) button_->setDown(true);
  auto* view = dynamic_cast<CView*>(parent_);
  if (view == nullptr || view->Widget() == nullptr) {
    torvi::TraceFormat("CButton : click of %u with no view to receive it\n", id_);
    return;
  }
  // The command runs once the click is over: it may delete this button or the whole page.
  const WPARAM command = static_cast<WPARAM>(id_ & 0xFFFF);
  QPointer<QWidget> alive(view->Widget());
  QMetaObject::invokeMethod(
      view->Widget(),
      [view, alive, command] {
        if (alive) view->OnCommand(command, 0);
      },
      Qt::QueuedConnection);
}

BOOL CButton::Print(CDC* pDC, const CRect& rect, DWORD flags) {
  if (pDC == nullptr || !pDC->IsValid() || button_ == nullptr) return FALSE;
  if ((flags & PRF_CHECKVISIBLE) != 0 && (style_ & WS_VISIBLE) == 0) return FALSE;
  const int width = rect.Width();
  const int height = rect.Height();
  if (width <= 0 || height <= 0) return FALSE;
  QImage picture(width, height, QImage::Format_RGB32);
  if (picture.isNull()) return FALSE;
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    const auto flagsToRender = QWidget::DrawWindowBackground | QWidget::DrawChildren;
    if (button_->width() == width && button_->height() == height) {
      button_->render(&painter, QPoint(), QRegion(), flagsToRender);
    } else {
      // Another size (a printed page): a twin of the button laid out at the target's
      // resolution, so that its caption and image keep their proportions.
      const int dpi = pDC->GetDeviceCaps(LOGPIXELSY);
      const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
      QPushButton twin;
      twin.setAttribute(Qt::WA_DontShowOnScreen);
      twin.setFont(button_->font());
      twin.setText(button_->text());
      twin.setIcon(button_->icon());
      twin.setIconSize(button_->iconSize());
      twin.setEnabled(button_->isEnabled());
      twin.setDown(button_->isDown());
      twin.resize(std::max(1, static_cast<int>(width / scale)), std::max(1, static_cast<int>(height / scale)));
      painter.scale(static_cast<double>(width) / twin.width(), static_cast<double>(height) / twin.height());
      twin.render(&painter, QPoint(), QRegion(), flagsToRender);
    }
  }
  CDC memory;
  if (!memory.CreateCompatibleDC(pDC)) return FALSE;
  CBitmap bitmap;
  auto image = std::make_unique<torvi::ui::BitmapImage>();
  image->image = picture;
  image->size = CSize(width, height);
  bitmap.Attach(std::move(image));
  CBitmap* old = memory.SelectObject(&bitmap);
  const BOOL copied = pDC->BitBlt(rect.left, rect.top, width, height, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  return copied;
}
