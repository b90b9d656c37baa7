// The etched line between the rows and columns of a display page: a light-grey strip with a
// white line along its top or left edge and a black line along its bottom or right edge.
#pragma once

#include "GraphBase.h"

class GraphSeparator : public Graph {
 public:
  static constexpr int kHorizontal = 0;
  static constexpr int kVertical = 1;

  explicit GraphSeparator(int vertical);

  int GetOrientation() const { return orientation_; }
  void AssertValid() const override;
  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 1; }
  virtual void Assign(const GraphSeparator* other);

 private:
  int orientation_;
  CRect areaCopy_;
};
