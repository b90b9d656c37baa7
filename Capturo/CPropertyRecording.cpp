/*
 * Assembles the two-page sheet and applies it in a fixed order: validate the active page, hand the
 * values to the view, then clear the modified marks.
 */
#include "CPropertyRecording.h"

#include "CCapturoView.h"

CPropertyRecording::CPropertyRecording(const char* caption, CCapturoView* view, UINT selectedPage)
    : CPropertySheet(caption, view, selectedPage), view_(view) {
  AddPage(&acoustic);
  AddPage(&airflow);
}

BOOL CPropertyRecording::OnApplyNow() {
  if (!ValidateActivePage()) return FALSE;
  if (view_) view_->ApplySettings(this);
  acoustic.SetModified(FALSE);
  airflow.SetModified(FALSE);
  EnableApply(FALSE);
  return TRUE;
}
