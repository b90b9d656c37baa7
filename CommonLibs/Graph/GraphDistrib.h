// The distribution of a channel's values as a histogram: the share of values, in percent, in
// classes of a fixed width, with bands of one and two standard deviations around the mean, the
// mode bar and the mean line. Values come from a time window of a signal or an x window of a
// curve (F0 zeros, unvoiced, skipped). A press or drag sets a read-out shown above the plot.
#pragma once

#include <string>

#include "DataCurve.h"
#include "DataSignal.h"
#include "DistribHistogram.h"
#include "Graph2D.h"

class GraphDistrib : public Graph2D {
 public:
  GraphDistrib();
  ~GraphDistrib() override;

  // The signal must be valid and the step non-zero; samples MsToIndex(t0) up to, not
  // including, MsToIndex(t1), clipped to the signal's samples.
  void SetSignal(DataSignal* signal, float t0, float t1, unsigned step, unsigned width);
  void SetCurve(DataCurve* curve, FOURCC channelCode, float x0, float x1, unsigned step, unsigned width);
  void SetWidthAndStep(unsigned width, unsigned step, BOOL recompute);
  void Compute(unsigned step, unsigned width);
  void Reset(BOOL dropValues);
  BOOL GetText(std::string& out) const;
  BOOL GetCursorValue(float* x, float* y) const;

  unsigned GetValueCount() const { return histogram_.GetValueCount(); }
  float GetMean() const { return histogram_.GetMean(); }
  float GetStandardDeviation() const { return histogram_.GetStandardDeviation(); }
  double GetMode() const { return histogram_.GetMode(); }
  float GetMinimum() const { return histogram_.GetMinimum(); }
  float GetMaximum() const { return histogram_.GetMaximum(); }
  const DistribHistogram& GetHistogram() const { return histogram_; }
  unsigned GetWidth() const { return width_; }
  unsigned GetStep() const { return step_; }
  const char* GetUnit() const { return unit_.c_str(); }
  FOURCC GetChannelCode() const { return channelCode_; }
  // The process-wide decimal separator of the copied text ('?' until a graph is made).
  static char GetDecimalSeparator();

  void AssertValid() const override { Graph2D::AssertValid(); }
  void Dump(std::string& out) const override { Graph2D::Dump(out); }
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 25; }
  BOOL OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnLButtonDown(UINT flags, CPoint point) override;
  virtual void Assign(const GraphDistrib* other);
  using Graph2D::Assign;

 private:
  void SetReadOut(CPoint point);
  // Pixel column of a horizontal value clipped into the visible range.
  int ClippedColumn(float x);

  DistribHistogram histogram_;
  CRect plotCopy_;
  unsigned step_ = 2;
  unsigned width_ = 20;
  std::string unit_;
  FOURCC channelCode_ = 0;
  CPoint readOut_;
  float readOutX_ = 0;
  float readOutY_ = 0;
};
