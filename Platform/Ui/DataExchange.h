// Data exchange between a dialog's controls and its members, by control id. Loading writes the
// members into the controls; saving reads them back and validates, and a refused value shows the
// class library's message, puts the focus back on the control and fails the whole exchange (the
// calls after a failure do nothing).
#pragma once

#include <string>

#include "WinTypes.h"

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, BOOL saveAndValidate);

  // The control the next validation refers to (the focus goes there on failure).
  void PrepareCtrl(int id);
  void PrepareEditCtrl(int id) { PrepareCtrl(id); }
  // Shows nothing itself: marks the exchange failed and focuses the last prepared control.
  void Fail();
  bool Failed() const { return failed_; }

  BOOL m_bSaveAndValidate;
  CDialog* m_pDlgWnd;

 private:
  int lastControl_ = 0;
  bool failed_ = false;
};

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The radio group whose first button is id: the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Selection index of a combo or list box.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);

// Validations, run only while saving, after the exchange of the same control.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minValue, float maxValue);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue);

namespace torvi::ui {
// The exchange's message boxes: exclamation, the application's name as caption.
void ShowValidationMessage(const std::string& text);
}  // namespace torvi::ui
