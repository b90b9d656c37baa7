// The playback server's view: an empty window; the server has nothing to show.
#pragma once

#include "CView.h"

class CListraView : public CView {
  DECLARE_RUNTIME_CLASS(CListraView, CView)

 public:
  void OnDraw(CDC* pDC) override;
};
