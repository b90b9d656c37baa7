/*
 * Shows the EGG phase reminder and takes the user's two choices. The constructor registers the
 * template and loads the caller's flag into the box's value, OnInitDialog replaces the template's
 * texts, and DoDataExchange ties the two boxes to their members. OnOK alone writes outside the
 * dialog, to the profile and to the caller's flag; cancelling leaves both as they were.
 */
#include "DlgWarningEggPhase.h"

#include "Cp1252.h"
#include "DataExchange.h"
#include "GlottraSettings.h"
#include "KalimoDialog.h"
#include "LibRegistry.h"

namespace {

using Dialog = CDlgWarningEggPhase;

void RegisterTemplate() {
  // The template is registered once; later dialogs find it by its identifier and skip the rest.
  if (torvi::ui::FindDialogTemplate(Dialog::IDD) != nullptr) return;
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 281;
  t.cy = 201;
  t.caption = "Attention !";
  // French in the template; the dialog puts the string table's texts in when it opens.
  t.controls = {
      {Dialog::IDC_WARNING_PICTURE, K::Picture, 7, 7, 21, 20, std::to_string(Dialog::kWarningPicture), SS_BITMAP},
      {Dialog::IDC_MANUAL, K::Static, 40, 13, 200, 8, "LIRE LE MANUEL D'UTILISATION", 0},
      {Dialog::IDC_TEXT, K::Static, 7, 34, 267, 26,
       "Pour utiliser correctement ce logiciel, faites un enregistrement de test avec votre système EGG. "
       "Zoomez jusqu'à distinguer les périodes. La courbe EGG doit avoir la forme suivante : ",
       0},
      {Dialog::IDC_WAVE_PICTURE, K::Picture, 90, 62, 100, 30, std::to_string(Dialog::kWavePicture), SS_BITMAP},
      {Dialog::IDC_REVERSED, K::CheckBox, 7, 98, 267, 10,
       "Cochez cette option si la courbe EGG a la forme suivante :", 0},
      {Dialog::IDC_REVERSED_PICTURE, K::Picture, 90, 112, 100, 30, std::to_string(Dialog::kReversedPicture),
       SS_BITMAP},
      {Dialog::IDC_HIDE_TIP, K::CheckBox, 7, 160, 150, 10, "Ne plus afficher au démarrage", 0},
      {IDOK, K::DefPushButton, 160, 180, 50, 14, "OK", 0},
      {IDCANCEL, K::PushButton, 224, 180, 50, 14, "Annuler", 0},
  };
  t.caption = torvi::Utf8ToCp1252(t.caption);
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  torvi::ui::RegisterDialogTemplate(Dialog::IDD, t);
}

}  // namespace

// The comma expression registers the template before the CDialog base is constructed with its
// identifier. A null flag is accepted: the reversed box then starts unticked.
CDlgWarningEggPhase::CDlgWarningEggPhase(int* reversed, CWnd* parent)
    : CDialog((RegisterTemplate(), IDD), parent), reversed_(reversed), registry_(LibRegistry::GetInstance()) {
  if (reversed_ != nullptr) reversedValue = *reversed_;
}

BOOL CDlgWarningEggPhase::OnInitDialog() {
  SetWindowText(CommonString(4523).c_str());
  struct Text {
    int control;
    UINT string;
  };
  static const Text texts[] = {{IDC_MANUAL, 4537},   {IDC_TEXT, 16010}, {IDC_REVERSED, 16011},
                               {IDC_HIDE_TIP, 4536}, {IDOK, 4001},      {IDCANCEL, 4002}};
  // The two buttons are in the list as well, so no French caption stays on them in another
  // language.
  for (const Text& t : texts) SetDlgItemText(t.control, CommonString(t.string).c_str());
  return CDialog::OnInitDialog();
}

void CDlgWarningEggPhase::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_REVERSED, reversedValue);
  DDX_Check(pDX, IDC_HIDE_TIP, hideTip);
}

void CDlgWarningEggPhase::OnOK() {
  // If the exchange fails, the dialog stays open and nothing has been stored yet.
  if (!UpdateData(TRUE)) return;
  // A fresh block serves as carrier for the two boxes. Its other members hold built-in values, so
  // the field list passed below must not name them, or they would replace what the profile holds.
  EggSettings chosen;
  chosen.hideTip = hideTip;
  chosen.reversed = reversedValue;
  if (registry_ != nullptr) WriteProfileFields(*registry_, chosen, glottra::kPhaseFields);
  // The caller's flag is set even when there is no registry to write to.
  if (reversed_ != nullptr) *reversed_ = reversedValue;
  EndDialog(IDOK);
}
