// The recording settings sheet: the acoustic page, then the aerodynamic page. Apply hands the
// pages' values to the view at once; OK leaves that to the view after the sheet closes.
#pragma once

#include "CDlgAcoustic.h"
#include "CDlgAirflow.h"
#include "CPropertySheet.h"

class CCapturoView;

class CPropertyRecording : public CPropertySheet {
  DECLARE_RUNTIME_CLASS(CPropertyRecording, CPropertySheet)

 public:
  CPropertyRecording(const char* caption, CCapturoView* view, UINT selectedPage = 0);

  BOOL OnApplyNow() override;

  CDlgAcoustic acoustic;
  CDlgAirflow airflow;

 private:
  CCapturoView* view_;
};
