// The acoustic page of the recording settings: the acoustic channels, the intensity weighting,
// what the second channel carries (speech, the EGG or the four extension inputs) and the F0
// register. The page edits copies of the channel table's values; the view applies them.
#pragma once

#include "CPropertyPage.h"

class CDlgAcoustic : public CPropertyPage {
  DECLARE_RUNTIME_CLASS(CDlgAcoustic, CPropertyPage)

 public:
  static constexpr UINT kTemplateId = 16096;
  enum Control : int {
    kSpeech1 = 16102, kSecond = 16103, kIntensity = 16104, kF0 = 16105, kAux = 16108,
    kModeSpeech = 16110, kModeEgg = 16111, kModeExt = 16112,
    kWeightingSpl = 16115, kWeightingA = 16116,
    kRegisterLow = 16120, kRegisterSoprano = 16124,
    kExt1 = 18000, kExt4 = 18003,
  };

  CDlgAcoustic();

  int speech1 = 0;
  int second = 0;
  int intensity = 0;
  int f0 = 0;
  int aux = 0;
  int weighting = 0;  // 0 SPL, 1 A
  int mode = 0;       // 0 speech, 1 EGG, 2 the four extension inputs
  int f0Register = 0;
  int ext[4] = {};
  // -1: second channel off; 1: the extension inputs; 0 otherwise.
  int extMode = 0;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;

 private:
  void SecondChannelRule();
  void ModeRule();
  void IntensityRule();
  void F0Rule();
};
