// The F1/F2 vowel chart: the second formant from right to left and the first from top to bottom,
// both on logarithmic scales, so the vowels lie as in the usual vowel quadrilateral. The ten
// vowel targets are drawn as images of their phonetic symbols at their mean formants, and the
// speaker's current formants as a cross. Frame, dotted tick lines and labels are the base's
// scale layer, ANDed over the targets in a window and drawn directly on printers and pictures.
#pragma once

#include <array>
#include <memory>

#include "Graph2D.h"

// One vowel target: its formant means and standard deviations (Hz) and the resource id of its
// symbol's image. The deviations are not drawn.
struct VowelTarget {
  float f1Mean, f1StdDev, f2Mean, f2StdDev;
  UINT bitmapId;
};

inline constexpr int kVowelTargetCount = 10;
// i, e, ɛ, a, ɔ, o, u, y, ø, œ.
extern const std::array<VowelTarget, kVowelTargetCount> VowelTargetTable;

class GraphF1F2 : public Graph2D {
  DECLARE_RUNTIME_CLASS(GraphF1F2, Graph2D)

 public:
  // F2 from 3500 Hz (left) to 600 Hz (right), F1 from 200 Hz (top) to 850 Hz (bottom), the
  // targets' images loaded, no point.
  GraphF1F2();
  ~GraphF1F2() override;

  // The measured formants; FLT_MAX in either hides the cross.
  void SetPoint(float f1, float f2);
  void GetPoint(float* f1, float* f2) const;
  // Whether the target's image was loaded (a missing one leaves the target undrawn).
  bool HasTargetImage(int row) const;

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 20; }

  // Logarithmic scales: F2 decreasing to the right, F1 increasing downwards. A value at or below
  // 0 or not finite gives -1; PixelFromX gives -1 outside the F2 range, PixelFromY places
  // values outside the F1 range outside the plot.
  float XFromPixel(int pixel) override;
  float YFromPixel(int pixel) override;
  int PixelFromX(float f) override;
  int PixelFromY(float f) override;
  CRect* GetPlotRect() override;
  void Layout() override;
  void DrawVerticalScale(CDC* pDC) override;
  void DrawHorizontalScale(CDC* pDC) override;

  // Limits in Hz, in either order; limits at or below 0, not finite or equal are refused (the
  // previous range stays, FALSE).
  virtual BOOL SetF2Range(float upper, float lower);
  virtual BOOL SetF1Range(float upper, float lower);
  virtual void GetF2Range(float* upper, float* lower) const;
  virtual void GetF1Range(float* upper, float* lower) const;
  // Copies the Graph part (area and target) and lays the chart out for it.
  virtual void Assign(const GraphF1F2* other);
  using Graph2D::Assign;

  const CRect& GetF1Strip() const { return f1Strip_; }
  const CRect& GetF2Strip() const { return f2Strip_; }

 private:
  void DrawTargets(CDC* pDC);
  void DrawCross(CDC* pDC);

  float f2Upper_ = 3500, f2Lower_ = 600;
  float f1Upper_ = 850, f1Lower_ = 200;
  CRect f1Strip_, f2Strip_;
  float pointF2_, pointF1_;
  std::array<std::unique_ptr<CBitmap>, kVowelTargetCount> targets_;
};
