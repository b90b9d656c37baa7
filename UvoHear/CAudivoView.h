// The board playback server's view: an empty window; the server has nothing to show.
#pragma once

#include "CView.h"

class CAudivoView : public CView {
  DECLARE_RUNTIME_CLASS(CAudivoView, CView)

 public:
  void OnDraw(CDC* pDC) override;
};
