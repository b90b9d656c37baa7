// The closed-quotient page of the EGG program (dialog 18200): the criterion level of the
// closed-quotient computation, the picture of what the level cuts, and a button that opens the EGG
// phase dialog. Unlike the other option pages, "Defaults" (1901) gives the built-in level 0.35 and
// "Reset" (1903) the level stored in the profile. OK copies a changed level into the settings
// block and raises its level-changed flag, so the engine recomputes only when the level moved.
#pragma once

#include "GlottraSettings.h"
#include "KalimoOptionPage.h"

class CDlgPropCQ : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropCQ, CKalimoOptionPage)

 public:
  enum { IDD = 18200, kCaption = 16707, kPicture = 18250 };
  enum {
    IDC_CQ_GROUP = 18201, IDC_LEVEL_LABEL = 18202, IDC_LEVEL = 18204, IDC_CLOSED_LABEL = 18206,
    IDC_OPEN_LABEL = 18208, IDC_PHASE_GROUP = 18210, IDC_PHASE = 18211, IDC_PICTURE = 18250
  };

  // Dynamic creation: no caption, no settings block.
  CDlgPropCQ();
  // The page edits the block's criterion level; the sheet shows the string captionId.
  explicit CDlgPropCQ(EggSettings* settings, UINT captionId = kCaption);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  // "Reset": the level stored in the profile (0.35 when none is).
  void OnReset() override;
  // "Defaults": the built-in level.
  void OnDefaults() override;

  // The level being edited.
  float level = EggSettings().level;

 private:
  void OnLevelEdited();
  void OnPhase();
  void ShowLevel(float value);

  EggSettings* settings_ = nullptr;
};
