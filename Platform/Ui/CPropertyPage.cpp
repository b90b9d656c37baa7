/*
 * Gives a page its tab title and reports changes of its modified flag to the sheet.
 */
#include "CPropertyPage.h"

#include "CPropertySheet.h"
#include "ResourceStrings.h"

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  if (captionId != 0 && torvi::ui::LoadResourceString(captionId, caption_)) return;
  if (const DialogTemplate* t = torvi::ui::FindDialogTemplate(templateId)) caption_ = t->caption;
}

std::string CPropertyPage::GetCaption() const { return caption_; }

void CPropertyPage::SetCaption(const char* caption) { caption_ = caption != nullptr ? caption : ""; }

void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed;
  // The flag is stored first because PageModified reads it back; sheet_ is null until a sheet
  // takes the page.
  if (sheet_ != nullptr) sheet_->PageModified();
}

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
