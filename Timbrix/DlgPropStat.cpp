#include "DlgPropStat.h"

#include "LibRegistry.h"

namespace {

constexpr timbrix::StatSection kSections[] = {timbrix::StatSection::F0, timbrix::StatSection::Intensity,
                                              timbrix::StatSection::Airflow, timbrix::StatSection::Noise};

// The seven show switches: the page's value, its box and the settings' field.
struct ShowSwitch {
  int CDlgPropStat::*value;
  int CDlgPropStat::Controls::*box;
  int TimbrixPageSettings::*setting;
};
constexpr ShowSwitch kSwitches[] = {
    {&CDlgPropStat::showDistribF0, &CDlgPropStat::Controls::showDistribF0, &TimbrixPageSettings::showDistribF0},
    {&CDlgPropStat::showPlotsF0, &CDlgPropStat::Controls::showPlotsF0, &TimbrixPageSettings::showPlotsF0},
    {&CDlgPropStat::showStatF0, &CDlgPropStat::Controls::showStatF0, &TimbrixPageSettings::showStatF0},
    {&CDlgPropStat::showStatInt, &CDlgPropStat::Controls::showStatInt, &TimbrixPageSettings::showStatInt},
    {&CDlgPropStat::showStatOAF, &CDlgPropStat::Controls::showStatOAF, &TimbrixPageSettings::showStatOAF},
    {&CDlgPropStat::showStatNoise, &CDlgPropStat::Controls::showStatNoise, &TimbrixPageSettings::showStatNoise},
    {&CDlgPropStat::showSpectrum, &CDlgPropStat::Controls::showSpectrum, &TimbrixPageSettings::showSpectrum},
};

}  // namespace

CDlgPropStat::CDlgPropStat() : CDlgPropStat(nullptr) {}

CDlgPropStat::CDlgPropStat(TimbrixSettings* settings) : settings_(settings), registry_(LibRegistry::GetInstance()) {
  if (settings_ != nullptr) copy_ = *settings_;
  copy_.resultsPageChanged = 0;
  for (const ShowSwitch& w : kSwitches) this->*w.value = copy_.*w.setting;
  percentDistribF0 = copy_.percentDistribF0;
  percentPlotsF0 = copy_.percentPlotsF0;
  meanFFTwinsize = copy_.meanFFTwinsize;
  UpdateData(FALSE);
}

std::string CDlgPropStat::GetCaption() const { return timbrix::String(kCaption); }

BOOL CDlgPropStat::UpdateData(BOOL saveAndValidate) {
  Controls& c = controls_;
  if (!saveAndValidate) {
    for (const ShowSwitch& w : kSwitches) c.*w.box = this->*w.value;
    c.percentDistribF0 = std::to_string(percentDistribF0);
    c.percentPlotsF0 = std::to_string(percentPlotsF0);
    c.meanFFTwinsize = std::to_string(meanFFTwinsize);
    c.keepAsDefault = keepAsDefault;
    for (Section s : kSections) {
      RowList& list = c.List(s);
      list.items.clear();
      char(*titles)[80] = timbrix::RowTitles(copy_, s);
      for (int i = 0; i < timbrix::RowCount(s); ++i) list.items.emplace_back(titles[i]);
      list.selection = -1;
    }
    return TRUE;
  }
  int distrib = percentDistribF0, plots = percentPlotsF0, fft = meanFFTwinsize;
  if (!timbrix::ReadRangedInt(c.percentDistribF0, 1, 100, &distrib)) return FALSE;
  if (!timbrix::ReadRangedInt(c.percentPlotsF0, 1, 100, &plots)) return FALSE;
  if (!timbrix::ReadRangedInt(c.meanFFTwinsize, 128, 65536, &fft)) return FALSE;
  auto flag = [](int box) { return box != 0 ? 1 : 0; };
  for (const ShowSwitch& w : kSwitches) this->*w.value = flag(c.*w.box);
  percentDistribF0 = distrib;
  percentPlotsF0 = plots;
  meanFFTwinsize = fft;
  keepAsDefault = flag(c.keepAsDefault);
  return TRUE;
}

void CDlgPropStat::OnRowSelected(Section section) {
  if (updating_) return;
  RowList& list = controls_.List(section);
  if (list.selection < 0 || list.selection >= timbrix::RowCount(section)) return;
  updating_ = 1;
  list.showIndex = timbrix::ShowIndex(copy_, section)[list.selection] == 1 ? 1 : 0;
  updating_ = 0;
}

