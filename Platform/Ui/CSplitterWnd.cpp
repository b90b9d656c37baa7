/*
 * Divides a frame's central area in two with a QSplitter and maps row and column pairs onto its
 * panes. CreateStatic comes first, since it makes the splitter and fixes the shape; CreateView
 * then fills each pane once, in either order. The wanted size of the first pane waits in firstSize
 * until both panes are in place. Widgets are watched through QPointer, because a Qt parent can
 * delete them on its own.
 */
#include "CSplitterWnd.h"

#include <QMainWindow>
#include <QPointer>
#include <QSplitter>
#include <algorithm>
#include <array>

#include "CFrameWnd.h"
#include "CWnd.h"

struct CSplitterWnd::Impl {
  QPointer<QSplitter> splitter;
  int rows = 0;
  int columns = 0;
  std::array<CWnd*, 2> views{};
  std::array<QPointer<QWidget>, 2> panes;
  int firstSize = 0;

  // Pane index along the split, -1 outside the splitter.
  int IndexOf(int row, int column) const {
    // Row 1, column 0 of a 2 x 1 split gives 1, and so does row 0, column 1 of a 1 x 2 split.
    if (splitter.isNull() || row < 0 || column < 0 || row >= rows || column >= columns) return -1;
    return rows > 1 ? row : column;
  }
  int Length() const {
    return splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
  }
  void PlaceFirstPane() {
    const int handle = splitter->handleWidth();
    // For a length of 600, a handle of 5 and a first size of 200 the sizes are 200 and 395. The
    // last pane is given at least 1, even when the first would fill the whole length.
    splitter->setSizes({firstSize, std::max(1, Length() - firstSize - handle)});
  }
};

CSplitterWnd::CSplitterWnd() : impl_(std::make_unique<Impl>()) {}

CSplitterWnd::~CSplitterWnd() {
  // The views belong to their owners: out of the splitter before it goes.
  for (const QPointer<QWidget>& pane : impl_->panes) {
    // Only a pane still inside this splitter is taken out; one that has moved to another parent is
    // left alone. A pane left inside would be deleted with the splitter as its child.
    if (!pane.isNull() && !impl_->splitter.isNull() && pane->parentWidget() == impl_->splitter) {
      pane->hide();
      pane->setParent(nullptr);
    }
  }
  delete impl_->splitter.data();
}

BOOL CSplitterWnd::CreateStatic(CFrameWnd* parent, int rows, int columns) {
  if (parent == nullptr || !impl_->splitter.isNull()) return FALSE;
  if (!((rows == 2 && columns == 1) || (rows == 1 && columns == 2))) return FALSE;
  auto* window = qobject_cast<QMainWindow*>(parent->Widget());
  if (window == nullptr) return FALSE;
  if (QWidget* previous = window->centralWidget(); previous != nullptr) {
    // A view placed before stays its owner's.
    window->takeCentralWidget();
    previous->setParent(nullptr);
  }
  impl_->splitter = new QSplitter(rows == 2 ? Qt::Vertical : Qt::Horizontal);
  impl_->splitter->setChildrenCollapsible(false);
  impl_->rows = rows;
  impl_->columns = columns;
  window->setCentralWidget(impl_->splitter);
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int column, CWnd* view, CSize initialSize) {
  const int index = impl_->IndexOf(row, column);
  if (index < 0 || view == nullptr || impl_->views[static_cast<std::size_t>(index)] != nullptr) return FALSE;
  const bool vertical = impl_->rows > 1;
  if (!view->HasWindow() && !view->Create(nullptr, std::max<int>(1, initialSize.cx), std::max<int>(1, initialSize.cy)))
    return FALSE;
  QWidget* pane = view->OuterWidget();
  if (pane == nullptr) return FALSE;
  QSplitter* splitter = impl_->splitter;
  // If pane 1 is created first, the count is 0 and it goes in at 0; pane 0 then goes in at 0 as
  // well and pushes it into second place.
  splitter->insertWidget(std::min(index, splitter->count()), pane);
  pane->show();
  impl_->views[static_cast<std::size_t>(index)] = view;
  impl_->panes[static_cast<std::size_t>(index)] = pane;
  // The first pane keeps its size as the frame changes; the last one takes the difference.
  splitter->setStretchFactor(splitter->indexOf(pane), index == 0 ? 0 : 1);
  if (index == 0) impl_->firstSize = std::max<int>(0, vertical ? initialSize.cy : initialSize.cx);
  if (splitter->count() == 2) impl_->PlaceFirstPane();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const {
  const int index = impl_->IndexOf(row, column);
  return index < 0 ? nullptr : impl_->views[static_cast<std::size_t>(index)];
}

int CSplitterWnd::GetRowCount() const { return impl_->rows; }

int CSplitterWnd::GetColumnCount() const { return impl_->columns; }

BOOL CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
  current = minimum = 0;
  if (impl_->splitter.isNull() || row < 0 || row >= impl_->rows) return FALSE;
  if (impl_->rows == 1) {
    // A single row spans the whole height; sizes() runs along the split and would give column
    // widths here.
    current = impl_->splitter->height();
    return TRUE;
  }
  const QList<int> sizes = impl_->splitter->sizes();
  // With just one view placed the list has one entry, so row 1 reports 0 and still returns TRUE.
  if (row < sizes.size()) current = sizes[row];
  return TRUE;
}

BOOL CSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const {
  current = minimum = 0;
  if (impl_->splitter.isNull() || column < 0 || column >= impl_->columns) return FALSE;
  if (impl_->columns == 1) {
    current = impl_->splitter->width();
    return TRUE;
  }
  const QList<int> sizes = impl_->splitter->sizes();
  if (column < sizes.size()) current = sizes[column];
  return TRUE;
}

BOOL CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (impl_->splitter.isNull() || impl_->rows < 2 || row != 0) return FALSE;
  // An ideal of 50 with a minimum of 80 gives 80. A later CreateView of the first pane replaces
  // this value with its own initial size.
  impl_->firstSize = std::max(std::max(0, minimum), ideal);
  if (impl_->splitter->count() == 2) impl_->PlaceFirstPane();
  return TRUE;
}

BOOL CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
  if (impl_->splitter.isNull() || impl_->columns < 2 || column != 0) return FALSE;
  impl_->firstSize = std::max(std::max(0, minimum), ideal);
  if (impl_->splitter->count() == 2) impl_->PlaceFirstPane();
  return TRUE;
}

QWidget* CSplitterWnd::Widget() const { return impl_->splitter; }
