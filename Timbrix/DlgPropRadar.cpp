/*
 * Lets the user edit the radar's index settings in a list, with fields below it for the current
 * row. Edits pass through two stages: the fields write text into the list, and a saving
 * DoDataExchange parses that text into copy_, the page's working settings. A loading exchange goes
 * the other way and rebuilds the rows from copy_. The reset and defaults handlers fill copy_
 * themselves and then reload the list. OnOK hands on what copy_ holds, so the saving exchange has
 * to come before it.
 */
#include "DlgPropRadar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CListCtrl.h"
#include "DataExchange.h"
#include "LibRegistry.h"

namespace {

using Page = CDlgPropRadar;

// The list's unit entries hold fifteen characters and their end.
constexpr int kUnitEntry = 16;
constexpr int kNameWidth = 135;  // pixels

DialogTemplate RadarPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 281;
  // The caption and the texts left empty come from the string table when the page is shown.
  t.controls = {
      {Page::IDC_LIST, K::ListView, 7, 7, 266, 166, "", 0},
      {Page::IDC_INDEX, K::Static, 7, 184, 266, 8, "", 0},
      {Page::IDC_NORMALITY_LABEL, K::Static, 7, 204, 44, 8, "", SS_RIGHT},
      {Page::IDC_NORMALITY, K::Edit, 55, 201, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_MAXIMUM_LABEL, K::Static, 110, 204, 44, 8, "", SS_RIGHT},
      {Page::IDC_MAXIMUM, K::Edit, 158, 201, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_SHOW, K::CheckBox, 220, 203, 53, 10, "", 0},
  };
  // Comes after the assignment above, which would replace any control added earlier.
  CKalimoOptionPage::AddDefaultsBox(t);
  return t;
}

