/*
 * Places a view's window in a frame with two scroll bars and turns their values into a shift of
 * the drawing. OuterWidget builds the frame; UpdateBars then recomputes ranges and visibility
 * whenever the sizes or the client area change. Moving a bar invalidates the view, and OnPaint
 * reads the position back from the bars, which are the only place it is stored.
 */
#include "CScrollView.h"

#include <QGridLayout>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

// QPointer turns null when Qt deletes the widget, for instance together with its parent, so the
// tests on these members stay valid.
struct CScrollView::ScrollBars {
  QPointer<QWidget> frame;
  QPointer<QScrollBar> horizontal;
  QPointer<QScrollBar> vertical;
};

CScrollView::CScrollView() : bars_(std::make_unique<ScrollBars>()) {}

CScrollView::~CScrollView() {
  // The window is the base's to destroy: take it out of the frame around it first.
  if (Widget() != nullptr && bars_->frame && Widget()->parentWidget() == bars_->frame) Widget()->setParent(nullptr);
  delete bars_->frame.data();
}

QWidget* CScrollView::OuterWidget() {
  QWidget* window = Widget();
  if (window == nullptr) return nullptr;
  if (bars_->frame && window->parentWidget() == bars_->frame) return bars_->frame;
  // The frame takes the window's place under its parent. That parent is read here because adding
  // the window to the grid below moves it into the frame. Later calls find it there and return the
  // same frame.
  auto* frame = new QWidget(window->parentWidget());
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto* horizontal = new QScrollBar(Qt::Horizontal, frame);
  auto* vertical = new QScrollBar(Qt::Vertical, frame);
  grid->addWidget(window, 0, 0);
  grid->addWidget(vertical, 0, 1);
  grid->addWidget(horizontal, 1, 0);
  horizontal->hide();
  vertical->hide();
  // Every move draws the whole client area again at the new position.
  QObject::connect(horizontal, &QScrollBar::valueChanged, frame, [this] { Invalidate(); });
  QObject::connect(vertical, &QScrollBar::valueChanged, frame, [this] { Invalidate(); });
  bars_->frame = frame;
  bars_->horizontal = horizontal;
  bars_->vertical = vertical;
  UpdateBars();
  return frame;
}

void CScrollView::SetScrollSizes(int, CSize total, CSize page, CSize line) {
  total_ = total;
  page_ = page;
  line_ = line;
  scaleToFit_ = FALSE;
  UpdateBars();
}

void CScrollView::SetScaleToFitSize(CSize total) {
  total_ = total;
  scaleToFit_ = TRUE;
  UpdateBars();
}

void CScrollView::UpdateBars() {
  if (!bars_->horizontal || !bars_->vertical || Widget() == nullptr) return;
  const int totals[2] = {total_.cx, total_.cy};
  const int clients[2] = {Widget()->width(), Widget()->height()};
  const int pages[2] = {page_.cx, page_.cy};
  const int lines[2] = {line_.cx, line_.cy};
  QScrollBar* bars[2] = {bars_->horizontal, bars_->vertical};
  for (int axis = 0; axis < 2; ++axis) {
    const int visible = std::max(1, clients[axis]);
    const bool needed = !scaleToFit_ && totals[axis] > visible;
    // The class library's steps when none are given: a page is a tenth of the total, a line a
    // tenth of a page.
    const int page = pages[axis] > 0 ? pages[axis] : totals[axis] / 10;
    const int line = lines[axis] > 0 ? lines[axis] : page / 10;
    QScrollBar* bar = bars[axis];
    // The range ends where the last part of the drawing is visible: a total of 1000 in a client of
    // 300 gives 0 to 700. With no steps given, the line is 1000 / 10 / 10 = 10. The page value
    // serves only to derive the line; the bar pages by the visible extent.
    bar->setRange(0, needed ? totals[axis] - visible : 0);
    bar->setPageStep(visible);
    bar->setSingleStep(std::max(1, line));
    bar->setVisible(needed);
  }
}

CPoint CScrollView::GetScrollPosition() const {
  if (scaleToFit_ || !bars_->horizontal || !bars_->vertical) return CPoint(0, 0);
  return CPoint(bars_->horizontal->value(), bars_->vertical->value());
}

void CScrollView::ScrollToPosition(CPoint position) {
  if (!bars_->horizontal || !bars_->vertical) return;
  // QScrollBar clamps the value to its range, so a position outside the drawing stops at the
  // nearest end.
  bars_->horizontal->setValue(position.x);
  bars_->vertical->setValue(position.y);
}

BOOL CScrollView::HasScrollBars(BOOL* horizontal, BOOL* vertical) const {
  // isHidden reports the bar's own setting, so the answer holds even before the surrounding window
  // is on screen.
  const BOOL h = bars_->horizontal && !bars_->horizontal->isHidden() ? TRUE : FALSE;
  const BOOL v = bars_->vertical && !bars_->vertical->isHidden() ? TRUE : FALSE;
  if (horizontal) *horizontal = h;
  if (vertical) *vertical = v;
  return h || v;
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  QScrollBar* bar = bars_->vertical && !bars_->vertical->isHidden() ? bars_->vertical.data()
                    : bars_->horizontal && !bars_->horizontal->isHidden() ? bars_->horizontal.data()
                                                                           : nullptr;
  if (bar == nullptr) return FALSE;
  // One wheel notch is 120 and moves three lines: with a line of 10 the value drops by 30,
  // scrolling up. The vertical bar is preferred when both show.
  bar->setValue(bar->value() - delta * 3 * bar->singleStep() / 120);
  return TRUE;
}

void CScrollView::OnPaint(CDC* pDC) {
  const CPoint scroll = GetScrollPosition();
  // A scroll position of (0, 200) puts the origin at (0, -200), so what is drawn at y 200 appears
  // at the top of the client area.
  pDC->SetViewportOrg(-scroll.x, -scroll.y);
  CView::OnPaint(pDC);
}

void CScrollView::OnSize(UINT, int, int) { UpdateBars(); }
