// A two-dimensional graph whose horizontal axis is time in ms ("ms"). It knows the total time
// range of its data and shows a window of it; all temporal graphs of a process show the same
// window through SharedTimeWindow. Bands 8 pixels wide across the plot's edges zoom (bottom in,
// top out) and scroll (left, right), repeated every 250 ms while the button is held; a drag
// inside the plot pans.
#pragma once

#include "Graph2D.h"
#include "SharedTimeWindow.h"

class GraphTemporal : public Graph2D {
 public:
  // Actions of the mouse.
  enum Action { kNone = 0, kPan = 1, kZoomOut = 2, kZoomIn = 3, kScrollRight = 4, kScrollLeft = 5 };

  GraphTemporal();
  GraphTemporal(float t0, float t1);
  ~GraphTemporal() override;

  void SetTimeRange(float t0, float t1);
  void GetTimeRange(float& t0, float& t1) const { t0 = totalStart_; t1 = totalEnd_; }
  void GetTimeWindow(float& t0, float& t1) const { t0 = windowStart_; t1 = windowEnd_; }
  int GetAction() const { return action_; }
  const CRect& GetZoomInBand() const { return zoomInBand_; }
  const CRect& GetZoomOutBand() const { return zoomOutBand_; }
  const CRect& GetScrollLeftBand() const { return scrollLeftBand_; }
  const CRect& GetScrollRightBand() const { return scrollRightBand_; }

  // Process-wide window.
  static SharedTimeWindow* CreateSharedTimeWindow() { return SharedTimeWindow::Create(); }
  static BOOL GetSharedTimeWindow(float& t0, float& t1) { return SharedTimeWindow::Get(t0, t1); }
  static void SetSharedTimeWindow(float t0, float t1) { SharedTimeWindow::Set(t0, t1); }
  static void JoinSharedTimeWindow(GraphTemporal* graph);
  static void LeaveSharedTimeWindow(GraphTemporal* graph) { SharedTimeWindow::Leave(graph); }
  static void FreeSharedTimeWindow() { SharedTimeWindow::Free(); }

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 22; }
  BOOL OnIdle() override;
  BOOL OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnRButtonDown(UINT flags, CPoint point) override;

  virtual void SetTimeWindow(float t0, float t1);
  virtual void Assign(const GraphTemporal* other) { Graph2D::Assign(other); }
  using Graph2D::Assign;

 protected:
  // Band operations on the last point; each answers whether it acted.
  BOOL ZoomIn();
  BOOL ZoomOut();
  BOOL ScrollLeft();
  BOOL ScrollRight();
  BOOL Pan();
  float TimeAtLastPoint();
  BOOL TryBands();

  float totalStart_, totalEnd_;
  float windowStart_, windowEnd_;
  CRect plotCopy_;

 private:
  void Init();
  BOOL Zoom(const CRect& band, Action action, float factor);

  CRect zoomOutBand_, zoomInBand_, scrollRightBand_, scrollLeftBand_;
  int action_ = kNone;
  DWORD lastRepeat_ = 0;
  CPoint lastPoint_;
  float panAnchor_ = 0;
};
