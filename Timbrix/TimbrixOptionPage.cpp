/*
 * Gives option pages their registered template and caption, and keeps the keepAsDefault field and
 * its box in step when values are shown again or defaults stored.
 */
#include "TimbrixOptionPage.h"

#include "LibRegistry.h"
#include "TimbrixSettings.h"

namespace {

UINT Registered(UINT id, DialogTemplate (*makeTemplate)()) {
  if (torvi::ui::FindDialogTemplate(id) == nullptr) torvi::ui::RegisterDialogTemplate(id, makeTemplate());
  return id;
}

}  // namespace

TimbrixOptionPage::TimbrixOptionPage(UINT templateId, DialogTemplate (*makeTemplate)(), UINT captionId)
    : CPropertyPage(Registered(templateId, makeTemplate)), registry_(LibRegistry::GetInstance()) {
  SetCaption(timbrix::String(captionId).c_str());
}

void TimbrixOptionPage::Refill() {
  // UpdateData(FALSE) writes the fields into the controls, so the tick is read first or it would
  // be lost.
  if (HasControl(IDC_KEEP_DEFAULT)) keepAsDefault = IsDlgButtonChecked(IDC_KEEP_DEFAULT) == BST_CHECKED ? 1 : 0;
  UpdateData(FALSE);
}

void TimbrixOptionPage::DefaultsStored() {
  keepAsDefault = 0;
  CheckDlgButton(IDC_KEEP_DEFAULT, BST_UNCHECKED);
}
