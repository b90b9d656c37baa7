// The EGG phase reminder (dialog 18305): asks the user to check on a recording that the EGG curve
// rises steeply and falls slowly, records whether it is the other way round, and can keep itself
// from appearing at start-up. Only OK changes anything: it stores both boxes in the profile and
// the reversed box in the engine's flag.
#pragma once

#include "CDialog.h"

class LibRegistry;

class CDlgWarningEggPhase : public CDialog {
 public:
  enum { IDD = 18305, kWarningPicture = 18255, kWavePicture = 18256, kReversedPicture = 18257 };
  enum {
    IDC_MANUAL = 18308, IDC_TEXT = 18310, IDC_REVERSED = 18312, IDC_HIDE_TIP = 18314, IDC_WARNING_PICTURE = 18255,
    IDC_WAVE_PICTURE = 18256, IDC_REVERSED_PICTURE = 18257
  };

  // reversed: the engine's reversed-EGG flag, which the reversed box starts from and OK sets.
  explicit CDlgWarningEggPhase(int* reversed, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // Exchanged values: the hide-tip box always opens unticked.
  int hideTip = 0;
  int reversedValue = 0;

 private:
  int* reversed_ = nullptr;
  LibRegistry* registry_ = nullptr;
};
