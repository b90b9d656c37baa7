// The aerodynamic page of the recording settings: the four aerodynamic channels with their
// front-end ranges (the two pressure ranges move together) and their low-pass flags, shown only.
#pragma once

#include "CPropertyPage.h"

class CDlgAirflow : public CPropertyPage {
  DECLARE_RUNTIME_CLASS(CDlgAirflow, CPropertyPage)

 public:
  static constexpr UINT kTemplateId = 16095;
  enum Control : int {
    kOral = 18005, kNasal = 18006, kHigh = 18007, kLow = 18008,
    kOralRange2 = 16202, kOralRange10 = 16203, kNasalRange05 = 16206, kNasalRange3 = 16207,
    kHighRange40 = 16211, kHighRange200 = 16212, kLowRange20 = 16216, kLowRange100 = 16217,
    kOralFilter = 16201, kNasalFilter = 16205, kLowFilter = 16210, kHighFilter = 16215,
  };

  CDlgAirflow();

  int oral = 0;
  int nasal = 0;
  int high = 0;  // sub-glottal pressure
  int low = 0;   // intra-oral pressure
  int oralRange = 0;
  int nasalRange = 0;
  int highRange = 0;
  int lowRange = 0;
  int oralFilter = 0;
  int nasalFilter = 0;
  int lowFilter = 0;   // "P1"
  int highFilter = 0;  // "P2"

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;

 private:
  void RangeRules();
};
