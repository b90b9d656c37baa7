/*
 * Runs a settings page on which each of four channels has a check box, a pair of range buttons and
 * a greyed filter box. OnInitDialog loads the texts, lets the base class start the page and then
 * greys the ranges of channels that are off. Each click passes through OnCommand, which reads the
 * controls into the members, adjusts what depends on the clicked button and marks the page
 * modified. For the pressure ranges it also writes the members back, since one click changes two
 * groups.
 */
#include "CDlgAirflow.h"

#include <string>

#include "DataExchange.h"
#include "DialogTemplate.h"
#include "ResourceStrings.h"

namespace {

using K = DialogControlKind;

using torvi::ui::ResourceString;

// Called from the constructor for each page object; the lookup makes the registration happen once
// per template id.
void RegisterAirflowTemplate() {
  if (torvi::ui::FindDialogTemplate(CDlgAirflow::kTemplateId)) return;
  using D = CDlgAirflow;
  DialogTemplate t;
  t.cx = 290;
  t.cy = 82;
  t.caption = "Aerodynamique";
  // Each range pair is its own radio group, opened by WS_GROUP on its lower range, so value 0 is
  // the lower range and 1 the higher. The flag on the first filter box closes the last pair.
  t.controls = {
      {16230, K::GroupBox, 7, 7, 88, 68, "Canaux", 0},
      {D::kOral, K::CheckBox, 14, 20, 78, 10, "Debit oral", 0},
      {D::kNasal, K::CheckBox, 14, 33, 78, 10, "Debit nasal", 0},
      {D::kHigh, K::CheckBox, 14, 46, 78, 10, "Pression haute", 0},
      {D::kLow, K::CheckBox, 14, 59, 78, 10, "Pression basse", 0},
      {16231, K::GroupBox, 99, 7, 124, 68, "Gammes", 0},
      {D::kOralRange2, K::RadioButton, 106, 20, 56, 10, "2 dm3/s", WS_GROUP},
      {D::kOralRange10, K::RadioButton, 164, 20, 56, 10, "10 dm3/s", 0},
      {D::kNasalRange05, K::RadioButton, 106, 33, 56, 10, "0.5 dm3/s", WS_GROUP},
      {D::kNasalRange3, K::RadioButton, 164, 33, 56, 10, "3 dm3/s", 0},
      {D::kHighRange40, K::RadioButton, 106, 46, 56, 10, "40 HPa", WS_GROUP},
      {D::kHighRange200, K::RadioButton, 164, 46, 56, 10, "200 HPa", 0},
      {D::kLowRange20, K::RadioButton, 106, 59, 56, 10, "20 HPa", WS_GROUP},
      {D::kLowRange100, K::RadioButton, 164, 59, 56, 10, "100 HPa", 0},
      {16232, K::GroupBox, 227, 7, 56, 68, "Passe-bas", 0},
      {D::kOralFilter, K::CheckBox, 233, 20, 48, 10, "Filtrage", WS_GROUP},
      {D::kNasalFilter, K::CheckBox, 233, 33, 48, 10, "Filtrage", 0},
      {D::kHighFilter, K::CheckBox, 233, 46, 48, 10, "Filtrage", 0},
      {D::kLowFilter, K::CheckBox, 233, 59, 48, 10, "Filtrage", 0},
  };
  torvi::ui::RegisterDialogTemplate(CDlgAirflow::kTemplateId, t);
}

}  // namespace

// The template has to be registered before the base constructor gets its id; the comma operator
// fixes that order.
CDlgAirflow::CDlgAirflow() : CPropertyPage((RegisterAirflowTemplate(), kTemplateId), 2306) {}

BOOL CDlgAirflow::OnInitDialog() {
  SetDlgItemText(kOral, ResourceString(2104).c_str());
  SetDlgItemText(kNasal, ResourceString(2105).c_str());
  SetDlgItemText(kHigh, ResourceString(2109).c_str());
  SetDlgItemText(kLow, ResourceString(2108).c_str());
  for (int id : {kOralFilter, kNasalFilter, kLowFilter, kHighFilter}) {
    SetDlgItemText(id, ResourceString(16036).c_str());
    // The low-pass flags are shown here, not changed.
    EnableDlgItem(id, FALSE);
  }
  const std::pair<int, UINT> groups[] = {{16230, 16040}, {16231, 16045}, {16232, 16046}};
  for (const auto& [control, text] : groups) SetDlgItemText(control, ResourceString(text).c_str());
  const BOOL result = CPropertyPage::OnInitDialog();
  // Reads the channel members, so a channel that starts at 0 opens with both its range buttons
  // greyed.
  RangeRules();
  return result;
}

void CDlgAirflow::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, kOral, oral);
  DDX_Check(pDX, kNasal, nasal);
  DDX_Check(pDX, kHigh, high);
  DDX_Check(pDX, kLow, low);
  DDX_Radio(pDX, kOralRange2, oralRange);
  DDX_Radio(pDX, kNasalRange05, nasalRange);
  DDX_Radio(pDX, kHighRange40, highRange);
  DDX_Radio(pDX, kLowRange20, lowRange);
  DDX_Check(pDX, kOralFilter, oralFilter);
  DDX_Check(pDX, kNasalFilter, nasalFilter);
  DDX_Check(pDX, kLowFilter, lowFilter);
  DDX_Check(pDX, kHighFilter, highFilter);
}

void CDlgAirflow::RangeRules() {
  // Names the first button of each pair; the second is reached as id + 1, for example 16202 and
  // 16203 for the oral flow. The ids of a pair must therefore stay adjacent, and the array on
  // below must keep the same channel order.
  const std::pair<int, int> pairs[] = {{kOral, kOralRange2}, {kNasal, kNasalRange05}, {kHigh, kHighRange40},
                                       {kLow, kLowRange20}};
  const int on[] = {oral, nasal, high, low};
  for (int i = 0; i < 4; ++i) {
    EnableDlgItem(pairs[i].second, on[i] ? TRUE : FALSE);
    EnableDlgItem(pairs[i].second + 1, on[i] ? TRUE : FALSE);
  }
}

BOOL CDlgAirflow::OnCommand(UINT id, UINT code) {
  if (code != BN_CLICKED) return CPropertyPage::OnCommand(id, code);
  // Has to come first: RangeRules and the range cases work on the members, which must already
  // match the controls.
  UpdateData(TRUE);
  switch (static_cast<int>(id)) {
    case kOral:
    case kNasal:
    case kHigh:
    case kLow:
      RangeRules();
      break;
    // The two pressure ranges move together.
    case kHighRange40:
    // Either lower button selects index 0 in both groups. UpdateData(FALSE) then moves the other
    // group's mark; it rewrites the other controls too, but with the values just read from them.
    case kLowRange20:
      highRange = lowRange = 0;
      UpdateData(FALSE);
      break;
    // Clicking 200 while the low range stands at 20 first reads highRange 1 and lowRange 0;
    // setting both to 1 then moves the low range to 100.
    case kHighRange200:
    case kLowRange100:
      highRange = lowRange = 1;
      UpdateData(FALSE);
      break;
    default:
      break;
  }
  SetModified(TRUE);
  return TRUE;
}
