// The sonagram graph on which a click picks a point: its time, frequency and the sonagram's
// level there, shown by a cross-hair and a read-out above the plot. Dragging with the button
// held moves the point; dragging out of the plot drops it.
#pragma once

#include "GraphSona.h"

class GraphSonaMeasure : public GraphSona {
 public:
  GraphSonaMeasure(cSonaCompute* data, float zoom, int grey);
  ~GraphSonaMeasure() override;

  // A new sonagram drops the point.
  void SetSonaData(cSonaCompute* data, float zoom, int grey) override;
  // FALSE without a point; the level is -100 while no sonagram is shown.
  BOOL GetMeasure(float* ms, float* hz, float* db) const;
  // A point at ms >= 0 and hz > 0, its level read from the sonagram; anything else drops it.
  void SetMeasure(float ms, float hz);
  // The point in client pixels (x = 0: none).
  CPoint GetMeasurePoint() const { return point_; }

  void Draw(CDC* pDC) override;
  BOOL OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;

 private:
  void Pick(CPoint point);
  void ReadLevel();
  void Clear();

  CPoint point_;
  float ms_ = 0;
  float hz_ = 0;
  float db_ = -100;
};
