/*
 * Ties an option page to its dialog template and to the defaults box at its foot. The constructors
 * make sure the template is registered before the base page receives its id. Clicks are matched
 * against buttons_ and run the page's virtual handlers, which can then call Refill or
 * DefaultsStored.
 */
#include "KalimoOptionPage.h"

#include "KalimoDialog.h"
#include "LibRegistry.h"

namespace {

UINT Registered(UINT id, DialogTemplate (*makeTemplate)()) {
  if (torvi::ui::FindDialogTemplate(id) == nullptr) torvi::ui::RegisterDialogTemplate(id, makeTemplate());
  return id;
}

}  // namespace

// The comma operator registers the common templates first and then yields templateId, so the base
// constructor never gets an id that is not yet registered.
CKalimoOptionPage::CKalimoOptionPage(UINT templateId, UINT captionId)
    : CPropertyPage((RegisterCommonDialogs(), templateId), captionId), registry_(LibRegistry::GetInstance()) {}

CKalimoOptionPage::CKalimoOptionPage(UINT templateId, DialogTemplate (*makeTemplate)(), UINT captionId)
    : CPropertyPage(Registered(templateId, makeTemplate), captionId), registry_(LibRegistry::GetInstance()) {}

void CKalimoOptionPage::AddDefaultsBox(DialogTemplate& t) { AddDefaultsBox(t, DefaultsBox()); }

void CKalimoOptionPage::AddDefaultsBox(DialogTemplate& t, const DefaultsBox& box) {
  using K = DialogControlKind;
  t.controls.push_back({IDC_KEEP_DEFAULT, K::CheckBox, 7, 262, box.checkWidth, 10, box.keepText, 0});
  t.controls.push_back({box.buttons.defaults, K::PushButton, 158, box.buttonsTop, 50, 14, box.defaultsText, 0});
  t.controls.push_back({box.buttons.reset, K::PushButton, 223, box.buttonsTop, 50, 14, box.resetText, 0});
}

BOOL CKalimoOptionPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetDlgItemText(IDC_KEEP_DEFAULT, CommonString(4020).c_str());
  SetDlgItemText(buttons_.defaults, CommonString(4021).c_str());
  SetDlgItemText(buttons_.reset, CommonString(4022).c_str());
  return TRUE;
}

BOOL CKalimoOptionPage::OnCommand(UINT id, UINT code) {
  // The table is built from buttons_ on each call, so a page that swapped its ids gets the right
  // handlers.
  const Command<CKalimoOptionPage> commands[] = {
      {buttons_.reset, BN_CLICKED, &CKalimoOptionPage::OnReset},
      {buttons_.defaults, BN_CLICKED, &CKalimoOptionPage::OnDefaults},
  };
  return RunCommand(this, commands, id, code) || CPropertyPage::OnCommand(id, code);
}

void CKalimoOptionPage::Refill() {
  // The tick is read first because UpdateData(FALSE) writes the members to the controls and would
  // put back an older keepAsDefault.
  if (HasControl(IDC_KEEP_DEFAULT)) keepAsDefault = IsDlgButtonChecked(IDC_KEEP_DEFAULT) == BST_CHECKED ? 1 : 0;
  UpdateData(FALSE);
}

void CKalimoOptionPage::DefaultsStored() {
  keepAsDefault = 0;
  CheckDlgButton(IDC_KEEP_DEFAULT, BST_UNCHECKED);
}
