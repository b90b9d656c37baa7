// The rhinomanometry plane: transnasal pressure across ("Pa"), nasal flow up ("cc/s"), the points
// of both nostrils (the left one mirrored), the latest real-time point as a cross, and the
// references of the two resistance methods: the vertical lines at plus and minus the ISC pressure
// with the mean flows found there, and the Broms circle with the mean points found on it. The
// plane is kept isotropic, so that the circle draws round.
#pragma once

#include "GraphCurve.h"

class DataCurve;

class GraphPressureFlow : public GraphCurve {
 public:
  static constexpr COLORREF kRightColor = 0x800000;
  static constexpr COLORREF kLeftColor = 0x8000;
  static constexpr COLORREF kLiveColor = 0x80;
  static constexpr COLORREF kReferenceColor = 0x808000;
  static constexpr float kInitialRange = 400;

  GraphPressureFlow();
  ~GraphPressureFlow() override;

  // Copies both curves (right first); the engine hands them again after every change.
  void SetCurves(const DataCurve* right, const DataCurve* left);
  void SetLivePoint(float flow, float pressure);
  void SetIscReference(float pressure);
  // Index 0 right at +P, 1 left at -P, 2 right at -P, 3 left at +P; 0 = not found.
  void SetQuadrantFlow(int index, float flow);
  void SetBromsRadius(float radius);
  // Index 0 right egressive, 1 left egressive, 2 right ingressive, 3 left ingressive; (0, 0) = not
  // found.
  void SetBromsPoint(int index, float pressure, float flow);

  float GetLivePressure() const { return livePressure_; }
  float GetLiveFlow() const { return liveFlow_; }
  float GetIscReference() const { return isc_; }
  float GetQuadrantFlow(int index) const;
  float GetBromsRadius() const { return radius_; }
  void GetBromsPoint(int index, float* pressure, float* flow) const;

  // The base layout, then the horizontal range follows the vertical one by the plot's aspect; a
  // plot without height keeps the ranges it had.
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;

 private:
  void MakeIsotropic();
  void DrawOverlay(CDC* pDC);

  float livePressure_ = 0;
  float liveFlow_ = 0;
  float isc_ = 0;
  float quadrantFlows_[4] = {};
  float bromsPoints_[4][2] = {};
  float radius_ = 0;
};
