/*
 * Lets the user edit a PhonetogramSettings block through radio buttons, a check box and a slider.
 * Show copies a block into the page's own members, DoDataExchange moves them to and from the
 * controls, and OnOK writes them back into the caller's block. The block therefore stays untouched
 * until OK, and its changed flag tells whether anything differed.
 */
#include "DlgPropPhonetogram.h"

#include <algorithm>

#include "DataExchange.h"
#include "KalimoDialog.h"
#include "LibRegistry.h"

namespace {

using Page = CDlgPropPhonetogram;

DialogTemplate PhonetogramPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Settings";
  // The page writes the string table's texts in at initialisation.
  t.controls = {
      {Page::IDC_DISPLAY, K::GroupBox, 7, 7, 266, 110, "Display", 0},
      {Page::IDC_HZ, K::RadioButton, 14, 22, 120, 10, "Frequency (Hz)", WS_GROUP},
      {Page::IDC_NOTES, K::RadioButton, 14, 38, 120, 10, "Notes", 0},
      {Page::IDC_PIANO, K::CheckBox, 14, 60, 120, 10, "Piano", WS_GROUP},
      {Page::IDC_TRAIL_LABEL, K::Static, 14, 86, 60, 8, "Trail", 0},
      {Page::IDC_TRAIL, K::Trackbar, 80, 80, 180, 24, "", TBS_AUTOTICKS},
  };
  CKalimoOptionPage::AddDefaultsBox(t);
  return t;
}

}  // namespace

// With no block the members keep their initial values, and OnOK has nothing to write to.
CDlgPropPhonetogram::CDlgPropPhonetogram() : CDlgPropPhonetogram(nullptr) {}

CDlgPropPhonetogram::CDlgPropPhonetogram(PhonetogramSettings* settings)
    : CKalimoOptionPage(IDD, PhonetogramPageTemplate, kCaption), settings_(settings) {
  if (settings_ != nullptr) Show(*settings_);
}

// Nonzero flags become 1 because unit serves as a radio index and has just two buttons.
void CDlgPropPhonetogram::Show(const PhonetogramSettings& values) {
  unit = values.unit != 0 ? 1 : 0;
  piano = values.piano != 0 ? 1 : 0;
  // A hand-edited profile may hold anything: the slider's range holds.
  trail = std::clamp(values.trail, 0, phonetogram::kLongestTrailSetting);
}

BOOL CDlgPropPhonetogram::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  struct Text {
    int control;
    UINT string;
  };
  static const Text texts[] = {
      {IDC_DISPLAY, 3302}, {IDC_HZ, 2312}, {IDC_NOTES, 2313}, {IDC_PIANO, 16513}, {IDC_TRAIL_LABEL, 16514},
  };
  for (const Text& t : texts) SetDlgItemText(t.control, CommonString(t.string).c_str());
  // The range precedes the position, which the control would otherwise limit to its old range.
  SetTrackbarRange(IDC_TRAIL, 0, phonetogram::kLongestTrailSetting);
  SetTrackbarTicFreq(IDC_TRAIL, 1);
  SetTrackbarPos(IDC_TRAIL, trail);
  return TRUE;
}

void CDlgPropPhonetogram::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_HZ, unit);
  DDX_Check(pDX, IDC_PIANO, piano);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  // The slider is moved by hand in both directions, as GetTrackbarPos and SetTrackbarPos are
  // separate calls.
  if (!HasControl(IDC_TRAIL)) return;
  if (pDX->m_bSaveAndValidate) trail = GetTrackbarPos(IDC_TRAIL);
  else SetTrackbarPos(IDC_TRAIL, trail);
}

BOOL CDlgPropPhonetogram::OnCommand(UINT id, UINT code) {
  static const Command<Page> commands[] = {
      {IDC_HZ, BN_CLICKED, &Page::OnEdited},
      {IDC_NOTES, BN_CLICKED, &Page::OnEdited},
      {IDC_PIANO, BN_CLICKED, &Page::OnEdited},
      {IDC_TRAIL, TBN_SCROLL, &Page::OnEdited},
  };
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropPhonetogram::OnEdited() { SetModified(TRUE); }

void CDlgPropPhonetogram::ShowChanged() {
  // The members were set in code, so the controls are refilled from them before the page is marked
  // as edited.
  Refill();
  SetModified(TRUE);
}

void CDlgPropPhonetogram::OnDefaults() {
  // Starts from the built-in values, which are what is shown when there is no registry.
  PhonetogramSettings stored;
  if (registry_ != nullptr) ReadProfileFields(*registry_, stored, phonetogram::kDisplayFields);
  Show(stored);
  ShowChanged();
}

void CDlgPropPhonetogram::OnReset() {
  Show(PhonetogramSettings());
  ShowChanged();
}

void CDlgPropPhonetogram::OnOK() {
  if (settings_ != nullptr) {
    PhonetogramSettings& s = *settings_;
    // Cleared first, so the flag speaks for this OK alone. Going from a trail of 7 to 5 sets it;
    // confirming 7 leaves it 0.
    s.changed = 0;
    auto take = [&s](int& field, int value) {
      if (field == value) return;
      field = value;
      s.changed = 1;
    };
    take(s.unit, unit);
    take(s.piano, piano);
    take(s.trail, trail);
    // The profile is written from the block after the new values have been taken into it.
    if (keepAsDefault && registry_ != nullptr) {
      WriteProfileFields(*registry_, s, phonetogram::kDisplayFields);
      DefaultsStored();
    }
  }
  CKalimoOptionPage::OnOK();
}
