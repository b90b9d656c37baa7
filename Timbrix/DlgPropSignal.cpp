#include "DlgPropSignal.h"

#include <cstdio>

#include "LibRegistry.h"

namespace {

constexpr UINT kTextIds[10] = {3302, 3310, 3312, 3313, 3314, 2810, 3211, 4020, 4021, 4022};

}  // namespace

CDlgPropSignal::CDlgPropSignal() : CDlgPropSignal(nullptr) {}

CDlgPropSignal::CDlgPropSignal(TimbrixSettings* settings) : settings_(settings), registry_(LibRegistry::GetInstance()) {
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
  UpdateData(FALSE);
}

std::string CDlgPropSignal::GetCaption() const { return timbrix::String(kCaption); }

BOOL CDlgPropSignal::UpdateData(BOOL saveAndValidate) {
  if (!saveAndValidate) {
    controls_.speech = displaySpeech;
    controls_.f0 = displayF0;
    controls_.intensity = displayIntensity;
    controls_.oralAirflow = displayOralAirflow;
    controls_.zoneSize = std::to_string(zoneSize);
    controls_.keepAsDefault = keepAsDefault;
    return TRUE;
  }
  int size = zoneSize;
  if (!timbrix::ReadRangedInt(controls_.zoneSize, kMinZone, kMaxZone, &size)) return FALSE;
  displaySpeech = controls_.speech != 0 ? 1 : 0;
  displayF0 = controls_.f0 != 0 ? 1 : 0;
  displayIntensity = controls_.intensity != 0 ? 1 : 0;
  displayOralAirflow = controls_.oralAirflow != 0 ? 1 : 0;
  zoneSize = size;
  keepAsDefault = controls_.keepAsDefault != 0 ? 1 : 0;
  return TRUE;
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
  UpdateData(FALSE);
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
  UpdateData(FALSE);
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
    keepAsDefault = 0;
    controls_.keepAsDefault = 0;
  }
  SetModified(FALSE);
}
