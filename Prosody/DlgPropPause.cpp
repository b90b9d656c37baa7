/*
 * Lets the user edit the pause detection settings on an option page. Show copies a PauseSettings
 * into the page's own members and Chosen gathers them back, so the caller's settings stay
 * untouched until OnOK applies them. Each edit or click handler updates those members, has
 * RefreshControls derive the overlap box and the threshold text from them, and ends in
 * ShowChanged. DoDataExchange moves the members to and from the controls and, when saving, checks
 * their ranges and that the frame suits the sample rate.
 */
#include "DlgPropPause.h"

#include <cstdio>

#include "ChannelScale.h"
#include "Cp1252.h"
#include "DataExchange.h"
#include "DspPause.h"
#include "KalimoDialog.h"
#include "LibRegistry.h"

namespace {

using Page = CDlgPropPause;

DialogTemplate PausePageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Réglages";
  // French in the template; the page puts the string table's texts in at every exchange.
  t.controls = {
      {Page::IDC_DURATIONS, K::GroupBox, 7, 7, 266, 60, "Durées", 0},
      {Page::IDC_MIN_PAUSE_LABEL, K::Static, 14, 26, 160, 8, "Durée minimale de pause (ms)", SS_RIGHT},
      {Page::IDC_MIN_PAUSE, K::Edit, 180, 23, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_MIN_SIGNAL_LABEL, K::Static, 14, 46, 160, 8, "Durée minimale de signal (ms)", SS_RIGHT},
      {Page::IDC_MIN_SIGNAL, K::Edit, 180, 43, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_ANALYSIS, K::GroupBox, 7, 75, 266, 60, "Finesse d'analyse", 0},
      {Page::IDC_FRAME_LABEL, K::Static, 14, 94, 160, 8, "Temps d'intégration (ms)", SS_RIGHT},
      {Page::IDC_FRAME, K::Edit, 180, 91, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_OVERLAP_ON, K::CheckBox, 14, 114, 110, 10, "Recouvrement des fenêtres", 0},
      {Page::IDC_OVERLAP, K::Edit, 128, 112, 30, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_OVERLAP_LABEL, K::Static, 162, 115, 104, 8, "% du temps d'intégration", 0},
      {Page::IDC_METHOD, K::GroupBox, 7, 143, 266, 60, "Méthode de détection", 0},
      {Page::IDC_AUTOMATIC, K::CheckBox, 14, 160, 160, 10, "Détection automatique", 0},
      {Page::IDC_THRESHOLD_LABEL, K::Static, 14, 182, 160, 8, "Seuil de détection (% max-min)", SS_RIGHT},
      {Page::IDC_THRESHOLD, K::Edit, 180, 179, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
  };
  CKalimoOptionPage::DefaultsBox box;
  box.checkWidth = 120;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  CKalimoOptionPage::AddDefaultsBox(t, box);
  // Converted last, so that the texts AddDefaultsBox added are covered too: an é of two bytes in
  // UTF-8 becomes the single byte E9.
  t.caption = torvi::Utf8ToCp1252(t.caption);
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// The result of the search is dereferenced unchecked, so a member passed here must have a row in
// PauseSettingRows.
const prosody::SettingRow<PauseSettings>& Row(float PauseSettings::*member) {
  return *prosody::FindSetting(prosody::PauseSettingRows(), member);
}

// A number edit with the range of its row. While the user types, an edit whose text already
// reads as the value keeps it ("0." stays "0.", the cursor where it is).
void ExchangeLength(CDataExchange* pDX, int id, float& value, float PauseSettings::*member) {
  // An empty edit is written in any case, whatever its text would parse as.
  if (!pDX->m_bSaveAndValidate && ParseScaleValue(pDX->m_pDlgWnd->GetDlgItemText(id)) == value &&
      !pDX->m_pDlgWnd->GetDlgItemText(id).empty()) {
    return;
  }
  DDX_Text(pDX, id, value);
  DDV_MinMaxFloat(pDX, value, Row(member).minValue, Row(member).maxValue);
}

// Empty under automatic detection, otherwise six decimals: 5 gives "5.000000". The buffer holds
// even the largest float, which needs 39 digits, the point and the decimals.
std::string ThresholdText(int automatic, float threshold) {
  if (automatic) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(threshold));
  return text;
}

}  // namespace