// Gives six significant digits without trailing zeros: 1.50 becomes "1.5" and 0.1234567 becomes
// "0.123457". The saving exchange reads this text back.
std::string FormatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The whole entry as a finite number, blanks around it allowed.
bool ParseNumber(const std::string& text, double* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double parsed = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Rejects trailing text such as "12x", and also "inf", "nan" and an overflowing "1e999", which
  // strtod accepts. The caller's value is untouched on failure.
  if (*end != '\0' || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

std::string ProfileKey(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

CDlgPropRadar::CDlgPropRadar() : CDlgPropRadar(nullptr) {}

CDlgPropRadar::CDlgPropRadar(TimbrixSettings* settings)
    : CKalimoOptionPage(IDD, RadarPageTemplate, kCaption),
      showText_(timbrix::String(3303)),
      settings_(settings) {
  // The change mark is cleared before the copy, so copy_ starts unmarked too. Without settings the
  // page works on copy_ alone.
  if (settings_ != nullptr) {
    settings_->radarChanged = 0;
    copy_ = *settings_;
  }
}

BOOL CDlgPropRadar::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  SetDlgItemText(IDC_SHOW, showText_.c_str());
  return TRUE;
}

void CDlgPropRadar::DoDataExchange(CDataExchange* pDX) {
  CListCtrl list(GetDlgItem(IDC_LIST));
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  if (!pDX->m_bSaveAndValidate) {
    // Columns and label texts are set up on the first load; a later load finds the columns and
    // replaces the rows only.
    if (list.GetColumnCount() == 0) {
      list.InsertColumn(kColumnName, timbrix::String(2350).c_str(), LVCFMT_LEFT, kNameWidth);
      list.InsertColumn(kColumnUnit, timbrix::String(2320).c_str(), LVCFMT_CENTER, 60);
      list.InsertColumn(kColumnNormality, timbrix::String(2220).c_str(), LVCFMT_RIGHT, 70);
      list.InsertColumn(kColumnMaximum, timbrix::String(3130).c_str(), LVCFMT_RIGHT, 70);
      list.InsertColumn(kColumnShow, showText_.c_str(), LVCFMT_CENTER, 60);
      SetDlgItemText(IDC_INDEX, timbrix::String(2350).c_str());
      SetDlgItemText(IDC_NORMALITY_LABEL, timbrix::String(2220).c_str());
      SetDlgItemText(IDC_MAXIMUM_LABEL, timbrix::String(3130).c_str());
    }
    list.DeleteAllItems();
    for (int i = 0; i < kTimbrixRadarIndices; ++i) {
      const RadarIndexSetting& s = copy_.radarIndices[i];
      char unit[kUnitEntry];
      timbrix::CopyText(unit, s.unit);
      list.InsertItem(i, s.name);
      list.SetItemText(i, kColumnUnit, unit);
      list.SetItemText(i, kColumnNormality, FormatG(s.normality).c_str());
      list.SetItemText(i, kColumnMaximum, FormatG(s.maximum).c_str());
      list.SetItemText(i, kColumnShow, s.display != 0 ? "X" : "");
    }
    // The names keep their column's width unless the dialog font needs more to show them whole.
    list.SetColumnWidth(kColumnName, LVSCW_AUTOSIZE);
    // A measured width of 120 is raised to 135, while 160 stays.
    if (list.GetColumnWidth(kColumnName) < kNameWidth) list.SetColumnWidth(kColumnName, kNameWidth);
    return;
  }
  // Every bound must be a number: a mistyped one would otherwise move the norm to zero.
  const int rows = list.GetItemCount() < kTimbrixRadarIndices ? list.GetItemCount() : kTimbrixRadarIndices;
  // Both columns are parsed into local arrays first, so a bad entry in the last row leaves the
  // indices in copy_ as they were, with no half-saved list.
  double normality[kTimbrixRadarIndices] = {}, maximum[kTimbrixRadarIndices] = {};
  for (int i = 0; i < rows; ++i) {
    const bool normalityRead = ParseNumber(list.GetItemText(i, kColumnNormality), &normality[i]);
    // The maximum is parsed only after a good normality. If both are bad, the normality field is
    // therefore the one pointed out, and the maximum is reported on the next try.
    if (normalityRead && ParseNumber(list.GetItemText(i, kColumnMaximum), &maximum[i])) continue;
    list.SelectItem(i);
    torvi::ui::ShowValidationMessage("Please enter a number.");
    pDX->PrepareEditCtrl(normalityRead ? IDC_MAXIMUM : IDC_NORMALITY);
    pDX->Fail();
    return;
  }
  for (int i = 0; i < rows; ++i) {
    RadarIndexSetting& s = copy_.radarIndices[i];
    timbrix::CopyText(s.name, list.GetItemText(i, kColumnName).c_str());
    timbrix::CopyText(s.unit, list.GetItemText(i, kColumnUnit).c_str());
    s.normality = normality[i];
    s.maximum = maximum[i];
    // Only the exact text "X" counts as shown, the same mark that loading and OnShowClicked write.
    s.display = list.GetItemText(i, kColumnShow) == "X" ? 1 : 0;
  }
}

BOOL CDlgPropRadar::OnCommand(UINT id, UINT code) {
  static const Command<CDlgPropRadar> commands[] = {
      {IDC_LIST, LVN_ITEMCHANGED, &CDlgPropRadar::OnItemChanged},
      {IDC_NORMALITY, EN_CHANGE, &CDlgPropRadar::OnNormalityChanged},
      {IDC_MAXIMUM, EN_CHANGE, &CDlgPropRadar::OnMaximumChanged},
      {IDC_SHOW, BN_CLICKED, &CDlgPropRadar::OnShowClicked},
  };
  // The base page gets the command only when RunCommand answers false.
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

bool CDlgPropRadar::HasCurrentRow() const {
  return currentRow_ >= 0 && currentRow_ < CListCtrl(GetDlgItem(IDC_LIST)).GetItemCount();
}

void CDlgPropRadar::OnItemChanged() {
  const int row = CListCtrl(GetDlgItem(IDC_LIST)).GetFocusedItem();
  // With no focused row the former current row is kept, which lets RefillRows select it again
  // after the rows were rebuilt.
  if (row < 0) return;
  currentRow_ = row;
  ShowCurrentRow();
}

void CDlgPropRadar::ShowCurrentRow() {
  if (!HasCurrentRow()) return;
  CListCtrl list(GetDlgItem(IDC_LIST));
  // Showing a row is not an edit of it.
  ++updating_;
  SetDlgItemText(IDC_INDEX, list.GetItemText(currentRow_, kColumnName).c_str());
  SetDlgItemText(IDC_NORMALITY, list.GetItemText(currentRow_, kColumnNormality).c_str());
  SetDlgItemText(IDC_MAXIMUM, list.GetItemText(currentRow_, kColumnMaximum).c_str());
  CheckDlgButton(IDC_SHOW, list.GetItemText(currentRow_, kColumnShow) == "X" ? BST_CHECKED : BST_UNCHECKED);
  --updating_;
}

void CDlgPropRadar::EditCurrentRow(int column, const std::string& text) {
  // updating_ is above zero while ShowCurrentRow fills the fields. Their EN_CHANGE notifications
  // would otherwise come back here, write the text again and mark the page as modified.
  if (updating_ || !HasCurrentRow()) return;
  // The text goes in unchecked, so a half-typed "1e" may stand in the list until the saving
  // exchange parses it.
  CListCtrl(GetDlgItem(IDC_LIST)).SetItemText(currentRow_, column, text.c_str());
  copy_.radarChanged = 1;
  SetModified(TRUE);
}

void CDlgPropRadar::OnNormalityChanged() { EditCurrentRow(kColumnNormality, GetDlgItemText(IDC_NORMALITY)); }

void CDlgPropRadar::OnMaximumChanged() { EditCurrentRow(kColumnMaximum, GetDlgItemText(IDC_MAXIMUM)); }

void CDlgPropRadar::OnShowClicked() {
  EditCurrentRow(kColumnShow, IsDlgButtonChecked(IDC_SHOW) == BST_CHECKED ? "X" : "");
}

// Callers fill copy_ first, since the reload takes the rows from there and drops edits that were
// only in the list.
void CDlgPropRadar::RefillRows() {
  copy_.radarChanged = 1;
  SetModified(TRUE);
  Refill();
  // The fields under the list follow the current row's new values.
  if (HasCurrentRow()) {
    CListCtrl(GetDlgItem(IDC_LIST)).SelectItem(currentRow_);
    ShowCurrentRow();
  }
}

// Restores the built-in values but keeps a name stored in the profile; the built-in name is the
// fallback. OnDefaults differs by reading the unit and the values from the profile as well.
void CDlgPropRadar::OnReset() {
  for (int i = 0; i < kTimbrixRadarIndices; ++i) {
    const std::string builtInName = timbrix::String(timbrix::RadarDefault(i).nameId);
    std::string name = registry_->GetProfileString(ProfileKey("IndexName", i).c_str(), builtInName.c_str());
    timbrix::SetBuiltInIndex(copy_.radarIndices[i], i, name.c_str());
  }
  RefillRows();
}

void CDlgPropRadar::OnDefaults() {
  for (int i = 0; i < kTimbrixRadarIndices; ++i) {
    const timbrix::RadarIndexDefault& d = timbrix::RadarDefault(i);
    RadarIndexSetting& s = copy_.radarIndices[i];
    const std::string builtInName = timbrix::String(d.nameId);
    timbrix::CopyText(s.name, registry_->GetProfileString(ProfileKey("IndexName", i).c_str(), builtInName.c_str()));
    timbrix::CopyText(s.unit, registry_->GetProfileString(ProfileKey("IndexUnit", i).c_str(), d.unit));
    // One text holds all three values in the order OnOK writes them: normality 1.5, maximum 4 and
    // display 1 are stored as "1.5 4 1", under "IndexVal0" for the first index.
    std::string value = registry_->GetProfileString(ProfileKey("IndexVal", i).c_str(), d.valueText);
    // A damaged value text leaves the index at its built-in values rather than at zeros.
    if (!timbrix::ParseIndexValue(value.c_str(), &s.normality, &s.maximum, &s.display))
      timbrix::ParseIndexValue(d.valueText, &s.normality, &s.maximum, &s.display);
  }
  RefillRows();
}

void CDlgPropRadar::OnOK() {
  if (settings_ != nullptr) {
    // Passes on whether anything was edited, replacing the zero set by the constructor.
    settings_->radarChanged = copy_.radarChanged;
    for (int i = 0; i < kTimbrixRadarIndices; ++i) settings_->radarIndices[i] = copy_.radarIndices[i];
  }
  // Storing defaults does not depend on settings_, so it also works for a page built without
  // settings. Only the values are written here, not names or units.
  if (keepAsDefault) {
    for (int i = 0; i < kTimbrixRadarIndices; ++i) {
      const RadarIndexSetting& s = copy_.radarIndices[i];
      char text[128];
      std::snprintf(text, sizeof text, "%g %g %d", s.normality, s.maximum, s.display);
      registry_->WriteProfileString(ProfileKey("IndexVal", i).c_str(), text);
    }
    DefaultsStored();
  }
  CKalimoOptionPage::OnOK();
}
