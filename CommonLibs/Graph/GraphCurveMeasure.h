// A curve graph on which a click picks a point of the plane (the spectrum page: frequency and
// level), shown by a cross-hair and a read-out above the plot. Dragging with the button held
// moves the point; dragging out of the plot drops it.
#pragma once

#include <string>

#include "GraphCurve.h"

class GraphCurveMeasure : public GraphCurve {
 public:
  GraphCurveMeasure();
  // The first curve drawn as lines of width 1.
  GraphCurveMeasure(const char* verticalUnit, const char* horizontalUnit, const DataCurve* first);
  ~GraphCurveMeasure() override;

  // FALSE without a point.
  BOOL GetMeasure(float* x, float* y) const;
  CPoint GetMeasurePoint() const { return point_; }

  void Draw(CDC* pDC) override;
  BOOL OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;

 protected:
  // The read-out's text for the picked values, and its box's width against the text's.
  virtual std::string ReadoutText(float x, float y);
  virtual float ReadoutWidthRatio() const { return 1.0f; }

 private:
  void Pick(CPoint point);

  CPoint point_;
  float x_ = 0;
  float y_ = 0;
};
