// The oscillogram of one recorded channel against time, following the shared time window:
// samples joined by lines when few, one per column when more, a minimum/maximum envelope per
// column for acoustic channels with more than two samples per column. The drawn samples are
// kept as a bitmap of the plot (the signal layer) for overlay redraws; two thumbs on the plot's
// top and right edges scroll the window and set its width.
#pragma once

#include <memory>
#include <vector>

#include "ChannelStyleTable.h"
#include "DataSignal.h"
#include "GraphTemporal.h"
#include "SignalPoints.h"

class GraphSignal : public GraphTemporal {
 public:
  // The signal must not be null; ownsSignal 0 leaves it to the caller (the engines own theirs).
  GraphSignal(DataSignal* signal, BOOL ownsSignal);
  // A graph without a signal, styled for a channel code, before the data arrive.
  explicit GraphSignal(DWORD channelCode);
  ~GraphSignal() override;

  void SetSignal(DataSignal* signal, BOOL ownsSignal);
  DataSignal* GetSignal() const { return signal_; }
  void SetStyle(int drawMode, COLORREF color, float ymin, float ymax);
  int GetDrawMode() const { return drawMode_; }
  COLORREF GetPenColor() const { return penColor_; }
  const CRect& GetScrollThumb() const { return scrollThumb_; }
  const CRect& GetZoomThumb() const { return zoomThumb_; }
  void GetDrawingWindow(float& t0, float& t1) const { t0 = drawStart_; t1 = drawEnd_; }

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 23; }
  void Paint(CDC* pDC) override;
  BOOL OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnLButtonUp(UINT flags, CPoint point) override;
  void SetTimeWindow(float t0, float t1) override;
  virtual void Assign(const GraphSignal* other) { GraphTemporal::Assign(other); }
  using GraphTemporal::Assign;

 protected:
  void DrawSignal(CDC* pDC);
  void DrawScrollBars(CDC* pDC);
  void UpdateScrollBars();
  void ApplyScrollBars();

 private:
  void InitMembers();
  void AttachSignal(DataSignal* signal);
  void FreeSignal();

  DataSignal* signal_ = nullptr;
  float minimum_ = 0;
  float maximum_ = 0;
  float drawStart_, drawEnd_;
  BOOL ownsSignal_ = FALSE;
  int drawMode_ = 0;
  std::unique_ptr<CPen> pen_;
  COLORREF penColor_ = 0;
  PlotCache signalLayer_;
  CRect scrollThumb_, zoomThumb_;
  int dragOffset_ = 0;
  int dragState_ = 0;  // 0 none, 1 scroll thumb, 2 zoom thumb
  std::vector<CPoint> points_;
  torvi::graph::SignalEnvelope envelope_;
};
