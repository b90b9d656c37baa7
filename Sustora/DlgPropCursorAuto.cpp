/*
 * Lays out the boundaries page and passes its values between the controls and a CursorAutoModel.
 * Edits, Defaults and Reset change the model and then refill the controls from it; OK has the
 * model write to the settings block and the profile, then brings the boxes back in step. Since a
 * refill writes the model's box state to the screen, handlers must read the automatic box first.
 */
#include "DlgPropCursorAuto.h"

#include "Cp1252.h"
#include "DataExchange.h"
#include "KalimoDialog.h"

namespace {

using Page = CDlgPropCursorAuto;

DialogTemplate CursorAutoTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Détection automatique";
  // French in the template; the page puts the string table's texts in at every exchange.
  t.controls = {
      {Page::IDC_GROUP, K::GroupBox, 7, 7, 266, 62, "Positionnement automatique des bornes", 0},
      {Page::IDC_LENGTH_LABEL, K::Static, 14, 28, 160, 8, "Durée maximale des coupures de voisement", SS_RIGHT},
      {Page::IDC_LENGTH, K::Edit, 180, 25, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {-1, K::Static, 234, 28, 20, 8, "ms", 0},
      {Page::IDC_AUTOMATIC, K::CheckBox, 14, 48, 160, 10, "Détection automatique", 0},
  };
  CKalimoOptionPage::DefaultsBox box;
  box.checkWidth = 120;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  CKalimoOptionPage::AddDefaultsBox(t, box);
  // The conversion comes last so that the texts of the defaults box, added just above, go through
  // it too.
  t.caption = torvi::Utf8ToCp1252(t.caption);
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

struct Caption {
  int control;
  UINT string;
};
// Entry i goes with captions_[i]. The count of 6 is repeated in the loops and in the member array,
// so a new caption needs all of them changed.
constexpr Caption kCaptions[6] = {
    {Page::IDC_GROUP, 16209},         {Page::IDC_LENGTH_LABEL, 16210},   {Page::IDC_AUTOMATIC, 2871},
    {Page::IDC_KEEP_DEFAULT, 4020},   {Page::IDC_DEFAULTS, 4021},        {Page::IDC_RESET, 4022},
};

}  // namespace

CDlgPropCursorAuto::CDlgPropCursorAuto() : CDlgPropCursorAuto(nullptr) {}

CDlgPropCursorAuto::CDlgPropCursorAuto(VoiceBreakSettings* settings)
    : CKalimoOptionPage(IDD, CursorAutoTemplate, kCaption), model_(settings) {
  for (int i = 0; i < 6; ++i) captions_[i] = CommonString(kCaptions[i].string);
}

void CDlgPropCursorAuto::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate)
    for (int i = 0; i < 6; ++i) SetDlgItemText(kCaptions[i].control, captions_[i].c_str());
  // Reading from the screen always takes the edit in and checks it against 0 to 500; only a refill
  // during typing leaves it alone.
  if (pDX->m_bSaveAndValidate || !typing_) {
    DDX_Text(pDX, IDC_LENGTH, model_.length);
    DDV_MinMaxFloat(pDX, model_.length, CursorAutoModel::kMinLength, CursorAutoModel::kMaxLength);
  }
  DDX_Check(pDX, IDC_AUTOMATIC, model_.automaticDetection);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
}

BOOL CDlgPropCursorAuto::OnCommand(UINT id, UINT code) {
  static const Command<CDlgPropCursorAuto> commands[] = {
      {IDC_LENGTH, EN_CHANGE, &CDlgPropCursorAuto::OnLengthEdited},
      {IDC_AUTOMATIC, BN_CLICKED, &CDlgPropCursorAuto::OnAutomaticClicked},
  };
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropCursorAuto::OnLengthEdited() {
  model_.LengthTyped(GetDlgItemText(IDC_LENGTH));
  // The other controls as they stand; the edit keeps what is being typed.
  model_.automaticDetection = IsDlgButtonChecked(IDC_AUTOMATIC) == BST_CHECKED ? 1 : 0;
  typing_ = true;
  Refill();
  typing_ = false;
  SetModified(TRUE);
}

void CDlgPropCursorAuto::OnAutomaticClicked() { SetModified(TRUE); }

void CDlgPropCursorAuto::ShowLength() {
  // Without this the refill would put the model's older box state over a tick the user has just
  // made.
  model_.automaticDetection = IsDlgButtonChecked(IDC_AUTOMATIC) == BST_CHECKED ? 1 : 0;
  Refill();
  SetModified(TRUE);
}

void CDlgPropCursorAuto::OnDefaults() {
  model_.TakeStoredLength(registry_);
  ShowLength();
}

void CDlgPropCursorAuto::OnReset() {
  model_.TakeBuiltInLength();
  ShowLength();
}

void CDlgPropCursorAuto::OnOK() {
  model_.keepAsDefault = keepAsDefault;
  // Taken from the page's own keepAsDefault before Confirm, which clears the model's copy.
  const bool stored = model_.Block() != nullptr && keepAsDefault != 0;
  model_.Confirm(registry_);
  // The box must follow the model, which Confirm has cleared; left ticked, it would ask for
  // another automatic zone at the next OK or Apply.
  if (model_.Block() != nullptr && HasControl(IDC_AUTOMATIC)) CheckDlgButton(IDC_AUTOMATIC, BST_UNCHECKED);
  if (stored) DefaultsStored();
  CKalimoOptionPage::OnOK();
}
