#include "KalimoDlgRegisterSelect.h"

#include "DataExchange.h"
#include "KalimoDialog.h"

CKalimoDlgRegisterSelect::CKalimoDlgRegisterSelect(int* registerIndex, CWnd* parent)
    : CDialog((RegisterCommonDialogs(), IDD_REGISTER_SELECT), parent), result_(registerIndex) {
  // A register the caller already holds (the one chosen last) is offered as the choice, so that
  // OK alone keeps it; anything else leaves every button unchecked.
  if (registerIndex != nullptr && *registerIndex >= 0 && *registerIndex <= 4) index_ = *registerIndex;
}

void CKalimoDlgRegisterSelect::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, 1110, index_);
  if (pDX->m_bSaveAndValidate) {
    if (result_ != nullptr) *result_ = index_;
    return;
  }
  SetWindowText(CommonString(2012).c_str());
  // The range texts are the buttons' own template texts; the names come first.
  const DialogTemplate* t = torvi::ui::FindDialogTemplate(IDD_REGISTER_SELECT);
  if (t == nullptr) return;
  for (const DialogControlTemplate& c : t->controls) {
    if (c.id < 1110 || c.id > 1114) continue;
    SetDlgItemText(c.id, (CommonString(static_cast<UINT>(c.id) + 1412) + " " + c.text).c_str());
  }
}
