// The automatic boundaries page (dialog 17000) of the maximal phonation time program: the longest
// voice break that the automatic zone bridges, a box that asks for a new automatic zone, and the
// "Set as defaults" box with "Defaults" (the stored length) and "Reset" (50 ms). Its rules live in
// CursorAutoModel; the page only exchanges them with its controls.
#pragma once

#include <string>

#include "CursorAutoModel.h"
#include "KalimoOptionPage.h"

class CDlgPropCursorAuto : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropCursorAuto, CKalimoOptionPage)

 public:
  enum { IDD = 17000, kCaption = 16200 };
  enum { IDC_GROUP = 17019, IDC_LENGTH_LABEL = 17010, IDC_LENGTH = 17020, IDC_AUTOMATIC = 18002 };

  // Dynamic creation: no settings block.
  CDlgPropCursorAuto();
  explicit CDlgPropCursorAuto(VoiceBreakSettings* settings);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnReset() override;
  void OnDefaults() override;

  const CursorAutoModel& Model() const { return model_; }

 private:
  void OnLengthEdited();
  void OnAutomaticClicked();
  void ShowLength();

  CursorAutoModel model_;
  // The caption texts of the group, the label, the two boxes and the two buttons.
  std::string captions_[6];
  // While the user types in the edit, the controls are refreshed around it: rewriting it from
  // the number would turn "50." into "50" under the caret, and an emptied field into "0".
  bool typing_ = false;
};
