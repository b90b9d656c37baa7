#include "DlgPropSignal.h"

#include <cstdio>

#include "DataExchange.h"
#include "LibRegistry.h"

namespace {

constexpr UINT kTextIds[10] = {3302, 3310, 3312, 3313, 3314, 2810, 3211, 4020, 4021, 4022};
constexpr int kTextControls[10] = {
    CDlgPropSignal::IDC_DISPLAY,      CDlgPropSignal::IDC_SPEECH,   CDlgPropSignal::IDC_F0,
    CDlgPropSignal::IDC_INTENSITY,    CDlgPropSignal::IDC_AIRFLOW,  CDlgPropSignal::IDC_ANALYSIS,
    CDlgPropSignal::IDC_ZONE_LABEL,   CDlgPropSignal::IDC_KEEP_DEFAULT, CDlgPropSignal::IDC_DEFAULTS,
    CDlgPropSignal::IDC_RESET};

DialogTemplate SignalPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 281;
  t.caption = "Signal page";
  t.controls = {
      {CDlgPropSignal::IDC_DISPLAY, K::GroupBox, 7, 7, 266, 88, "Display", 0},
      {CDlgPropSignal::IDC_SPEECH, K::CheckBox, 20, 23, 240, 10, "Show wave", 0},
      {CDlgPropSignal::IDC_F0, K::CheckBox, 20, 40, 240, 10, "Show F0", 0},
      {CDlgPropSignal::IDC_INTENSITY, K::CheckBox, 20, 57, 240, 10, "Show intensity", 0},
      {CDlgPropSignal::IDC_AIRFLOW, K::CheckBox, 20, 74, 240, 10, "Show oral airflow", 0},
      {CDlgPropSignal::IDC_ANALYSIS, K::GroupBox, 7, 104, 266, 44, "Analysis", 0},
      {CDlgPropSignal::IDC_ZONE_LABEL, K::Static, 14, 126, 118, 8, "Selection zone size", SS_RIGHT},
      {CDlgPropSignal::IDC_ZONE_SIZE, K::Edit, 138, 123, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 193, 126, 30, 8, "ms", 0},
      {CDlgPropSignal::IDC_KEEP_DEFAULT, K::CheckBox, 7, 262, 120, 10, "Set as defaults", 0},
      {CDlgPropSignal::IDC_DEFAULTS, K::PushButton, 158, 259, 50, 14, "Defaults", 0},
      {CDlgPropSignal::IDC_RESET, K::PushButton, 223, 259, 50, 14, "Reset", 0},
  };
  return t;
}

}  // namespace

CDlgPropSignal::CDlgPropSignal() : CDlgPropSignal(nullptr) {}

CDlgPropSignal::CDlgPropSignal(TimbrixSettings* settings)
    : TimbrixOptionPage(IDD, SignalPageTemplate, kCaption), settings_(settings) {
  for (int i = 0; i < 10; ++i) texts_[i] = timbrix::String(kTextIds[i]);
  if (settings_ != nullptr) copy_ = *settings_;
  copy_.signalPageChanged = 0;
  copy_.zoneSizeChanged = 0;
  copy_.ticksChanged = 0;
  displayF0 = copy_.displayF0;
  displayIntensity = copy_.displayIntensity;
  displayOralAirflow = copy_.displayOralAirflow;
  displaySpeech = copy_.displaySpeech;
  zoneSize = static_cast<int>(copy_.selectionZoneSize);
}

BOOL CDlgPropSignal::OnInitDialog() {
  TimbrixOptionPage::OnInitDialog();
  for (int i = 0; i < 10; ++i) SetDlgItemText(kTextControls[i], texts_[i].c_str());
  return TRUE;
}

void CDlgPropSignal::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_F0, displayF0);
  DDX_Check(pDX, IDC_INTENSITY, displayIntensity);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  DDX_Check(pDX, IDC_AIRFLOW, displayOralAirflow);
  DDX_Check(pDX, IDC_SPEECH, displaySpeech);
  timbrix::ExchangeRangedInt(pDX, IDC_ZONE_SIZE, zoneSize, kMinZone, kMaxZone);
}

BOOL CDlgPropSignal::OnCommand(UINT id, UINT code) {
  static const Command<CDlgPropSignal> commands[] = {
      {IDC_SPEECH, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_F0, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_INTENSITY, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_AIRFLOW, BN_CLICKED, &CDlgPropSignal::OnDisplayChanged},
      {IDC_ZONE_SIZE, EN_CHANGE, &CDlgPropSignal::OnZoneSizeChanged},
      {IDC_RESET, BN_CLICKED, &CDlgPropSignal::OnReset},
      {IDC_DEFAULTS, BN_CLICKED, &CDlgPropSignal::OnDefaults},
  };
  return RunCommand(this, commands, id, code) || TimbrixOptionPage::OnCommand(id, code);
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
  displayF0 = displayIntensity = displayOralAirflow = displaySpeech = 1;
  zoneSize = 1000;
  copy_.zoneSizeChanged = 1;
  copy_.signalPageChanged = 1;
  SetModified(TRUE);
  Refill();
}

void CDlgPropSignal::OnDefaults() {
  // A two-state box has no "unknown": a switch missing from the profile reads as shown, and a
  // missing zone width as the built-in one, so the profile never learns an unusable default.
  displayF0 = registry_->GetProfileInt("DisplayF0", 1);
  displayIntensity = registry_->GetProfileInt("DisplayIntensity", 1);
  displayOralAirflow = registry_->GetProfileInt("DisplayOralAirflow", 1);
  displaySpeech = registry_->GetProfileInt("DisplaySpeech", 1);
  zoneSize = static_cast<int>(registry_->GetProfileFloat("SelectionZoneSize", 1000));
  copy_.zoneSizeChanged = 1;
  copy_.signalPageChanged = 1;
  SetModified(TRUE);
  Refill();
}

void CDlgPropSignal::OnOK() {
  if (settings_ != nullptr) {
    settings_->displayF0 = displayF0;
    settings_->displayIntensity = displayIntensity;
    settings_->displayOralAirflow = displayOralAirflow;
    settings_->displaySpeech = displaySpeech;
    settings_->selectionZoneSize = static_cast<float>(zoneSize);
    settings_->signalPageChanged = copy_.signalPageChanged;
    settings_->ticksChanged = copy_.ticksChanged;
    settings_->zoneSizeChanged = copy_.zoneSizeChanged;
  }
  if (keepAsDefault) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(zoneSize));
    registry_->WriteProfileString("SelectionZoneSize", text);
    registry_->WriteProfileInt("DisplaySpeech", displaySpeech);
    registry_->WriteProfileInt("DisplayF0", displayF0);
    registry_->WriteProfileInt("DisplayIntensity", displayIntensity);
    registry_->WriteProfileInt("DisplayOralAirflow", displayOralAirflow);
    DefaultsStored();
  }
  TimbrixOptionPage::OnOK();
}
