#include "DlgPropStat.h"

#include "DataExchange.h"
#include "LibRegistry.h"

namespace {

using Page = CDlgPropStat;

constexpr timbrix::StatSection kSections[] = {timbrix::StatSection::F0, timbrix::StatSection::Intensity,
                                              timbrix::StatSection::Airflow, timbrix::StatSection::Noise};

// By section: the table's switch, the list of its rows and the row's "Show index" box.
struct SectionControls {
  int show, rows, showIndex;
};
constexpr SectionControls kSectionControls[] = {
    {Page::IDC_STAT_F0, Page::IDC_ROWS_F0, Page::IDC_INDEX_F0},
    {Page::IDC_STAT_INT, Page::IDC_ROWS_INT, Page::IDC_INDEX_INT},
    {Page::IDC_STAT_OAF, Page::IDC_ROWS_OAF, Page::IDC_INDEX_OAF},
    {Page::IDC_STAT_NOISE, Page::IDC_ROWS_NOISE, Page::IDC_INDEX_NOISE},
};

// The seven show switches: the page's value, its box and the settings' field.
struct ShowSwitch {
  int CDlgPropStat::*value;
  int box;
  int TimbrixPageSettings::*setting;
};
constexpr ShowSwitch kSwitches[] = {
    {&Page::showDistribF0, Page::IDC_SHOW_DISTRIB, &TimbrixPageSettings::showDistribF0},
    {&Page::showPlotsF0, Page::IDC_SHOW_PLOTS, &TimbrixPageSettings::showPlotsF0},
    {&Page::showStatF0, Page::IDC_STAT_F0, &TimbrixPageSettings::showStatF0},
    {&Page::showStatInt, Page::IDC_STAT_INT, &TimbrixPageSettings::showStatInt},
    {&Page::showStatOAF, Page::IDC_STAT_OAF, &TimbrixPageSettings::showStatOAF},
    {&Page::showStatNoise, Page::IDC_STAT_NOISE, &TimbrixPageSettings::showStatNoise},
    {&Page::showSpectrum, Page::IDC_SHOW_SPECTRUM, &TimbrixPageSettings::showSpectrum},
};

// The controls whose texts come from the string table.
struct Text {
  int control;
  UINT string;
};
constexpr Text kTexts[] = {
    {Page::IDC_DISTRIB_GROUP, 3161}, {Page::IDC_SHOW_DISTRIB, 3360},  {Page::IDC_DISTRIB_UNIT, 3455},
    {Page::IDC_PLOTS_GROUP, 3162},   {Page::IDC_SHOW_PLOTS, 3361},    {Page::IDC_PLOTS_UNIT, 3455},
    {Page::IDC_STAT_GROUP, 3004},    {Page::IDC_STAT_F0, 3340},       {Page::IDC_STAT_INT, 3341},
    {Page::IDC_STAT_OAF, 3342},      {Page::IDC_STAT_NOISE, 3350},    {Page::IDC_INDEX_F0, 3370},
    {Page::IDC_INDEX_INT, 3370},     {Page::IDC_INDEX_OAF, 3370},     {Page::IDC_INDEX_NOISE, 3370},
    {Page::IDC_SPECTRUM_GROUP, 2341}, {Page::IDC_SHOW_SPECTRUM, 3320}, {Page::IDC_FFT_LABEL, 2342},
    {Page::IDC_FFT_UNIT, 2343},      {Page::IDC_KEEP_DEFAULT, 4020},  {Page::IDC_DEFAULTS, 4021},
    {Page::IDC_RESET, 4022},
};

DialogTemplate StatPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 281;
  t.caption = "Statistics Page";
  t.controls = {
      {Page::IDC_DISTRIB_GROUP, K::GroupBox, 7, 4, 131, 50, "F0 distribution", 0},
      {Page::IDC_SHOW_DISTRIB, K::CheckBox, 14, 17, 118, 10, "Show distribution", 0},
      {Page::IDC_PERCENT_DISTRIB, K::Edit, 14, 32, 24, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_DISTRIB_UNIT, K::Static, 41, 35, 95, 8, "% compared with mean", 0},
      {Page::IDC_PLOTS_GROUP, K::GroupBox, 142, 4, 131, 50, "F0 scatterplots", 0},
      {Page::IDC_SHOW_PLOTS, K::CheckBox, 149, 17, 118, 10, "Show scatterplots", 0},
      {Page::IDC_PERCENT_PLOTS, K::Edit, 149, 32, 24, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_PLOTS_UNIT, K::Static, 176, 35, 95, 8, "% compared with mean", 0},
      {Page::IDC_STAT_GROUP, K::GroupBox, 7, 58, 266, 148, "Statistics", 0},
      {Page::IDC_STAT_F0, K::CheckBox, 14, 70, 180, 10, "Show F0 statistics", 0},
      {Page::IDC_ROWS_F0, K::ComboBox, 24, 82, 160, 14, "", 0},
      {Page::IDC_INDEX_F0, K::CheckBox, 192, 84, 76, 10, "Show index", 0},
      {Page::IDC_STAT_INT, K::CheckBox, 14, 103, 180, 10, "Show Intensity statistics", 0},
      {Page::IDC_ROWS_INT, K::ComboBox, 24, 115, 160, 14, "", 0},
      {Page::IDC_INDEX_INT, K::CheckBox, 192, 117, 76, 10, "Show index", 0},
      {Page::IDC_STAT_OAF, K::CheckBox, 14, 136, 180, 10, "Show oral airflow statistics", 0},
      {Page::IDC_ROWS_OAF, K::ComboBox, 24, 148, 160, 14, "", 0},
      {Page::IDC_INDEX_OAF, K::CheckBox, 192, 150, 76, 10, "Show index", 0},
      {Page::IDC_STAT_NOISE, K::CheckBox, 14, 169, 180, 10, "Show noise statistics", 0},
      {Page::IDC_ROWS_NOISE, K::ComboBox, 24, 181, 160, 14, "", 0},
      {Page::IDC_INDEX_NOISE, K::CheckBox, 192, 183, 76, 10, "Show index", 0},
      {Page::IDC_SPECTRUM_GROUP, K::GroupBox, 7, 210, 266, 46, "Mean spectrum", 0},
      {Page::IDC_SHOW_SPECTRUM, K::CheckBox, 14, 222, 180, 10, "Show spectrum", 0},
      {Page::IDC_FFT_LABEL, K::Static, 14, 240, 100, 8, "Spectral analysis size", SS_RIGHT},
      {Page::IDC_FFT_SIZE, K::Edit, 120, 237, 40, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_FFT_UNIT, K::Static, 165, 240, 60, 8, "Points", 0},
      {Page::IDC_KEEP_DEFAULT, K::CheckBox, 7, 262, 120, 10, "Set as defaults", 0},
      {Page::IDC_DEFAULTS, K::PushButton, 158, 259, 50, 14, "Defaults", 0},
      {Page::IDC_RESET, K::PushButton, 223, 259, 50, 14, "Reset", 0},
  };
  return t;
}

}  // namespace