CDlgPropPause::CDlgPropPause() : CDlgPropPause(nullptr) {}

CDlgPropPause::CDlgPropPause(PauseSettings* settings, int sampleRate)
    : CKalimoOptionPage(IDD, PausePageTemplate, kCaption), settings_(settings), sampleRate_(sampleRate) {
  // Without settings the members keep their initial values, and OnOK then has nothing to apply or
  // store.
  if (settings_ != nullptr) {
    initialThreshold_ = settings_->threshold;
    Show(*settings_);
  }
  RefreshControls(1);
}

void CDlgPropPause::Show(const PauseSettings& values) {
  integrationTime = values.frameMs;
  overlap = values.overlapPercent;
  minPause = values.minPauseMs;
  minSignal = values.minSignalMs;
  threshold = values.threshold;
  automaticDetection = values.mode != 0 ? 1 : 0;
}

PauseSettings CDlgPropPause::Chosen() const {
  PauseSettings chosen;
  chosen.frameMs = integrationTime;
  chosen.overlapPercent = overlap;
  chosen.minPauseMs = minPause;
  chosen.minSignalMs = minSignal;
  chosen.threshold = threshold;
  chosen.mode = automaticDetection ? 1 : 0;
  return chosen;
}

// Must follow a change of overlap, threshold or mode, as it rebuilds what the controls show from
// them. Pass 0 to leave the threshold text as the user typed it.
void CDlgPropPause::RefreshControls(int withText) {
  overlapOn = overlap > 0 ? 1 : 0;
  if (withText) thresholdText = ThresholdText(automaticDetection, threshold);
}

void CDlgPropPause::ShowTexts() {
  struct Text {
    int control;
    UINT string;
  };
  static const Text texts[] = {
      {IDC_DURATIONS, 2310},       {IDC_MIN_PAUSE_LABEL, 16502}, {IDC_MIN_SIGNAL_LABEL, 16503},
      {IDC_ANALYSIS, 2820},        {IDC_FRAME_LABEL, 2830},      {IDC_OVERLAP_ON, 2831},
      {IDC_OVERLAP_LABEL, 2832},   {IDC_METHOD, 2870},           {IDC_AUTOMATIC, 2871},
      {IDC_THRESHOLD_LABEL, 16523}, {IDC_KEEP_DEFAULT, 4020},    {IDC_DEFAULTS, 4021},
      {IDC_RESET, 4022},
  };
  for (const Text& t : texts) SetDlgItemText(t.control, CommonString(t.string).c_str());
}

void CDlgPropPause::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate) ShowTexts();
  ExchangeLength(pDX, IDC_FRAME, integrationTime, &PauseSettings::frameMs);
  ExchangeLength(pDX, IDC_MIN_PAUSE, minPause, &PauseSettings::minPauseMs);
  ExchangeLength(pDX, IDC_MIN_SIGNAL, minSignal, &PauseSettings::minSignalMs);
  ExchangeLength(pDX, IDC_OVERLAP, overlap, &PauseSettings::overlapPercent);
  DDX_Check(pDX, IDC_OVERLAP_ON, overlapOn);
  DDX_Check(pDX, IDC_AUTOMATIC, automaticDetection);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  // When filling, an edit that already shows this text is left alone, so typing in it is not
  // disturbed.
  if (pDX->m_bSaveAndValidate || GetDlgItemText(IDC_THRESHOLD) != thresholdText)
    DDX_Text(pDX, IDC_THRESHOLD, thresholdText);
  if (!pDX->m_bSaveAndValidate) return;
  // Only the text was exchanged above; the number checked here is the one OnThresholdEdited
  // parsed. Under automatic detection the threshold is not checked.
  if (!automaticDetection) {
    pDX->PrepareEditCtrl(IDC_THRESHOLD);
    const auto& row = Row(&PauseSettings::threshold);
    DDV_MinMaxFloat(pDX, threshold, row.minValue, row.maxValue);
  }
  // The detector refuses a frame or a hop shorter than one sample and would keep the old pauses:
  // such a frame is refused here, naming the shortest one allowed at the recording's rate.
  if (sampleRate_ <= 0 || pDX->Failed()) return;
  if (PauseFrameSamples(integrationTime, overlap, sampleRate_, nullptr, nullptr)) return;
  // The threshold was the last edit exchanged, so the frame edit is named again for the failure to
  // point at it.
  pDX->PrepareEditCtrl(IDC_FRAME);
  const float shortest = ShortestPauseFrameMs(overlap, sampleRate_);
  DDV_MinMaxFloat(pDX, integrationTime, shortest, Row(&PauseSettings::frameMs).maxValue);
}

