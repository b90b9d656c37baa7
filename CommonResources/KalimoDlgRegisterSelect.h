// Asks for the voice register of a recording: five registers from Low (index 0) to Soprano (4),
// each with its F0 range; the caller's variable gets the index on OK (-1 when none was chosen).
#pragma once

#include "CDialog.h"

class CKalimoDlgRegisterSelect : public CDialog {
  DECLARE_RUNTIME_CLASS(CKalimoDlgRegisterSelect, CDialog)

 public:
  CKalimoDlgRegisterSelect(int* registerIndex, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int index_ = -1;
  int* result_;
};
