/*
 * Moves four curve switches and a zone width between a settings record, exchanged members and the
 * page's controls. The constructor fills a private copy and the members from the record,
 * DoDataExchange passes the members to and from the controls, and Chosen merges them over the copy
 * for OnOK. Handlers for edits only raise change flags in the copy. OnReset and OnDefaults load
 * the members from another record and then call Refill.
 */
#include "DlgPropSignal.h"

#include <cstdio>

#include "DataExchange.h"
#include "LibRegistry.h"

namespace {

// Parallel to kTextControls: entry i here is the text of control i there, so 3302 goes to
// IDC_DISPLAY and 3211 to IDC_ZONE_LABEL. A new text needs an entry at the same position in both
// arrays and a larger kTextCount; an entry left out would compile as id 0.
constexpr UINT kTextIds[CDlgPropSignal::kTextCount] = {3302, 3310, 3312, 3313, 3314, 2810, 3211};
constexpr int kTextControls[CDlgPropSignal::kTextCount] = {
    CDlgPropSignal::IDC_DISPLAY,   CDlgPropSignal::IDC_SPEECH,   CDlgPropSignal::IDC_F0,
    CDlgPropSignal::IDC_INTENSITY, CDlgPropSignal::IDC_AIRFLOW,  CDlgPropSignal::IDC_ANALYSIS,
    CDlgPropSignal::IDC_ZONE_LABEL};

DialogTemplate SignalPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 281;
  // The caption and the texts left empty come from the string table when the page is shown.
  t.controls = {
      {CDlgPropSignal::IDC_DISPLAY, K::GroupBox, 7, 7, 266, 88, "", 0},
      {CDlgPropSignal::IDC_SPEECH, K::CheckBox, 20, 23, 240, 10, "", 0},
      {CDlgPropSignal::IDC_F0, K::CheckBox, 20, 40, 240, 10, "", 0},
      {CDlgPropSignal::IDC_INTENSITY, K::CheckBox, 20, 57, 240, 10, "", 0},
      {CDlgPropSignal::IDC_AIRFLOW, K::CheckBox, 20, 74, 240, 10, "", 0},
      {CDlgPropSignal::IDC_ANALYSIS, K::GroupBox, 7, 104, 266, 44, "", 0},
      {CDlgPropSignal::IDC_ZONE_LABEL, K::Static, 14, 126, 118, 8, "", SS_RIGHT},
      {CDlgPropSignal::IDC_ZONE_SIZE, K::Edit, 138, 123, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 193, 126, 30, 8, "ms", 0},
  };
  // Has to follow the assignment above, which replaces the whole control list.
  CKalimoOptionPage::AddDefaultsBox(t);
  return t;
}

}  // namespace

CDlgPropSignal::CDlgPropSignal() : CDlgPropSignal(nullptr) {}

CDlgPropSignal::CDlgPropSignal(TimbrixSettings* settings)
    : CKalimoOptionPage(IDD, SignalPageTemplate, kCaption), settings_(settings) {
  for (int i = 0; i < kTextCount; ++i) texts_[i] = timbrix::String(kTextIds[i]);
  // Without a record the copy keeps its built-in values, and OnOK later skips the write-back.
  if (settings_ != nullptr) copy_ = *settings_;
  // The flags start at 0 whatever the record holds, so what OnOK writes back tells only of this
  // page's changes.
  copy_.signalPageChanged = 0;
  copy_.zoneSizeChanged = 0;
  copy_.ticksChanged = 0;
  Show(copy_);
}

void CDlgPropSignal::Show(const TimbrixPageSettings& values) {
  displayF0 = values.displayF0;
  displayIntensity = values.displayIntensity;
  displayOralAirflow = values.displayOralAirflow;
  displaySpeech = values.displaySpeech;
  // The record holds a float but the field edits whole milliseconds, so a fraction is dropped:
  // 250.7 is shown as 250 and Chosen returns 250.0.
  zoneSize = static_cast<int>(values.selectionZoneSize);
}

TimbrixPageSettings CDlgPropSignal::Chosen() const {
  // Starting from the copy keeps the fields that have no control here.
  TimbrixPageSettings values = copy_;
  values.displayF0 = displayF0;
  values.displayIntensity = displayIntensity;
  values.displayOralAirflow = displayOralAirflow;
  values.displaySpeech = displaySpeech;
  values.selectionZoneSize = static_cast<float>(zoneSize);
  return values;
}

BOOL CDlgPropSignal::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  for (int i = 0; i < kTextCount; ++i) SetDlgItemText(kTextControls[i], texts_[i].c_str());
  return TRUE;
}

void CDlgPropSignal::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_F0, displayF0);
  DDX_Check(pDX, IDC_INTENSITY, displayIntensity);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  DDX_Check(pDX, IDC_AIRFLOW, displayOralAirflow);
  DDX_Check(pDX, IDC_SPEECH, displaySpeech);
  timbrix::ExchangeRangedInt(pDX, IDC_ZONE_SIZE, zoneSize, timbrix::kZoneSizeField);
}

BOOL CDlgPropSignal::OnCommand(UINT id, UINT code) {
  static const Command<CDlgPropSignal> commands[] = {
      {IDC_SPEECH, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_F0, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_INTENSITY, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_AIRFLOW, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_ZONE_SIZE, EN_CHANGE, &CDlgPropSignal::OnZoneSizeChanged},
  };
  // The base class sees a command only when RunCommand returns false for the page's own table.
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropSignal::OnDisplayChanged() {
  copy_.signalPageChanged = 1;
  SetModified(TRUE);
}

void CDlgPropSignal::OnZoneSizeChanged() {
  copy_.zoneSizeChanged = 1;
  SetModified(TRUE);
}

void CDlgPropSignal::OnReset() {
  Show(TimbrixPageSettings());
  copy_.zoneSizeChanged = 1;
  copy_.signalPageChanged = 1;
  SetModified(TRUE);
  Refill();
}

void CDlgPropSignal::OnDefaults() {
  // A two-state box has no "unknown": a switch missing from the profile reads as shown, and a
  // missing zone width as the built-in one, so the profile never learns an unusable default.
  TimbrixPageSettings stored = copy_;
  ReadProfileFields(*registry_, stored, timbrix::kSignalPageFields);
  // Only the exchanged members take the stored values; copy_ keeps its old ones, and the record
  // stays untouched until OnOK.
  Show(stored);
  copy_.zoneSizeChanged = 1;
  copy_.signalPageChanged = 1;
  SetModified(TRUE);
  Refill();
}

void CDlgPropSignal::OnOK() {
  // Reads the members, not the controls, so an exchange in the saving direction must have run
  // before.
  const TimbrixPageSettings chosen = Chosen();
  if (settings_ != nullptr) {
    CopyProfileFields<TimbrixPageSettings>(*settings_, timbrix::kSignalPageFields, chosen);
    settings_->signalPageChanged = copy_.signalPageChanged;
    settings_->ticksChanged = copy_.ticksChanged;
    settings_->zoneSizeChanged = copy_.zoneSizeChanged;
  }
  // Independent of settings_, so a page without a record can still store its values in the
  // profile.
  if (keepAsDefault) {
    WriteProfileFields(*registry_, chosen, timbrix::kSignalPageFields);
    DefaultsStored();
  }
  CKalimoOptionPage::OnOK();
}
