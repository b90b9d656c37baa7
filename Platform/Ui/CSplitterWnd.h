// A static splitter: a frame's client area divided into 2 x 1 (rows) or 1 x 2 (columns) panes,
// each pane a view, with a bar between them that the user drags. The first pane starts at the
// size given to its view and keeps it while the frame grows or shrinks; the last pane takes the
// rest. The views stay their owners': each must be destroyed, or the splitter first, before the
// frame's window ends.
#pragma once

#include <memory>

#include "CSize.h"
#include "Object.h"
#include "WinTypes.h"

class CFrameWnd;
class CWnd;
class QWidget;

class CSplitterWnd : public CObject {
  DECLARE_RUNTIME_CLASS(CSplitterWnd, CObject)

 public:
  CSplitterWnd();
  ~CSplitterWnd() override;
  CSplitterWnd(const CSplitterWnd&) = delete;
  CSplitterWnd& operator=(const CSplitterWnd&) = delete;

  // Fills the frame's client area; rows x columns is 2 x 1 or 1 x 2. FALSE for another shape, a
  // frame without a window, or a splitter made already.
  BOOL CreateStatic(CFrameWnd* parent, int rows, int columns);
  // Places the view in its pane, making its window when it has none. The size counts along the
  // split (the height of a row, the width of a column) and is taken for the first pane only.
  BOOL CreateView(int row, int column, CWnd* view, CSize initialSize);
  // The view of that pane, or null.
  CWnd* GetPane(int row, int column) const;
  int GetRowCount() const;
  int GetColumnCount() const;
  // Current size of a row (its height) or a column (its width) in pixels, and the smallest the
  // user can drag it to; FALSE for a pane that does not exist.
  BOOL GetRowInfo(int row, int& current, int& minimum) const;
  BOOL GetColumnInfo(int column, int& current, int& minimum) const;
  // The size of the first row or column (ideal, in pixels); the last one takes the rest. FALSE
  // for another pane.
  BOOL SetRowInfo(int row, int ideal, int minimum);
  BOOL SetColumnInfo(int column, int ideal, int minimum);

  QWidget* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
