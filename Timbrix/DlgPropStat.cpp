/*
 * Drives a page of switches, numbers and row lists from constant tables, so that loading,
 * exchanging and saving are loops over the same entries. Switches and numbers live in exchanged
 * members, which Show fills and Chosen merges over the private copy. The flags of the single table
 * rows have no members: OnRowSelected shows the picked row's flag in a box and OnShowIndex stores
 * the box's state straight into the copy. OnOK then writes both kinds to the settings record and,
 * if the defaults box is ticked, to the profile.
 */
#include "DlgPropStat.h"

#include "DataExchange.h"
#include "LibRegistry.h"

namespace {

using StatPage = CDlgPropStat;

// Every loop over the sections runs through this array; a section missing here would get no list
// texts, no command handling and no saving of its row flags.
constexpr timbrix::StatSection kSections[] = {timbrix::StatSection::F0, timbrix::StatSection::Intensity,
                                              timbrix::StatSection::Airflow, timbrix::StatSection::Noise};

// By section: the table's switch, the list of its rows and the row's "Show index" box.
struct SectionControls {
  int show, rows, showIndex;
};
// RowListId and ShowIndexId index this array with the section's numeric value, so its entries must
// stand in the numeric order of StatSection.
constexpr SectionControls kSectionControls[] = {
    {StatPage::IDC_STAT_F0, StatPage::IDC_ROWS_F0, StatPage::IDC_INDEX_F0},
    {StatPage::IDC_STAT_INT, StatPage::IDC_ROWS_INT, StatPage::IDC_INDEX_INT},
    {StatPage::IDC_STAT_OAF, StatPage::IDC_ROWS_OAF, StatPage::IDC_INDEX_OAF},
    {StatPage::IDC_STAT_NOISE, StatPage::IDC_ROWS_NOISE, StatPage::IDC_INDEX_NOISE},
};

// The seven show switches: the page's value, its box and the settings' field.
struct ShowSwitch {
  // The member pointers tie a box to one field of the page and one of the record. A new switch
  // needs an entry in kSwitches to be loaded, exchanged and merged, and one in OnCommand's table
  // so that a click marks the page changed.
  int CDlgPropStat::*value;
  int box;
  int TimbrixPageSettings::*setting;
};
constexpr ShowSwitch kSwitches[] = {
    {&StatPage::showDistribF0, StatPage::IDC_SHOW_DISTRIB, &TimbrixPageSettings::showDistribF0},
    {&StatPage::showPlotsF0, StatPage::IDC_SHOW_PLOTS, &TimbrixPageSettings::showPlotsF0},
    {&StatPage::showStatF0, StatPage::IDC_STAT_F0, &TimbrixPageSettings::showStatF0},
    {&StatPage::showStatInt, StatPage::IDC_STAT_INT, &TimbrixPageSettings::showStatInt},
    {&StatPage::showStatOAF, StatPage::IDC_STAT_OAF, &TimbrixPageSettings::showStatOAF},
    {&StatPage::showStatNoise, StatPage::IDC_STAT_NOISE, &TimbrixPageSettings::showStatNoise},
    {&StatPage::showSpectrum, StatPage::IDC_SHOW_SPECTRUM, &TimbrixPageSettings::showSpectrum},
};

// The three numbers: the page's value and the settings' field.
struct Number {
  // No control id here, unlike ShowSwitch: each number has its own range, so DoDataExchange names
  // the three edit fields one by one.
  int CDlgPropStat::*value;
  int TimbrixPageSettings::*setting;
};
constexpr Number kNumbers[] = {
    {&StatPage::percentDistribF0, &TimbrixPageSettings::percentDistribF0},
    {&StatPage::percentPlotsF0, &TimbrixPageSettings::percentPlotsF0},
    {&StatPage::meanFFTwinsize, &TimbrixPageSettings::meanFFTwinsize},
};

// The controls whose texts come from the string table.
struct Text {
  int control;
  UINT string;
};
// Strings may serve several controls: 3370 labels all four row boxes and 3455 both percentage
// units.
constexpr Text kTexts[] = {
    {StatPage::IDC_DISTRIB_GROUP, 3161},  {StatPage::IDC_SHOW_DISTRIB, 3360},  {StatPage::IDC_DISTRIB_UNIT, 3455},
    {StatPage::IDC_PLOTS_GROUP, 3162},    {StatPage::IDC_SHOW_PLOTS, 3361},    {StatPage::IDC_PLOTS_UNIT, 3455},
    {StatPage::IDC_STAT_GROUP, 3004},     {StatPage::IDC_STAT_F0, 3340},       {StatPage::IDC_STAT_INT, 3341},
    {StatPage::IDC_STAT_OAF, 3342},       {StatPage::IDC_STAT_NOISE, 3350},    {StatPage::IDC_INDEX_F0, 3370},
    {StatPage::IDC_INDEX_INT, 3370},      {StatPage::IDC_INDEX_OAF, 3370},     {StatPage::IDC_INDEX_NOISE, 3370},
    {StatPage::IDC_SPECTRUM_GROUP, 2341}, {StatPage::IDC_SHOW_SPECTRUM, 3320}, {StatPage::IDC_FFT_LABEL, 2342},
    {StatPage::IDC_FFT_UNIT, 2343},
};

DialogTemplate StatPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 281;
  // The caption and the texts left empty come from the string table when the page is shown.
  t.controls = {
      {StatPage::IDC_DISTRIB_GROUP, K::GroupBox, 7, 4, 131, 50, "", 0},
      {StatPage::IDC_SHOW_DISTRIB, K::CheckBox, 14, 17, 118, 10, "", 0},
      {StatPage::IDC_PERCENT_DISTRIB, K::Edit, 14, 32, 24, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {StatPage::IDC_DISTRIB_UNIT, K::Static, 41, 35, 95, 8, "", 0},
      {StatPage::IDC_PLOTS_GROUP, K::GroupBox, 142, 4, 131, 50, "", 0},
      {StatPage::IDC_SHOW_PLOTS, K::CheckBox, 149, 17, 118, 10, "", 0},
      {StatPage::IDC_PERCENT_PLOTS, K::Edit, 149, 32, 24, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {StatPage::IDC_PLOTS_UNIT, K::Static, 176, 35, 95, 8, "", 0},
      {StatPage::IDC_STAT_GROUP, K::GroupBox, 7, 58, 266, 148, "", 0},
      {StatPage::IDC_STAT_F0, K::CheckBox, 14, 70, 180, 10, "", 0},
      {StatPage::IDC_ROWS_F0, K::ComboBox, 24, 82, 160, 14, "", 0},
      {StatPage::IDC_INDEX_F0, K::CheckBox, 192, 84, 76, 10, "", 0},
      {StatPage::IDC_STAT_INT, K::CheckBox, 14, 103, 180, 10, "", 0},
      {StatPage::IDC_ROWS_INT, K::ComboBox, 24, 115, 160, 14, "", 0},
      {StatPage::IDC_INDEX_INT, K::CheckBox, 192, 117, 76, 10, "", 0},
      {StatPage::IDC_STAT_OAF, K::CheckBox, 14, 136, 180, 10, "", 0},
      {StatPage::IDC_ROWS_OAF, K::ComboBox, 24, 148, 160, 14, "", 0},
      {StatPage::IDC_INDEX_OAF, K::CheckBox, 192, 150, 76, 10, "", 0},
      {StatPage::IDC_STAT_NOISE, K::CheckBox, 14, 169, 180, 10, "", 0},
      {StatPage::IDC_ROWS_NOISE, K::ComboBox, 24, 181, 160, 14, "", 0},
      {StatPage::IDC_INDEX_NOISE, K::CheckBox, 192, 183, 76, 10, "", 0},
      {StatPage::IDC_SPECTRUM_GROUP, K::GroupBox, 7, 210, 266, 46, "", 0},
      {StatPage::IDC_SHOW_SPECTRUM, K::CheckBox, 14, 222, 180, 10, "", 0},
      {StatPage::IDC_FFT_LABEL, K::Static, 14, 240, 100, 8, "", SS_RIGHT},
      {StatPage::IDC_FFT_SIZE, K::Edit, 120, 237, 40, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {StatPage::IDC_FFT_UNIT, K::Static, 165, 240, 60, 8, "", 0},
  };
  CKalimoOptionPage::AddDefaultsBox(t);
  return t;
}

}  // namespace

int CDlgPropStat::RowListId(Section section) { return kSectionControls[static_cast<int>(section)].rows; }

int CDlgPropStat::ShowIndexId(Section section) { return kSectionControls[static_cast<int>(section)].showIndex; }

CDlgPropStat::CDlgPropStat() : CDlgPropStat(nullptr) {}

CDlgPropStat::CDlgPropStat(TimbrixSettings* settings)
    : CKalimoOptionPage(IDD, StatPageTemplate, kCaption), settings_(settings) {
  if (settings_ != nullptr) copy_ = *settings_;
  // Cleared whatever the record says, so that OnOK reports only changes made on this page.
  copy_.resultsPageChanged = 0;
  Show(copy_);
}

void CDlgPropStat::Show(const TimbrixPageSettings& values) {
  // The member access binds before the pointer operators, so this reads as this->*(w.value) =
  // values.*(w.setting). For the IDC_STAT_F0 entry it copies values.showStatF0 into the page's
  // showStatF0.
  for (const ShowSwitch& w : kSwitches) this->*w.value = values.*w.setting;
  for (const Number& n : kNumbers) this->*n.value = values.*n.setting;
}

TimbrixPageSettings CDlgPropStat::Chosen() const {
  // The copy also brings along the row flags, which no loop below touches because their current
  // state is already in copy_.
  TimbrixPageSettings values = copy_;
  for (const ShowSwitch& w : kSwitches) values.*w.setting = this->*w.value;
  for (const Number& n : kNumbers) values.*n.setting = this->*n.value;
  return values;
}

BOOL CDlgPropStat::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  for (const Text& t : kTexts) SetDlgItemText(t.control, timbrix::String(t.string).c_str());
  return TRUE;
}

void CDlgPropStat::DoDataExchange(CDataExchange* pDX) {
  for (const ShowSwitch& w : kSwitches) DDX_Check(pDX, w.box, this->*w.value);
  timbrix::ExchangeRangedInt(pDX, IDC_PERCENT_DISTRIB, percentDistribF0, timbrix::kPercentDistribField);
  timbrix::ExchangeRangedInt(pDX, IDC_PERCENT_PLOTS, percentPlotsF0, timbrix::kPercentPlotsField);
  timbrix::ExchangeRangedInt(pDX, IDC_FFT_SIZE, meanFFTwinsize, timbrix::kFftSizeField);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  // Saving ends here: the lists are only filled, never read back, since the row flags reach copy_
  // at each click.
  if (pDX->m_bSaveAndValidate) return;
  for (Section s : kSections) {
    const int list = RowListId(s);
    ResetContent(list);
    // A pointer to rows of 80 characters, so titles[i] is the start of row i's text. The titles
    // come from copy_, which is why OnDefaults sets them there before it refills.
    char(*titles)[80] = timbrix::RowTitles(copy_, s);
    for (int i = 0; i < timbrix::RowCount(s); ++i) AddString(list, titles[i]);
    // No row is current after a fill. Until the user picks one, GetCurSel gives -1 and neither row
    // handler touches a box or a flag.
    SetCurSel(list, -1);
  }
}

BOOL CDlgPropStat::OnCommand(UINT id, UINT code) {
  // The section controls are matched first because their handlers need to know the section, which
  // the handlers in the table below do not receive.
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
  // The defaults box is listed too, so ticking it alone marks the page modified and raises
  // resultsPageChanged.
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
  };
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropStat::OnRowSelected(Section section) {
  // updating_ is set while the box is being filled below. Both row handlers return at once in that
  // time, so a notification caused by the fill cannot pass for a user's edit.
  if (updating_) return;
  const int row = GetCurSel(RowListId(section));
  // The row indexes the section's flag array directly, so the -1 of an empty selection and any row
  // past the end must stop here.
  if (row < 0 || row >= timbrix::RowCount(section)) return;
  updating_ = 1;
  // Only a flag of exactly 1 ticks the box; other values show it cleared.
  CheckDlgButton(ShowIndexId(section), timbrix::ShowIndex(copy_, section)[row] == 1 ? BST_CHECKED : BST_UNCHECKED);
  updating_ = 0;
}

void CDlgPropStat::OnShowIndex(Section section) {
  if (updating_) return;
  // Comes before the row test, so a click marks the page changed even when no row is selected and
  // no flag is stored.
  OnChanged();
  const int row = GetCurSel(RowListId(section));
  if (row < 0 || row >= timbrix::RowCount(section)) return;
  // With row 2 of the intensity list selected, clearing the box sets that section's flag 2 in
  // copy_ to 0. The settings record does not see it before OnOK.
  timbrix::ShowIndex(copy_, section)[row] = IsDlgButtonChecked(ShowIndexId(section)) == BST_CHECKED ? 1 : 0;
}

void CDlgPropStat::OnChanged() {
  copy_.resultsPageChanged = 1;
  SetModified(TRUE);
}

void CDlgPropStat::OnReset() {
  TimbrixPageSettings builtIn;
  Show(builtIn);
  // Show covers only the exchanged members, so the row flags have to be copied separately or they
  // would survive the reset.
  for (Section s : kSections) {
    int* flags = timbrix::ShowIndex(copy_, s);
    const int* builtInFlags = timbrix::ShowIndex(builtIn, s);
    for (int i = 0; i < timbrix::RowCount(s); ++i) flags[i] = builtInFlags[i];
  }
  OnChanged();
  // Comes last, when members and flags both hold their new values; the refilled lists have no
  // current row.
  Refill();
}

void CDlgPropStat::OnDefaults() {
  // A scratch record for the switches and numbers, which reach the page through Show. The titles
  // and flags below go into copy_ itself, where the lists and OnOK take them from.
  TimbrixPageSettings stored = copy_;
  ReadProfileFields(*registry_, stored, timbrix::kStatPageFields);
  Show(stored);
  for (Section s : kSections) {
    timbrix::SetRowTitles(copy_, s);
    timbrix::ReadShowIndexFlags(*registry_, copy_, s);
  }
  OnChanged();
  Refill();
}

void CDlgPropStat::OnOK() {
  const TimbrixPageSettings chosen = Chosen();
  if (settings_ != nullptr) {
    TimbrixSettings& e = *settings_;
    CopyProfileFields<TimbrixPageSettings>(e, timbrix::kStatPageFields, chosen);
    e.resultsPageChanged = copy_.resultsPageChanged;
    // The row flags are copied one by one for RowCount entries, since ShowIndex gives bare
    // pointers that carry no length.
    for (Section s : kSections) {
      const int* from = timbrix::ShowIndex(copy_, s);
      int* to = timbrix::ShowIndex(e, s);
      for (int i = 0; i < timbrix::RowCount(s); ++i) to[i] = from[i];
    }
  }
  // Runs without a settings record as well. The fields come from the merged record and the flags
  // from copy_, which are the same flags that Chosen took over.
  if (keepAsDefault) {
    WriteProfileFields(*registry_, chosen, timbrix::kStatPageFields);
    for (Section s : kSections) timbrix::WriteShowIndexFlags(*registry_, copy_, s);
    DefaultsStored();
  }
  CKalimoOptionPage::OnOK();
}
