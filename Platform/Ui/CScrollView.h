// A view that scrolls: it keeps its scroll sizes (or scales to fit its client area). While the
// scroll sizes exceed the client area, scroll bars beside it move the drawing: the window keeps
// its client size and OnDraw draws with the viewport moved by the scroll position.
#pragma once

#include <memory>

#include "CSize.h"
#include "CView.h"

constexpr int MM_TEXT = 1;

class CScrollView : public CView {
  DECLARE_RUNTIME_CLASS(CScrollView, CView)

 public:
  CScrollView();
  ~CScrollView() override;

  BOOL IsScrollView() const override { return TRUE; }
  void SetScrollSizes(int mapMode, CSize total, CSize page = CSize(0, 0), CSize line = CSize(0, 0));
  void SetScaleToFitSize(CSize total);
  CSize GetTotalSize() const { return total_; }
  BOOL IsScaledToFit() const { return scaleToFit_; }
  CPoint GetScrollPosition() const override;
  void ScrollToPosition(CPoint position);
  // Whether the horizontal and vertical scroll bars show.
  BOOL HasScrollBars(BOOL* horizontal, BOOL* vertical) const;
  QWidget* OuterWidget() override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnPaint(CDC* pDC) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void UpdateBars();

  CSize total_{0, 0};
  CSize page_{0, 0};
  CSize line_{0, 0};
  BOOL scaleToFit_ = FALSE;
  struct ScrollBars;
  std::unique_ptr<ScrollBars> bars_;
};
