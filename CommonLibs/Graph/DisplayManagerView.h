// A window that hands its paint, size and mouse events to the display manager it holds: the
// view of a program, or of a test, that shows pages without the document framework.
#pragma once

#include <memory>

#include "CWnd.h"
#include "DisplayManager.h"

class DisplayManagerView : public CWnd {
 public:
  std::unique_ptr<DisplayManager> manager;

  void OnPaint(CDC* pDC) override {
    if (manager) manager->OnDraw(pDC);
  }
  void OnSize(UINT type, int cx, int cy) override {
    if (manager) manager->OnSize(type, cx, cy);
  }
  void OnMouseMove(UINT f, CPoint p) override {
    if (manager) manager->OnMouseMove(f, p);
  }
  void OnLButtonDown(UINT f, CPoint p) override {
    if (manager) manager->OnLButtonDown(f, p);
  }
  void OnLButtonUp(UINT f, CPoint p) override {
    if (manager) manager->OnLButtonUp(f, p);
  }
  void OnRButtonDown(UINT f, CPoint p) override {
    if (manager) manager->OnRButtonDown(f, p);
  }
  void OnLButtonDblClk(UINT f, CPoint p) override {
    if (manager) manager->OnLButtonDblClk(f, p);
  }
};
