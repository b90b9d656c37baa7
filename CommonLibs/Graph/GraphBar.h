// A bar gauge of a live 16-bit sample: one vertical bar scaled to a physical maximum, with its
// unit, its scale ends and optionally the value as a number; a symmetric bar grows up or down
// from its middle. A sample near full scale lights the clip lamp (a yellow bar) for a second.
#pragma once

#include <string>

#include "GraphBase.h"

class GraphBar : public Graph {
  DECLARE_RUNTIME_CLASS(GraphBar, Graph)

 public:
  GraphBar(double maximum, const char* unit, int symmetric);

  void SetRange(double maximum, const char* unit, int symmetric);
  void SetLevel(short sample);
  void SwitchValueDisplay();
  short GetLevel() const { return level_; }
  double GetMaximum() const { return maximum_; }
  BOOL IsValueShown() const { return showValue_; }
  BOOL IsDrawable() const { return drawable_; }
  BOOL IsClipLit() const { return clipLamp_; }
  const CRect& GetBarRect() const { return barRect_; }
  int GetBarHeight() const { return barHeight_; }

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 6; }
  BOOL OnIdle() override;

 private:
  void SetUnit(const char* unit);
  int FullHeight() const;
  int LevelHeight(short level) const;

  BOOL drawable_ = FALSE;
  CRect areaCopy_;
  CSize barSize_;
  CRect barRect_;
  short level_ = 0;
  int barHeight_ = 0;
  int symmetric_ = 0;
  double maximum_ = 1.0;
  std::string unit_;
  BOOL clipLamp_ = FALSE;
  BOOL showValue_ = FALSE;
  std::uint32_t clipTime_ = 0;
};
