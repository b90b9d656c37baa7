#include "DlgPropRadar.h"

#include <cstdio>
#include <cstdlib>

#include "LibRegistry.h"

namespace {

std::string FormatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CDlgPropRadar::CDlgPropRadar() : CDlgPropRadar(nullptr) {}

CDlgPropRadar::CDlgPropRadar(TimbrixSettings* settings)
    : showText_(timbrix::String(3303)),
      setAsDefaultsText_(timbrix::String(4020)),
      defaultsText_(timbrix::String(4021)),
      resetText_(timbrix::String(4022)),
      settings_(settings),
      registry_(LibRegistry::GetInstance()) {
  if (settings_ != nullptr) {
    settings_->radarChanged = 0;
    copy_ = *settings_;
  }
  UpdateData(FALSE);
}

std::string CDlgPropRadar::GetCaption() const { return timbrix::String(kCaption); }

std::string CDlgPropRadar::ProfileKey(const char* prefix, int i) { return prefix + std::to_string(i); }

BOOL CDlgPropRadar::UpdateData(BOOL saveAndValidate) {
  Controls& c = controls_;
  if (!saveAndValidate) {
    if (!filled_) {
      c.columns = {timbrix::String(2350), timbrix::String(2320), timbrix::String(2220), timbrix::String(3130),
                   showText_};
      c.indexLabel = timbrix::String(2350);
      c.normalityLabel = timbrix::String(2220);
      c.maximumLabel = timbrix::String(3130);
      filled_ = true;
    }
    c.rows.clear();
    for (const RadarIndexSetting& s : copy_.radarIndices) {
      char unit[16];
      timbrix::CopyText(unit, s.unit);
      c.rows.push_back({s.name, unit, FormatG(s.normality), FormatG(s.maximum), s.display != 0 ? "X" : ""});
    }
    c.keepAsDefault = keepAsDefault;
    return TRUE;
  }
  for (std::size_t i = 0; i < c.rows.size() && i < kTimbrixRadarIndices; ++i) {
    RadarIndexSetting& s = copy_.radarIndices[i];
    const Row& row = c.rows[i];
    timbrix::CopyText(s.name, row.name.c_str());
    timbrix::CopyText(s.unit, row.unit.c_str());
    s.normality = std::atof(row.normality.c_str());
    s.maximum = std::atof(row.maximum.c_str());
    s.display = row.show == "X" ? 1 : 0;
  }
  keepAsDefault = c.keepAsDefault != 0 ? 1 : 0;
  return TRUE;
}

bool CDlgPropRadar::HasCurrentRow() const {
  return currentRow_ >= 0 && currentRow_ < static_cast<int>(controls_.rows.size());
}

void CDlgPropRadar::OnItemChanged(int row, bool focused) {
  if (!focused || row < 0 || row >= static_cast<int>(controls_.rows.size())) return;
  currentRow_ = row;
  const Row& r = controls_.rows[row];
  controls_.indexLabel = r.name;
  controls_.normality = r.normality;
  controls_.maximum = r.maximum;
  controls_.show = r.show == "X" ? 1 : 0;
}

void CDlgPropRadar::RowEdited() {
  copy_.radarChanged = 1;
  SetModified(TRUE);
}

void CDlgPropRadar::OnNormalityChanged() {
  if (!HasCurrentRow()) return;
  controls_.rows[currentRow_].normality = controls_.normality;
  RowEdited();
}

void CDlgPropRadar::OnMaximumChanged() {
  if (!HasCurrentRow()) return;
  controls_.rows[currentRow_].maximum = controls_.maximum;
  RowEdited();
}

void CDlgPropRadar::OnShowClicked() {
  if (!HasCurrentRow()) return;
  controls_.rows[currentRow_].show = controls_.show != 0 ? "X" : "";
  RowEdited();
}

void CDlgPropRadar::OnReset() {
  for (int i = 0; i < kTimbrixRadarIndices; ++i) {
    const std::string builtInName = timbrix::String(timbrix::RadarDefault(i).nameId);
    std::string name = registry_->GetProfileString(ProfileKey("IndexName", i).c_str(), builtInName.c_str());
    timbrix::SetBuiltInIndex(copy_.radarIndices[i], i, name.c_str());
  }
  RowEdited();
  UpdateData(FALSE);
}

void CDlgPropRadar::OnDefaults() {
  for (int i = 0; i < kTimbrixRadarIndices; ++i) {
    const timbrix::RadarIndexDefault& d = timbrix::RadarDefault(i);
    RadarIndexSetting& s = copy_.radarIndices[i];
    const std::string builtInName = timbrix::String(d.nameId);
    timbrix::CopyText(s.name, registry_->GetProfileString(ProfileKey("IndexName", i).c_str(), builtInName.c_str()));
    timbrix::CopyText(s.unit, registry_->GetProfileString(ProfileKey("IndexUnit", i).c_str(), d.unit));
    std::string value = registry_->GetProfileString(ProfileKey("IndexVal", i).c_str(), d.valueText);
    // A damaged value text leaves the index at its built-in values rather than at zeros.
    if (!timbrix::ParseIndexValue(value.c_str(), &s.normality, &s.maximum, &s.display))
      timbrix::ParseIndexValue(d.valueText, &s.normality, &s.maximum, &s.display);
  }
  RowEdited();
  UpdateData(FALSE);
}

void CDlgPropRadar::OnOK() {
  if (settings_ != nullptr) {
    settings_->radarChanged = copy_.radarChanged;
    for (int i = 0; i < kTimbrixRadarIndices; ++i) settings_->radarIndices[i] = copy_.radarIndices[i];
  }
  if (keepAsDefault) {
    for (int i = 0; i < kTimbrixRadarIndices; ++i) {
      const RadarIndexSetting& s = copy_.radarIndices[i];
      char text[128];
      std::snprintf(text, sizeof text, "%g %g %d", s.normality, s.maximum, s.display);
      registry_->WriteProfileString(ProfileKey("IndexVal", i).c_str(), text);
    }
    keepAsDefault = 0;
    controls_.keepAsDefault = 0;
  }
  SetModified(FALSE);
}
