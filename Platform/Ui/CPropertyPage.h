// A page of a property sheet, built from its template when the sheet first shows it. The sheet
// calls OnKillActive (the page's exchange and validation) before leaving it, and OnApply, which
// runs the page's OK handler, for every page it has shown when OK or Apply is pressed.
#pragma once

#include <string>

#include "CDialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_RUNTIME_CLASS(CPropertyPage, CDialog)

 public:
  // The page's tab title: the string captionId, else the template's caption.
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  std::string GetCaption() const;
  void SetCaption(const char* caption);
  // A changed page enables the sheet's Apply button.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return modified_; }
  CPropertySheet* GetSheet() const { return sheet_; }

  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  virtual BOOL OnApply();  // OnOK, then TRUE
  // The page's OK handler: the class library's does nothing, subclasses write their values.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  std::string caption_;
  BOOL modified_ = FALSE;
};
