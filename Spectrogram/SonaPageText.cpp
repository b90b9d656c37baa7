/*
 * Writes string-table texts into dialog controls and moves numbers between edits and variables.
 * Both exchange functions follow m_bSaveAndValidate: saving goes through DDX, while loading first
 * compares the edit with the value and may leave it alone.
 */
#include "SonaPageText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "CDialog.h"
#include "DataExchange.h"
#include "KalimoDialog.h"

namespace sona {

void WriteControlTexts(CDialog& page, const ControlText* texts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) page.SetDlgItemText(texts[i].control, CommonString(texts[i].string).c_str());
}

namespace {

bool OnlySpacesFrom(const char* end) {
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

}  // namespace

bool ParseNumber(const std::string& text, float& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod never resets errno, so an old ERANGE would reject a good number.
  errno = 0;
  const double parsed = std::strtod(begin, &end);
  // An empty text stops at end == begin; strtod accepts "inf" and "nan", so isfinite turns them
  // away.
  if (end == begin || errno == ERANGE || !OnlySpacesFrom(end) || !std::isfinite(parsed)) return false;
  value = static_cast<float>(parsed);
  return true;
}

bool ParseInt(const std::string& text, int& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(begin, &end, 10);
  // Where long has 64 bits, 3000000000 parses without ERANGE; the bounds keep the cast within int.
  if (end == begin || errno == ERANGE || !OnlySpacesFrom(end) || parsed < -2147483647L || parsed > 2147483647L)
    return false;
  value = static_cast<int>(parsed);
  return true;
}

void ExchangeNumberText(CDataExchange* pDX, int id, std::string& text, float low, float high) {
  if (pDX->m_bSaveAndValidate) {
    // The exchange's own parse gives the standard message for a text that is no number.
    float typed = 0;
    DDX_Text(pDX, id, typed);
    DDV_MinMaxFloat(pDX, typed, low, high);
    // After a failed check the caller's text stays unchanged.
    if (!pDX->Failed()) text = pDX->m_pDlgWnd->GetDlgItemText(id);
    return;
  }
  if (pDX->m_pDlgWnd->GetDlgItemText(id) != text) DDX_Text(pDX, id, text);
}

void ExchangeInt(CDataExchange* pDX, int id, int& value) {
  int shown = 0;
  // Compares values, not texts: "007" stays for 7.
  if (!pDX->m_bSaveAndValidate && ParseInt(pDX->m_pDlgWnd->GetDlgItemText(id), shown) && shown == value) return;
  DDX_Text(pDX, id, value);
}

}  // namespace sona
