/*
 * Edits the criterion level on a copy and hands it over on OK. The constructor takes the level
 * from the settings block, DoDataExchange moves it to and from the edit field and checks it, and
 * the two buttons replace the copy through ShowLevel. The settings and the profile change in OnOK
 * alone, except for the phase flag, which the phase dialog sets by itself.
 */
#include "DlgPropCQ.h"

#include "Cp1252.h"
#include "DataExchange.h"
#include "DlgWarningEggPhase.h"
#include "KalimoDialog.h"
#include "KalimoDlgPropertySheet.h"

namespace {

using Page = CDlgPropCQ;

// "Defaults" on 1901 and "Reset" on 1903: the other way round from the other option pages.
constexpr CKalimoOptionPage::DefaultsButtons kButtons{CKalimoOptionPage::IDC_RESET, CKalimoOptionPage::IDC_DEFAULTS};

DialogTemplate CQPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Réglages EGG";
  // French in the template; the page puts the string table's texts in at every exchange.
  t.controls = {
      {Page::IDC_PHASE_GROUP, K::GroupBox, 7, 7, 266, 40, "Réglage de la phase EGG", 0},
      {Page::IDC_PHASE, K::PushButton, 70, 22, 140, 14, "Réglage de la phase EGG", 0},
      {Page::IDC_CQ_GROUP, K::GroupBox, 7, 55, 266, 140, "Quotient de fermeture", 0},
      {Page::IDC_LEVEL_LABEL, K::Static, 14, 75, 100, 8, "Seuil", SS_RIGHT},
      {Page::IDC_LEVEL, K::Edit, 120, 72, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_PICTURE, K::Picture, 60, 100, 160, 70, std::to_string(Page::kPicture), SS_BITMAP},
      {Page::IDC_CLOSED_LABEL, K::Static, 58, 178, 40, 8, "Fermé", SS_CENTER},
      {Page::IDC_OPEN_LABEL, K::Static, 102, 178, 50, 8, "Ouvert", SS_CENTER},
  };
  CKalimoOptionPage::DefaultsBox box;
  box.checkWidth = 120;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  box.buttons = kButtons;
  CKalimoOptionPage::AddDefaultsBox(t, box);
  // Conversion comes last so that the texts added by AddDefaultsBox go through it too.
  t.caption = torvi::Utf8ToCp1252(t.caption);
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// The button texts are paired through kButtons, so 4021 and 4022 follow the exchanged identifiers;
// fixed identifiers here could part a caption from its action.
void ShowTexts(CDialog& page) {
  struct Text {
    int control;
    UINT string;
  };
  static const Text texts[] = {
      {Page::IDC_PHASE_GROUP, 16708},  {Page::IDC_PHASE, 16708},       {Page::IDC_CQ_GROUP, 16705},
      {Page::IDC_LEVEL_LABEL, 18110},  {Page::IDC_CLOSED_LABEL, 18130}, {Page::IDC_OPEN_LABEL, 18120},
      {Page::IDC_KEEP_DEFAULT, 4020},  {kButtons.defaults, 4021},      {kButtons.reset, 4022},
  };
  for (const Text& t : texts) page.SetDlgItemText(t.control, CommonString(t.string).c_str());
}

}  // namespace

CDlgPropCQ::CDlgPropCQ() : CDlgPropCQ(nullptr, 0) {}

CDlgPropCQ::CDlgPropCQ(EggSettings* settings, UINT captionId)
    : CKalimoOptionPage(IDD, CQPageTemplate, captionId), settings_(settings) {
  buttons_ = kButtons;
  // Without a settings block the level keeps its built-in start value.
  if (settings_ != nullptr) level = settings_->level;
}

void CDlgPropCQ::DoDataExchange(CDataExchange* pDX) {
  // The texts are set when the controls are being filled, not when they are read.
  if (!pDX->m_bSaveAndValidate) ShowTexts(*this);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  // The level must be exchanged before the checks, which test the member and not the control. A
  // typed 1 passes the first check and fails the second, as both limits are excluded.
  DDX_Text(pDX, IDC_LEVEL, level);
  // The closed-quotient computation refuses the levels 0 and 1 and would then show nothing: the
  // page takes only a level strictly between them.
  DDV_FloatLess(pDX, 0.0f, level, 4504);
  DDV_FloatLess(pDX, level, 1.0f, 4504);
}

BOOL CDlgPropCQ::OnCommand(UINT id, UINT code) {
  static const Command<CDlgPropCQ> commands[] = {
      {IDC_LEVEL, EN_CHANGE, &CDlgPropCQ::OnLevelEdited},
      {IDC_PHASE, BN_CLICKED, &CDlgPropCQ::OnPhase},
  };
  // The page's own two commands are tried first; whatever they do not handle goes to the base.
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropCQ::OnLevelEdited() { SetModified(TRUE); }

void CDlgPropCQ::OnPhase() {
  // Without a block (a page made dynamically) the dialog works on a flag of its own.
  int unattached = 0;
  // The dialog gets the address of the flag and writes it on its own OK, so cancelling this page
  // afterwards does not take the choice back.
  CDlgWarningEggPhase dialog(settings_ != nullptr ? &settings_->reversed : &unattached);
  dialog.DoModal();
}

// Shared by both buttons. The member is set before Refill so that the field shows the new value;
// the settings block stays as it is until OnOK.
void CDlgPropCQ::ShowLevel(float value) {
  level = value;
  Refill();
  SetModified(TRUE);
}

void CDlgPropCQ::OnReset() {
  // Starts from the built-in values, so the built-in level remains when there is no registry or no
  // stored level.
  EggSettings stored;
  if (registry_ != nullptr) ReadProfileFields(*registry_, stored, glottra::kLevelFields);
  ShowLevel(stored.level);
}

void CDlgPropCQ::OnDefaults() { ShowLevel(EggSettings().level); }

void CDlgPropCQ::OnOK() {
  if (settings_ != nullptr) {
    // The flag tells about this OK alone. Going from 0.35 to 0.4 sets it to 1; a second OK with
    // 0.4 clears it again.
    settings_->levelChanged = 0;
    if (settings_->level != level) {
      settings_->levelChanged = 1;
      settings_->level = level;
    }
    if (keepAsDefault) {
      // Written from the settings block, so this must follow the copy of the level above.
      if (registry_ != nullptr) WriteProfileFields(*registry_, *settings_, glottra::kLevelFields);
      DefaultsStored();
    }
  }
  CKalimoOptionPage::OnOK();
}
