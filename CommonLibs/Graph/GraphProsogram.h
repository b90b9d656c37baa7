// The prosogram of the prosody program's results page: one mark per millisecond of speech outside
// the pauses of the analysis zone, at its melody F0 (horizontal, Hz) and its intensity (vertical,
// dB). A click or a drag inside the plot picks a point of the plane and reads it out as
// "F0=... Hz, I=... dB"; dragging out of the plot drops it.
#pragma once

#include "GraphCurveMeasure.h"

class GraphProsogram : public GraphCurveMeasure {
 public:
  // Frequency 0 to 100 Hz, intensity 30 to 100 dB, nothing picked.
  GraphProsogram();
  ~GraphProsogram() override;

  virtual void SetFrequencyScale(float x0, float x1);
  virtual void SetIntensityScale(float y0, float y1);
  // The points (x F0 Hz, y intensity dB) as curve 1, a mark at each; the graph keeps its own copy
  // and both scales take the points' extent. Curve 0 stays empty.
  virtual void SetProsogramCurve(const DataCurve* points);

 protected:
  std::string ReadoutText(float x, float y) override;
  float ReadoutWidthRatio() const override { return 1.25f; }
};
