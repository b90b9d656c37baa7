/*
 * Keeps one measured point on the sonagram and draws it with a read-out. A press or drag in the
 * plot, or SetMeasure, sets time and frequency, and ReadLevel then looks up the level there. A
 * point_.x of 0 stands for no point, the state Clear restores. The level counts only while a
 * sonagram is present, so GetMeasure and Draw check for one first.
 */
#include "GraphSonaMeasure.h"

#include <algorithm>
#include <cstdio>

#include "DspSona.h"
#include "MeasureReadout.h"

namespace {
constexpr float kNoLevel = -100.0f;
}

// SetSonaData called from the base constructor runs GraphSona's own version, since this part does
// not exist yet, so Clear is not reached from here.
GraphSonaMeasure::GraphSonaMeasure(cSonaCompute* data, float zoom, int grey) : GraphSona(data, zoom, grey) {}

GraphSonaMeasure::~GraphSonaMeasure() = default;

void GraphSonaMeasure::SetSonaData(cSonaCompute* data, float zoom, int grey) {
  GraphSona::SetSonaData(data, zoom, grey);
  Clear();
}

void GraphSonaMeasure::Clear() {
  point_ = CPoint();
  db_ = kNoLevel;
}

BOOL GraphSonaMeasure::GetMeasure(float* ms, float* hz, float* db) const {
  if (point_.x == 0) return FALSE;
  if (ms != nullptr) *ms = ms_;
  if (hz != nullptr) *hz = hz_;
  // The sonagram the level was read from may have gone with a window change.
  if (db != nullptr) *db = HasSonaData() ? db_ : kNoLevel;
  return TRUE;
}

void GraphSonaMeasure::ReadLevel() {
  const cSonaCompute* sona = GetSonaData();
  if (sona == nullptr) {
    db_ = kNoLevel;
    return;
  }
  // Frames count from the start of the sonagram's window, hence ms_ - t0. Of 200 frames, index 200
  // becomes 199; the inner max keeps the upper bound at 0 when there are none.
  float t0, t1;
  GetSonaWindow(t0, t1);
  // A point on the image's last column may round past the last frame.
  const int frame = std::clamp(sona->MsToFrame(ms_ - t0), 0, std::max(sona->GetFrameCount() - 1, 0));
  db_ = sona->GetLevelDb(frame, hz_);
}

void GraphSonaMeasure::SetMeasure(float ms, float hz) {
  if (ms >= 0 && hz > 0) {
    ms_ = ms;
    hz_ = hz;
    const CRect& plot = *GetPlotRect();
    const int x = PixelFromX(ms), y = PixelFromY(hz);
    point_ = CPoint(plot.left + std::max(x, 0), plot.top + std::max(y, 0));
    // With the plot at client x 0, a point in its first column would read as no point.
    if (point_.x == 0) point_.x = 1;
    ReadLevel();
  } else {
    Clear();
  }
  Invalidate(2);
}

void GraphSonaMeasure::Pick(CPoint point) {
  const CRect& plot = *GetPlotRect();
  point_ = point;
  ms_ = XFromPixel(point.x - plot.left);
  hz_ = YFromPixel(point.y - plot.top);
  ReadLevel();
  Invalidate(2);
}

void GraphSonaMeasure::Draw(CDC* pDC) {
  GraphSona::Draw(pDC);
  if (pDC == nullptr || point_.x == 0) return;
  const CRect plot = *GetPlotRect();
  // Placed from the time and frequency, not from point_, so the cross-hair keeps its values when
  // the scales change.
  const int x = PixelFromX(ms_), y = PixelFromY(hz_);
  if (x < 0 || y < 0) return;
  char text[96];
  if (HasSonaData())
    std::snprintf(text, sizeof text, "t=%.1f, f=%.1f, i=%.1f", static_cast<double>(ms_), static_cast<double>(hz_),
                  static_cast<double>(db_));
  else
    std::snprintf(text, sizeof text, "t=%.1f, f=%.1f", static_cast<double>(ms_), static_cast<double>(hz_));
  torvi::graph::DrawMeasureReadout(pDC, plot, x, y, text);
}

BOOL GraphSonaMeasure::OnLButtonDown(UINT flags, CPoint point) {
  if (!GetPlotRect()->PtInRect(point)) return GraphTemporal::OnLButtonDown(flags, point);
  if (Graph2D::OnLButtonDown(flags, point)) return 1;
  Pick(point);
  // Goes straight to Graph, because GraphTemporal's handler would start a pan here.
  return Graph::OnLButtonDown(flags, point);
}

BOOL GraphSonaMeasure::OnMouseMove(UINT flags, CPoint point) {
  if ((flags & MK_LBUTTON) != 0) {
    if (GetPlotRect()->PtInRect(point)) {
      if (Graph2D::OnMouseMove(flags, point)) return 1;
      Pick(point);
    } else if (point_.x != 0) {
      Clear();
      Invalidate(2);
    }
  }
  return GraphTemporal::OnMouseMove(flags, point);
}
