/*
 * Runs a push button as a QPushButton inside the parent's widget, while style, caption and pushed
 * state are kept here too, so they can be set before the window exists and are applied by Create.
 * A click travels from Qt's signal through Clicked to the parent view's OnCommand, queued.
 * Printing goes another way: the button is rendered into a white picture, which is then copied to
 * the target context through a memory context.
 */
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

// Fails when the button already has a window or the parent has no widget yet, so the parent must
// be created first.
BOOL CButton::Create(const char* caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  if (button_ != nullptr || parent == nullptr || parent->Widget() == nullptr) return FALSE;
  parent_ = parent;
  // A state the program gave the button before its window existed is kept.
  style_ = style | (style_ & WS_DISABLED);
  id_ = id;
  caption_ = caption != nullptr ? caption : "";
  button_ = new QPushButton(parent->Widget());
  // The keys stay with the view (its accelerators); the button is for the mouse.
  button_->setFocusPolicy(Qt::NoFocus);
  // Keeps Qt from making this a dialog's default button, which Enter would press.
  button_->setAutoDefault(false);
  if ((style_ & BS_BITMAP) == 0) button_->setText(QString::fromStdString(torvi::Cp1252ToUtf8(caption_.c_str())));
  button_->setEnabled((style_ & WS_DISABLED) == 0);
  button_->setDown(pushed_);
  // The button is also the context object, so the connection ends with it.
  QObject::connect(button_.data(), &QPushButton::clicked, button_.data(), [this] { Clicked(); });
  // The user's press and release leave a button the program holds pushed drawn pushed.
  QObject::connect(button_.data(), &QPushButton::released, button_.data(), [this] {
    // Qt lifts the button on release; pushed_ is the program's wish and outlasts the mouse.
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
  // Cleared before the delete, so anything that runs during it already finds no window. A second
  // call then answers FALSE, which lets the destructor call this unconditionally.
  button_.clear();
  delete button;
  return TRUE;
}

BOOL CButton::HasWindow() const { return button_ != nullptr ? TRUE : FALSE; }

QWidget* CButton::Widget() const { return button_; }

// The icon gets its own copy of the pixels, so drawing into the bitmap later shows only after
// another SetBitmap. A null or size-only bitmap removes the icon. The previous pointer is handed
// back and nothing is deleted here.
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

// Answers the state set by SetState, not a press of the mouse in progress.
UINT CButton::GetState() const { return pushed_ ? BST_PUSHED : 0; }

// Answers whether the button was disabled before the call: enabling a disabled one gives TRUE.
// Without a window only the style bit changes, and Create picks it up.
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
  // Every command other than SW_HIDE simply shows the button.
  if (command == SW_HIDE) {
    style_ &= ~WS_VISIBLE;
    button_->hide();
  } else {
    style_ |= WS_VISIBLE;
    button_->show();
  }
  return wasVisible;
}

// Judged by the button's own style bit, so it stays TRUE while a parent is hidden.
BOOL CButton::IsWindowVisible() const { return button_ != nullptr && (style_ & WS_VISIBLE) != 0 ? TRUE : FALSE; }

BOOL CButton::MoveWindow(const CRect& rect, BOOL repaint) {
  if (button_ == nullptr) return FALSE;
  Place(rect);
  if (repaint) button_->update();
  return TRUE;
}

// The rectangle last given to Place, in layout coordinates: neither screen coordinates nor shifted
// by scrolling.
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
  // With the view scrolled down by 300, a button laid out at top 400 sits at 100 in the widget.
  // rect_ keeps the 400.
  button_->setGeometry(rect.left - scroll.x, rect.top - scroll.y, rect.Width(), rect.Height());
}

void CButton::Clicked() {
  if (pushed_ && button_ != nullptr) button_->setDown(true);
  // Only a CView can take the command; under another kind of parent the click is traced and
  // dropped.
  auto* view = dynamic_cast<CView*>(parent_);
  if (view == nullptr || view->Widget() == nullptr) {
    torvi::TraceFormat("CButton : click of %u with no view to receive it\n", id_);
    return;
  }
  // The command runs once the click is over: it may delete this button or the whole page.
  const WPARAM command = static_cast<WPARAM>(id_ & 0xFFFF);
  // Watches the widget on behalf of the raw view pointer, which is not touched if the widget has
  // gone by the time the call runs.
  QPointer<QWidget> alive(view->Widget());
  QMetaObject::invokeMethod(
      view->Widget(),
      [view, alive, command] {
        if (alive) view->OnCommand(command, 0);
      },
      Qt::QueuedConnection);
}