int CDlgPropStat::RowListId(Section section) { return kSectionControls[static_cast<int>(section)].rows; }

int CDlgPropStat::ShowIndexId(Section section) { return kSectionControls[static_cast<int>(section)].showIndex; }

CDlgPropStat::CDlgPropStat() : CDlgPropStat(nullptr) {}

CDlgPropStat::CDlgPropStat(TimbrixSettings* settings)
    : TimbrixOptionPage(IDD, StatPageTemplate, kCaption), settings_(settings) {
  if (settings_ != nullptr) copy_ = *settings_;
  copy_.resultsPageChanged = 0;
  for (const ShowSwitch& w : kSwitches) this->*w.value = copy_.*w.setting;
  percentDistribF0 = copy_.percentDistribF0;
  percentPlotsF0 = copy_.percentPlotsF0;
  meanFFTwinsize = copy_.meanFFTwinsize;
}

BOOL CDlgPropStat::OnInitDialog() {
  TimbrixOptionPage::OnInitDialog();
  for (const Text& t : kTexts) SetDlgItemText(t.control, timbrix::String(t.string).c_str());
  return TRUE;
}

void CDlgPropStat::DoDataExchange(CDataExchange* pDX) {
  for (const ShowSwitch& w : kSwitches) DDX_Check(pDX, w.box, this->*w.value);
  timbrix::ExchangeRangedInt(pDX, IDC_PERCENT_DISTRIB, percentDistribF0, 1, 100);
  timbrix::ExchangeRangedInt(pDX, IDC_PERCENT_PLOTS, percentPlotsF0, 1, 100);
  timbrix::ExchangeRangedInt(pDX, IDC_FFT_SIZE, meanFFTwinsize, 128, 65536);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  if (pDX->m_bSaveAndValidate) return;
  for (Section s : kSections) {
    const int list = RowListId(s);
    ResetContent(list);
    char(*titles)[80] = timbrix::RowTitles(copy_, s);
    for (int i = 0; i < timbrix::RowCount(s); ++i) AddString(list, titles[i]);
    SetCurSel(list, -1);
  }
}

BOOL CDlgPropStat::OnCommand(UINT id, UINT code) {
  for (Section s : kSections) {
    if (static_cast<int>(id) == RowListId(s) && code == CBN_SELCHANGE) {
      OnRowSelected(s);
      return TRUE;
    }
    if (static_cast<int>(id) == ShowIndexId(s) && code == BN_CLICKED) {
      OnShowIndex(s);
      return TRUE;
    }
  }
  static const Command<CDlgPropStat> commands[] = {
      {IDC_KEEP_DEFAULT, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_SHOW_DISTRIB, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_SHOW_PLOTS, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_SHOW_SPECTRUM, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_STAT_F0, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_STAT_INT, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_STAT_NOISE, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_STAT_OAF, BN_CLICKED, &CDlgPropStat::OnChanged},
      {IDC_PERCENT_DISTRIB, EN_CHANGE, &CDlgPropStat::OnChanged},
      {IDC_PERCENT_PLOTS, EN_CHANGE, &CDlgPropStat::OnChanged},
      {IDC_FFT_SIZE, EN_CHANGE, &CDlgPropStat::OnChanged},
      {IDC_RESET, BN_CLICKED, &CDlgPropStat::OnReset},
      {IDC_DEFAULTS, BN_CLICKED, &CDlgPropStat::OnDefaults},
  };
  return RunCommand(this, commands, id, code) || TimbrixOptionPage::OnCommand(id, code);
}

void CDlgPropStat::OnRowSelected(Section section) {
  if (updating_) return;
  const int row = GetCurSel(RowListId(section));
  if (row < 0 || row >= timbrix::RowCount(section)) return;
  updating_ = 1;
  CheckDlgButton(ShowIndexId(section), timbrix::ShowIndex(copy_, section)[row] == 1 ? BST_CHECKED : BST_UNCHECKED);
  updating_ = 0;
}

void CDlgPropStat::OnShowIndex(Section section) {
  if (updating_) return;
  OnChanged();
  const int row = GetCurSel(RowListId(section));
  if (row < 0 || row >= timbrix::RowCount(section)) return;
  timbrix::ShowIndex(copy_, section)[row] = IsDlgButtonChecked(ShowIndexId(section)) == BST_CHECKED ? 1 : 0;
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
  Refill();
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
  Refill();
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
    DefaultsStored();
  }
  TimbrixOptionPage::OnOK();
}