void CDlgPropStat::OnShowIndex(Section section) {
  if (updating_) return;
  OnChanged();
  RowList& list = controls_.List(section);
  if (list.selection < 0 || list.selection >= timbrix::RowCount(section)) return;
  timbrix::ShowIndex(copy_, section)[list.selection] = list.showIndex != 0 ? 1 : 0;
}

void CDlgPropStat::OnChanged() {
  copy_.resultsPageChanged = 1;
  SetModified(TRUE);
}

void CDlgPropStat::OnReset() {
  for (const ShowSwitch& w : kSwitches) this->*w.value = 1;
  percentDistribF0 = percentPlotsF0 = 10;
  meanFFTwinsize = 1024;
  for (Section s : kSections) {
    int* flags = timbrix::ShowIndex(copy_, s);
    for (int i = 0; i < timbrix::RowCount(s); ++i) flags[i] = 1;
  }
  OnChanged();
  UpdateData(FALSE);
}

void CDlgPropStat::OnDefaults() {
  LibRegistry& r = *registry_;
  showDistribF0 = r.GetProfileInt("ShowDistribF0", 1);
  percentDistribF0 = r.GetProfileInt("PercentDistribF0", 10);
  showPlotsF0 = r.GetProfileInt("ShowPlotsF0", 1);
  percentPlotsF0 = r.GetProfileInt("PercentPlotsF0", 10);
  int* shows[] = {&showStatF0, &showStatInt, &showStatOAF, &showStatNoise};
  const char* keys[] = {"ShowStatF0", "ShowStatInt", "ShowStatOAF", "ShowStatNoise"};
  for (int k = 0; k < 4; ++k) {
    const Section s = kSections[k];
    *shows[k] = r.GetProfileInt(keys[k], 1);
    timbrix::SetRowTitles(copy_, s);
    int* flags = timbrix::ShowIndex(copy_, s);
    for (int i = 0; i < timbrix::RowCount(s); ++i) flags[i] = r.GetProfileInt(timbrix::ShowIndexKey(s, i).c_str(), 1);
  }
  showSpectrum = r.GetProfileInt("ShowSpectrum", 1);
  meanFFTwinsize = r.GetProfileInt("MeanFFTwinsize", 1024);
  OnChanged();
  UpdateData(FALSE);
}

void CDlgPropStat::OnOK() {
  if (settings_ != nullptr) {
    TimbrixSettings& e = *settings_;
    for (const ShowSwitch& w : kSwitches) e.*w.setting = this->*w.value;
    e.percentDistribF0 = percentDistribF0;
    e.percentPlotsF0 = percentPlotsF0;
    e.meanFFTwinsize = meanFFTwinsize;
    e.resultsPageChanged = copy_.resultsPageChanged;
    for (Section s : kSections) {
      const int* from = timbrix::ShowIndex(copy_, s);
      int* to = timbrix::ShowIndex(e, s);
      for (int i = 0; i < timbrix::RowCount(s); ++i) to[i] = from[i];
    }
  }
  if (keepAsDefault) {
    LibRegistry& r = *registry_;
    r.WriteProfileInt("ShowDistribF0", showDistribF0);
    r.WriteProfileInt("PercentDistribF0", percentDistribF0);
    r.WriteProfileInt("ShowPlotsF0", showPlotsF0);
    r.WriteProfileInt("PercentPlotsF0", percentPlotsF0);
    const int shows[] = {showStatF0, showStatInt, showStatOAF, showStatNoise};
    const char* keys[] = {"ShowStatF0", "ShowStatInt", "ShowStatOAF", "ShowStatNoise"};
    for (int k = 0; k < 4; ++k) {
      const Section s = kSections[k];
      r.WriteProfileInt(keys[k], shows[k]);
      const int* flags = timbrix::ShowIndex(copy_, s);
      for (int i = 0; i < timbrix::RowCount(s); ++i) r.WriteProfileInt(timbrix::ShowIndexKey(s, i).c_str(), flags[i]);
    }
    r.WriteProfileInt("ShowSpectrum", showSpectrum);
    r.WriteProfileInt("MeanFFTwinsize", meanFFTwinsize);
    keepAsDefault = 0;
    controls_.keepAsDefault = 0;
  }
  SetModified(FALSE);
}