BOOL CDlgPropPause::OnCommand(UINT id, UINT code) {
  static const Command<CDlgPropPause> commands[] = {
      {IDC_FRAME, EN_CHANGE, &CDlgPropPause::OnLengthsEdited},
      {IDC_MIN_PAUSE, EN_CHANGE, &CDlgPropPause::OnLengthsEdited},
      {IDC_MIN_SIGNAL, EN_CHANGE, &CDlgPropPause::OnLengthsEdited},
      {IDC_OVERLAP, EN_CHANGE, &CDlgPropPause::OnOverlapEdited},
      {IDC_OVERLAP_ON, BN_CLICKED, &CDlgPropPause::OnOverlapClicked},
      {IDC_AUTOMATIC, BN_CLICKED, &CDlgPropPause::OnAutomaticClicked},
      {IDC_THRESHOLD, EN_CHANGE, &CDlgPropPause::OnThresholdEdited},
  };
  // The base page gets only the commands this table did not handle.
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropPause::ShowChanged() {
  Refill();
  SetModified(TRUE);
}

void CDlgPropPause::OnLengthsEdited() {
  integrationTime = ParseScaleValue(GetDlgItemText(IDC_FRAME));
  minPause = ParseScaleValue(GetDlgItemText(IDC_MIN_PAUSE));
  minSignal = ParseScaleValue(GetDlgItemText(IDC_MIN_SIGNAL));
  // This also rewrites a manual threshold from its number, so a typed "5" becomes "5.000000" once
  // another edit changes.
  RefreshControls(1);
  ShowChanged();
}

void CDlgPropPause::OnOverlapEdited() {
  overlap = ParseScaleValue(GetDlgItemText(IDC_OVERLAP));
  RefreshControls(1);
  ShowChanged();
}

void CDlgPropPause::OnOverlapClicked() {
  // The flag is read as the state before the click. With an overlap of 50, the first click
  // remembers 50 and sets 0, from which RefreshControls clears the flag; the next click brings 50
  // back.
  if (overlapOn) {
    rememberedOverlap_ = overlap;
    overlap = 0;
  } else {
    overlap = rememberedOverlap_;
  }
  RefreshControls(1);
  ShowChanged();
}

void CDlgPropPause::OnAutomaticClicked() {
  automaticDetection = automaticDetection ? 0 : 1;
  // Either way the threshold returns to the one the page was opened with, dropping what was typed
  // since.
  threshold = initialThreshold_;
  RefreshControls(1);
  ShowChanged();
}

void CDlgPropPause::OnThresholdEdited() {
  thresholdText = GetDlgItemText(IDC_THRESHOLD);
  threshold = thresholdText.empty() ? 0.0f : ParseScaleValue(thresholdText);
  // Typing a threshold switches to manual detection. The text is then not rebuilt, since
  // formatting it would turn a half-typed "5" into "5.000000" under the cursor.
  automaticDetection = 0;
  RefreshControls(0);
  ShowChanged();
}

void CDlgPropPause::OnDefaults() {
  PauseSettings stored;
  prosody::LoadPauseSettings(stored, registry_);
  Show(stored);
  RefreshControls(1);
  ShowChanged();
}

void CDlgPropPause::OnReset() {
  PauseSettings factory;
  prosody::ResetToDefaults(factory, prosody::PauseSettingRows());
  // The reset spares the threshold: it goes back to the value the page was opened with, not to the
  // factory one.
  factory.threshold = initialThreshold_;
  Show(factory);
  RefreshControls(1);
  ShowChanged();
}

void CDlgPropPause::SaveDefaults() {
  // With no registry set, nothing is stored.
  if (registry_ != nullptr) prosody::SavePauseSettings(Chosen(), *registry_);
}

void CDlgPropPause::OnOK() {
  if (settings_ != nullptr) {
    prosody::ApplyPauseSettings(*settings_, Chosen());
    // Defaults are stored only here, so ticking the box has no effect until the page is accepted.
    if (keepAsDefault) {
      SaveDefaults();
      DefaultsStored();
    }
  }
  CKalimoOptionPage::OnOK();
}
