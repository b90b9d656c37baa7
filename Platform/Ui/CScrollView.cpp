#include "CScrollView.h"

#include "PrinterJob.h"

void CScrollView::SetScrollSizes(int, CSize total, CSize, CSize) {
  total_ = total;
  scaleToFit_ = FALSE;
}

void CScrollView::SetScaleToFitSize(CSize total) {
  total_ = total;
  scaleToFit_ = TRUE;
}

void CScrollView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CScrollView::OnUpdate(CScrollView*, LPARAM, CObject*) { Invalidate(); }

void CScrollView::OnDraw(CDC*) {}

BOOL CScrollView::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CScrollView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CScrollView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CScrollView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CScrollView::OnEndPrinting(CDC*, CPrintInfo*) {}

int CScrollView::PrintToPdf(const std::string& pdfPath) {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return 0;
  PrinterJob job;
  if (!job.StartPdf(pdfPath)) return 0;
  info.m_rectDraw = job.GetPageRect();
  OnBeginPrinting(job.GetDC(), &info);
  int sheets = 0;
  // A view that never said how many pages it has prints one.
  const UINT last = info.GetMaxPage() == 0xFFFF ? info.GetMinPage() : info.GetMaxPage();
  for (UINT page = info.GetMinPage(); page <= last && info.m_bContinuePrinting; ++page) {
    if (sheets > 0) job.NewPage();
    info.m_nCurPage = page;
    info.m_rectDraw = job.GetPageRect();
    OnPrint(job.GetDC(), &info);
    ++sheets;
  }
  OnEndPrinting(job.GetDC(), &info);
  return job.End() ? sheets : 0;
}
