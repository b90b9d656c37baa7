/*
 * Moves values between dialog controls and variables, in the one direction that m_bSaveAndValidate
 * sets for the whole exchange, and checks limits while saving. A dialog makes a DDX call for a
 * control and then the DDV calls for the same value. They share the CDataExchange object, which
 * remembers the last prepared control and whether something has failed. A refused value goes
 * through FailWith, which shows the message, sets the failed flag and moves the focus to that
 * control. Later calls return at once, so one save shows at most one message.
 */
#include "DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <cfloat>
#include <charconv>
#include <cstdio>

#include "CDialog.h"
#include "UserMessage.h"

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Whole text as a number, surrounding blanks allowed, in the C locale whatever the process's.
template <typename T>
bool ParseWhole(const std::string& text, T& out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  const char* begin = t.data();
  // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
  if (*begin == '+') ++begin;
  auto [end, error] = std::from_chars(begin, t.data() + t.size(), out);
  // Parsing that stops before the end refuses text such as "12abc" or "1,5". A number outside the
  // range of T sets the error, so 3000000000 is refused for an int. An unsigned T takes no minus
  // sign, which refuses "-1".
  return error == std::errc() && end == t.data() + t.size();
}

// The digits are significant digits, not decimals: with 6 of them 1234.5678f gives "1234.57". Very
// large or small values get an exponent, which ParseWhole can read back.
template <typename T>
std::string FormatGeneral(T value, int digits) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Replaces the first %1 and the first %2. A placeholder that is not in the text is skipped, which
// lets DDV_MaxChars pass an empty b.
std::string Replace12(std::string text, const std::string& a, const std::string& b) {
  size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, a);
  at = text.find("%2");
  if (at != std::string::npos) text.replace(at, 2, b);
  return text;
}

void FailWith(CDataExchange* pDX, const std::string& text) {
  torvi::ui::ShowValidationMessage(text);
  pDX->Fail();
}

template <typename T>
void ExchangeNumber(CDataExchange* pDX, int id, T& value, const std::string& loaded, const char* message) {
  if (pDX->Failed()) return;
  // Comes before the text is read, so that a failure here or in a following DDV call focuses this
  // control.
  pDX->PrepareEditCtrl(id);
  if (!pDX->m_bSaveAndValidate) {
    pDX->m_pDlgWnd->SetDlgItemText(id, loaded.c_str());
    return;
  }
  T parsed{};
  if (!ParseWhole(pDX->m_pDlgWnd->GetDlgItemText(id), parsed)) {
    FailWith(pDX, message);
    return;
  }
  // Reached only when the whole text has parsed; a refused entry leaves the member with its old
  // value.
  value = parsed;
}

}  // namespace

namespace torvi::ui {
void ShowValidationMessage(const std::string& text) {
  const std::string caption = QCoreApplication::applicationName().toStdString();
  torvi::ShowUserMessage(text, caption, torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
}
}  // namespace torvi::ui

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

void CDataExchange::PrepareCtrl(int id) { lastControl_ = id; }

void CDataExchange::Fail() {
  failed_ = true;
  // Id 0 means that no control has been prepared, and the focus stays where it is.
  if (lastControl_ != 0) m_pDlgWnd->GotoDlgCtrl(lastControl_);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  if (pDX->Failed()) return;
  pDX->PrepareEditCtrl(id);
  if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->GetDlgItemText(id);
  else pDX->m_pDlgWnd->SetDlgItemText(id, value.c_str());
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  ExchangeNumber(pDX, id, value, std::to_string(value), "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
  ExchangeNumber(pDX, id, value, std::to_string(value), "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
  ExchangeNumber(pDX, id, value, FormatGeneral(value, FLT_DIG), "Please enter a number.");
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
  ExchangeNumber(pDX, id, value, FormatGeneral(value, DBL_DIG), "Please enter a number.");
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  if (pDX->Failed()) return;
  pDX->PrepareCtrl(id);
  // Any state other than BST_CHECKED is saved as 0, while loading checks the box for any nonzero
  // value.
  if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
  else pDX->m_pDlgWnd->CheckDlgButton(id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  if (pDX->Failed()) return;
  pDX->PrepareCtrl(id);
  auto* first = qobject_cast<QAbstractButton*>(pDX->m_pDlgWnd->GetDlgItem(id));
  QButtonGroup* group = first != nullptr ? first->group() : nullptr;
  // Without the control, or when it is not a button in a group, both value and buttons stay as
  // they are.
  if (group == nullptr) return;
  const QList<QAbstractButton*> buttons = group->buttons();
  if (pDX->m_bSaveAndValidate) {
    value = -1;
    for (int i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked()) value = i;
    return;
  }
  // An exclusive group refuses to uncheck its checked button, so exclusion is lifted while the
  // states are set. Otherwise a value of -1 could not clear the group.
  group->setExclusive(false);
  for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == value);
  group->setExclusive(true);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  if (pDX->Failed()) return;
  pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) index = pDX->m_pDlgWnd->GetCurSel(id);
  else pDX->m_pDlgWnd->SetCurSel(id, index);
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate && static_cast<int>(value.size()) > maxChars)
    FailWith(pDX, Replace12("Please enter no more than %1 characters.", std::to_string(maxChars), ""));
}

// Both limits are themselves accepted. The DDX call has stored the number before this check runs,
// so a refused number is already in the member.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue)
    FailWith(pDX, Replace12("Please enter an integer between %1 and %2.", std::to_string(minValue),
                            std::to_string(maxValue)));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue)
    FailWith(pDX, Replace12("Please enter an integer between %1 and %2.", std::to_string(minValue),
                            std::to_string(maxValue)));
}

void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minValue, float maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  // The negated test also refuses NaN, which from_chars reads from "nan" and which fails both
  // comparisons.
  if (!(value >= minValue && value <= maxValue))
    FailWith(pDX, Replace12("Please enter a number between %1 and %2.", FormatGeneral(minValue, FLT_DIG),
                            FormatGeneral(maxValue, FLT_DIG)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (!(value >= minValue && value <= maxValue))
    FailWith(pDX, Replace12("Please enter a number between %1 and %2.", FormatGeneral(minValue, DBL_DIG),
                            FormatGeneral(maxValue, DBL_DIG)));
}
