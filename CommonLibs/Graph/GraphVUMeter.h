// A level meter of 14 segments on a decibel scale: the segments from the level reached down to
// the bottom light up; a sample above 0.99 of full scale lights the clip lamp for a second.
#pragma once

#include <cstdint>

#include "GraphBase.h"

class GraphVUMeter : public Graph {
  DECLARE_RUNTIME_CLASS(GraphVUMeter, Graph)

 public:
  static constexpr int kSegments = 14;
  static constexpr int kNoSegment = 2147483647;

  explicit GraphVUMeter(int showScale);

  void SetLevel(short sample);
  int GetCurrentSegment() const { return current_; }
  double GetThreshold(int i) const { return thresholds_[i]; }
  BOOL IsDrawable() const { return drawable_; }
  BOOL IsClipLit() const { return clipLamp_; }
  const CRect& GetBarRect() const { return barRect_; }

  void AssertValid() const override;
  void Dump(std::string& out) const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 5; }
  BOOL OnIdle() override;

 private:
  BOOL drawable_ = FALSE;
  BOOL clipLamp_ = FALSE;
  CRect areaCopy_;
  CSize barSize_;
  CRect barRect_;
  double thresholds_[kSegments + 1] = {};
  int current_ = kNoSegment;
  std::uint32_t clipTime_ = 0;
  BOOL showScale_;
};
