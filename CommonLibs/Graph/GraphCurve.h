// Any number of point curves on one pair of scales, each with its own colour, pen width and
// drawing mode (connected lines or a mark per point): scatter plots, spectra, curves derived
// from signals. Adding a curve widens the data extent and resets both visible ranges to it.
// The drawn curves are kept as a bitmap of the plot (the curve layer) for overlay redraws.
#pragma once

#include <memory>
#include <vector>

#include "DataSignal.h"
#include "Graph2D.h"
#include "GraphCurveItem.h"

class GraphCurve : public Graph2D {
 public:
  GraphCurve();
  explicit GraphCurve(const char* name);
  GraphCurve(const char* verticalUnit, const char* horizontalUnit, const DataCurve* curve, int mode, int width);
  ~GraphCurve() override;

  int AddCurve(const char* verticalUnit, const char* horizontalUnit, const DataCurve* curve, int mode, int width);
  int AddSignal(DataSignal* signal, float scale, int mode, int width);
  BOOL SetCurve(int index, const char* verticalUnit, const char* horizontalUnit, const DataCurve* curve, int mode,
                int width);
  BOOL SetSignal(int index, DataSignal* signal, float scale, int mode, int width);
  // A signal drawn from points the caller chose (times in ms, physical values), taken over
  // without a copy: units and channel style as SetSignal gives them, for a long signal whose
  // shape fewer points than one per sample draw as well.
  int AddSignalPoints(const DataSignal* signal, std::unique_ptr<GraphCurveItem> points, int mode, int width);
  BOOL SetSignalPoints(int index, const DataSignal* signal, std::unique_ptr<GraphCurveItem> points, int mode,
                       int width);
  void SetCurveStyle(int index, COLORREF color, float ymin, float ymax);
  BOOL SetCurveColor(int index, COLORREF color);
  BOOL SetCurveWidth(int index, int width);
  int GetCurveCount() const { return static_cast<int>(curves_.size()); }
  GraphCurveItem* GetCurve(int index);
  void GetDataExtent(float& x0, float& y0, float& x1, float& y1) const { x0 = xMin_; y0 = yMin_; x1 = xMax_; y1 = yMax_; }

  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 21; }
  void Paint(CDC* pDC) override;

  virtual void SetHorizontalScale(const char* unit, float x0, float x1);
  virtual void SetVerticalScale(const char* unit, float y0, float y1);

 protected:
  void DrawCurves(CDC* pDC);
  void DrawCurveLines(CDC* pDC, const GraphCurveItem& curve);
  void DrawCurveMarks(CDC* pDC, const GraphCurveItem& curve);

 private:
  void ResetExtent();
  void Store(int index, std::unique_ptr<GraphCurveItem> item);
  // Widens the data extent by the item, resets both visible ranges to it, stores the item.
  void ShowWhole(int index, const char* horizontalUnit, const char* verticalUnit, std::unique_ptr<GraphCurveItem> item);

  CRect plotCopy_;
  std::vector<std::unique_ptr<GraphCurveItem>> curves_;
  float xMin_, yMin_, xMax_, yMax_;
  PlotCache curveLayer_;
};
