// The reference page of the rhinomanometry program (dialog 19999, "Settings"): the ISC reference
// pressure of the standard resistance and the radius of the Broms circle, each switched off by its
// check box, with preset radio buttons and a custom value. The page works on its own values; the
// sheet's OK or Apply writes those that changed into the engine's block and raises its flag, and
// "Set as defaults" stores both in the profile.
#pragma once

#include <string>

#include "KalimoOptionPage.h"
#include "RhinoReferences.h"

class CDlgPropRefRhino : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropRefRhino, CKalimoOptionPage)

 public:
  enum { IDD = 19999, kCaption = 18999 };
  enum {
    IDC_ISC_GROUP = 20000, IDC_ISC_CHECK = 20001, IDC_ISC_100 = 20002, IDC_ISC_150 = 20003, IDC_ISC_200 = 20004,
    IDC_ISC_CUSTOM = 20005, IDC_ISC = 20006, IDC_ISC_UNIT = 20007,
    IDC_BROMS_GROUP = 20008, IDC_BROMS_CHECK = 20009, IDC_RADIUS_100 = 20010, IDC_RADIUS_200 = 20011,
    IDC_RADIUS_CUSTOM = 20012, IDC_RADIUS = 20013, IDC_RADIUS_UNIT = 20014
  };

  // Dynamic creation only: a page without a block.
  CDlgPropRefRhino();
  explicit CDlgPropRefRhino(RhinoReferences* block);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  // "Reset": 150 Pa and 200.
  void OnReset() override;
  // "Defaults": the values stored in the profile.
  void OnDefaults() override;

  const RhinoReferenceModel& GetModel() const { return model_; }

 private:
  void OnIscClicked();
  void OnIsc100();
  void OnIsc150();
  void OnIsc200();
  void OnIscEdited();
  void OnBromsClicked();
  void OnRadius100();
  void OnRadius200();
  void OnRadiusEdited();
  // The members in every control again; the sheet's Apply becomes active.
  void ShowChanged();
  // Checks and radio buttons only: the edit being typed in keeps its text.
  void ShowChoices();

  RhinoReferences* block_ = nullptr;
  RhinoReferenceModel model_;
  // The nine captions of the string table, loaded once.
  std::string captions_[9];
};