namespace {

// What a push button shows, for painting one at another size than its window's.
struct ButtonFace {
  QFont font;
  QString text;
  QIcon icon;
  // Invalid until set; PaintTwin then leaves the twin its default icon size.
  QSize iconSize;
  bool enabled = true;
  bool down = false;
};

// A twin of the button laid out at the target's resolution, so that its caption and image keep
// their proportions, painted into the picture.
void PaintTwin(QImage& picture, int dpi, const ButtonFace& face) {
  QPainter painter(&picture);
  // At 600 dpi the scale is 6.25, so a picture 625 pixels wide gets a twin 100 wide, drawn 6.25
  // times larger.
  const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
  QPushButton twin;
  twin.setAttribute(Qt::WA_DontShowOnScreen);
  twin.setFont(face.font);
  twin.setText(face.text);
  twin.setIcon(face.icon);
  if (face.iconSize.isValid()) twin.setIconSize(face.iconSize);
  twin.setEnabled(face.enabled);
  twin.setDown(face.down);
  twin.resize(std::max(1, static_cast<int>(picture.width() / scale)), std::max(1, static_cast<int>(picture.height() / scale)));
  // Taken from the twin's real size, not from scale, because resize cut off fractions: 630 / 6.25
  // gives 100, and a factor of 6.3 still fills the picture to its edge.
  painter.scale(static_cast<double>(picture.width()) / twin.width(), static_cast<double>(picture.height()) / twin.height());
  twin.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

BOOL CopyPicture(CDC* pDC, const CRect& rect, const QImage& picture) {
  CDC memory;
  if (!memory.CreateCompatibleDC(pDC)) return FALSE;
  CBitmap bitmap;
  auto image = std::make_unique<torvi::ui::BitmapImage>();
  image->image = picture;
  image->size = CSize(picture.width(), picture.height());
  bitmap.Attach(std::move(image));
  // The old bitmap must be selected back before returning, since the local bitmap is destroyed
  // before the memory context.
  CBitmap* old = memory.SelectObject(&bitmap);
  const BOOL copied = pDC->BitBlt(rect.left, rect.top, picture.width(), picture.height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  return copied;
}

// Null for an empty rectangle or a failed allocation; callers test for that. The fill is needed
// because a new QImage holds undefined pixels.
QImage WhitePicture(const CRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return QImage();
  QImage picture(rect.Width(), rect.Height(), QImage::Format_RGB32);
  if (!picture.isNull()) picture.fill(Qt::white);
  return picture;
}

}  // namespace

BOOL CButton::Print(CDC* pDC, const CRect& rect, DWORD flags) {
  if (pDC == nullptr || !pDC->IsValid() || button_ == nullptr) return FALSE;
  if ((flags & PRF_CHECKVISIBLE) != 0 && (style_ & WS_VISIBLE) == 0) return FALSE;
  QImage picture = WhitePicture(rect);
  if (picture.isNull()) return FALSE;
  // At its window's size the button renders itself; at other sizes a twin is laid out, since Qt
  // would draw the widget at its own size and not fill the picture.
  if (button_->width() == picture.width() && button_->height() == picture.height()) {
    QPainter painter(&picture);
    button_->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  } else {
    PaintTwin(picture, pDC->GetDeviceCaps(LOGPIXELSY),
              {button_->font(), button_->text(), button_->icon(), button_->iconSize(), button_->isEnabled(),
               button_->isDown()});
  }
  return CopyPicture(pDC, rect, picture);
}

// Needs no button window: the face is built from the arguments alone. A bitmap with pixels
// replaces the caption; otherwise the caption is drawn, a null one as empty.
BOOL CButton::PrintFace(CDC* pDC, const CRect& rect, const char* caption, const CBitmap* bitmap, BOOL enabled,
                        BOOL pushed) {
  if (pDC == nullptr || !pDC->IsValid()) return FALSE;
  QImage picture = WhitePicture(rect);
  if (picture.isNull()) return FALSE;
  ButtonFace face;
  // A temporary button supplies the font Qt gives push buttons, which may differ from the general
  // application font.
  face.font = QPushButton().font();
  const torvi::ui::BitmapImage* image = bitmap != nullptr ? bitmap->Image() : nullptr;
  if (image != nullptr && !image->image.isNull()) {
    face.icon = QIcon(QPixmap::fromImage(image->image));
    face.iconSize = image->image.size();
  } else {
    face.text = QString::fromStdString(torvi::Cp1252ToUtf8(caption != nullptr ? caption : ""));
  }
  face.enabled = enabled != 0;
  face.down = pushed != 0;
  PaintTwin(picture, pDC->GetDeviceCaps(LOGPIXELSY), face);
  return CopyPicture(pDC, rect, picture);
}
