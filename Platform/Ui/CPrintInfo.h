// What a print job tells the view about the sheet being printed.
#pragma once

#include "CRect.h"
#include "WinTypes.h"

class CPrintInfo {
 public:
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;  // the sheet being printed, from 1
  CRect m_rectDraw;     // the sheet's drawing rectangle in device pixels

  void SetMinPage(UINT page) { minPage_ = page; }
  void SetMaxPage(UINT page) { maxPage_ = page; }
  UINT GetMinPage() const { return minPage_; }
  UINT GetMaxPage() const { return maxPage_; }

 private:
  UINT minPage_ = 1;
  UINT maxPage_ = 0xFFFF;
};
