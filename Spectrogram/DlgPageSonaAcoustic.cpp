/*
 * Shows and edits the analysis half of a SonaSettings record on an option sheet. The window length
 * in ms is the master value: Refresh derives the band choice, the points and the resolution from
 * it, and the radio buttons and spins work by setting it. A handler changes a value and calls
 * ShowChanged, which derives the rest and refills the controls. The record is left alone until
 * OnOK, which copies what differs and raises analysisChanged. The page flags are read in the
 * constructor, so they must be set in the record before the page is made.
 */
#include "DlgPageSonaAcoustic.h"

#include <cstdio>
#include <iterator>

#include "Cp1252.h"
#include "DataExchange.h"
#include "KalimoDialog.h"
#include "SonaPageText.h"

namespace {

using Page = CDlgPageSonaAcoustic;

// The controls shown only with a page-flag bit.
struct FlaggedControl {
  int id;
  int bit;
};
// A control added to the template for the overlap or the LPC order needs a row here too, or it
// stays visible on sheets without that bit.
const FlaggedControl kFlagged[] = {
    {Page::IDC_OVERLAP_GROUP, sona::kShowOverlapAndShades}, {Page::IDC_AUTO_OVERLAP, sona::kShowOverlapAndShades},
    {Page::IDC_CUSTOM_OVERLAP, sona::kShowOverlapAndShades}, {Page::IDC_OVERLAP_LABEL, sona::kShowOverlapAndShades},
    {Page::IDC_OVERLAP, sona::kShowOverlapAndShades},       {Page::IDC_LPC_GROUP, sona::kShowLpcOrder},
    {Page::IDC_LPC_LABEL, sona::kShowLpcOrder},              {Page::IDC_LPC_ORDER, sona::kShowLpcOrder},
};

// The order of the controls matters: the radio buttons after a WS_GROUP one belong to its group,
// and their places in it, 0 to 2 for the band, are the numbers DDX_Radio exchanges.
DialogTemplate AcousticPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Analyse";
  // French in the template; the page writes the string table's texts in at initialisation.
  t.controls = {
      {Page::IDC_FRAME_GROUP, K::GroupBox, 7, 7, 266, 82, "Taille de la fenêtre", 0},
      {Page::IDC_WIDE, K::RadioButton, 14, 22, 82, 10, "Bandes larges", WS_GROUP},
      {Page::IDC_NARROW, K::RadioButton, 14, 38, 82, 10, "Bandes étroites", 0},
      {Page::IDC_CUSTOM_BAND, K::RadioButton, 14, 54, 82, 10, "Personnalisé", 0},
      {Page::IDC_WINDOW_LABEL, K::Static, 100, 24, 104, 8, "Taille de la fenêtre (ms)", SS_RIGHT},
      {Page::IDC_WINDOW, K::Edit, 208, 21, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_POINTS_LABEL, K::Static, 100, 44, 104, 8, "Points", SS_RIGHT},
      {Page::IDC_POINTS, K::Edit, 208, 41, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_POINTS_SPIN, K::UpDown, 258, 41, 11, 14, "", UDS_POSITIONONLY},
      {Page::IDC_RESOLUTION_LABEL, K::Static, 100, 64, 104, 8, "Résolution spectrale (Hz)", SS_RIGHT},
      {Page::IDC_RESOLUTION, K::Edit, 208, 61, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_RESOLUTION_SPIN, K::UpDown, 258, 61, 11, 14, "", UDS_POSITIONONLY},
      {Page::IDC_OVERLAP_GROUP, K::GroupBox, 7, 95, 266, 52, "Recouvrement des fenêtres", 0},
      {Page::IDC_AUTO_OVERLAP, K::RadioButton, 14, 110, 82, 10, "Réglage auto", WS_GROUP},
      {Page::IDC_CUSTOM_OVERLAP, K::RadioButton, 14, 126, 82, 10, "Personnalisé", 0},
      {Page::IDC_OVERLAP_LABEL, K::Static, 100, 128, 104, 8, "% de recouvrement", SS_RIGHT},
      {Page::IDC_OVERLAP, K::Edit, 208, 125, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_EMPHASIS, K::CheckBox, 14, 156, 120, 10, "Préaccentuation", 0},
      {Page::IDC_LPC_GROUP, K::GroupBox, 7, 173, 266, 34, "Analyse des formants", 0},
      {Page::IDC_LPC_LABEL, K::Static, 100, 190, 104, 8, "Ordre LPC", SS_RIGHT},
      {Page::IDC_LPC_ORDER, K::Edit, 208, 187, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
  };
  CKalimoOptionPage::DefaultsBox box;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  CKalimoOptionPage::AddDefaultsBox(t, box);
  // The conversion comes after AddDefaultsBox so that the box's texts pass through it too. An é
  // takes two bytes in UTF-8 and one in code page 1252, so left unconverted it would show as two
  // characters.
  t.caption = torvi::Utf8ToCp1252(t.caption);
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

std::string Format(const char* format, double value) {
  // Room for the widest float: with two decimals the largest one takes 42 characters, 43 with a
  // sign.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

CDlgPageSonaAcoustic::CDlgPageSonaAcoustic(SonaSettings* settings)
    : CKalimoOptionPage(IDD, AcousticPageTemplate, kCaption), settings_(settings) {
  // Without a record the flags stay 0, so the overlap and LPC controls are hidden and the page
  // edits the members' default values.
  if (settings_ != nullptr) {
    // Taken first, as Shows reads it in the lines below.
    pageFlags_ = settings_->pageFlags;
    windowMs = settings_->windowMs;
    emphasis = settings_->emphasis;
    // A value whose bit is off keeps the member's default. OnOK leaves the same field out, so that
    // default does not reach the record.
    if (Shows(sona::kShowOverlapAndShades)) overlapPercent = settings_->overlapPercent;
    if (Shows(sona::kShowLpcOrder)) lpcOrder = settings_->lpcOrder;
  }
  Refresh(kAllTexts);
}

float CDlgPageSonaAcoustic::Rate() const { return settings_ != nullptr ? settings_->samplingRate : 22050.0f; }

void CDlgPageSonaAcoustic::Refresh(int flags) {
  // The flags spare the text being typed: rewriting it from the value would turn a typed 5 into
  // 5.00 before the next digit comes.
  if (flags & kWindowText) windowText = Format("%.2f", windowMs);
  bandChoice = sona::BandChoice(windowMs);
  // The points come before the resolution, which is computed from them.
  points = sona::Samples(windowMs, Rate());
  resolution = sona::Resolution(Rate(), points);
  if (Shows(sona::kShowOverlapAndShades)) {
    if (flags & kOverlapText) overlapText = Format("%.0f", overlapPercent);
    overlapChoice = sona::OverlapChoice(overlapPercent);
  }
}

void CDlgPageSonaAcoustic::ShowTexts() {
  static const sona::ControlText texts[] = {
      {IDC_FRAME_GROUP, 16100},   {IDC_WIDE, 16102},           {IDC_NARROW, 16101},
      {IDC_CUSTOM_BAND, 4030},    {IDC_WINDOW_LABEL, 16103},   {IDC_POINTS_LABEL, 2343},
      {IDC_RESOLUTION_LABEL, 16105}, {IDC_OVERLAP_GROUP, 2831}, {IDC_AUTO_OVERLAP, 3440},
      {IDC_CUSTOM_OVERLAP, 4030}, {IDC_OVERLAP_LABEL, 2832},   {IDC_EMPHASIS, 16106},
      {IDC_LPC_GROUP, 16107},     {IDC_LPC_LABEL, 16108},
  };
  sona::WriteControlTexts(*this, texts, std::size(texts));
}

BOOL CDlgPageSonaAcoustic::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  ShowTexts();
  // Both spins hold the base-two logarithm of the points, so one step doubles or halves the frame:
  // position 10 is 1024 points.
  SetUpDownRange(IDC_POINTS_SPIN, sona::kLowestPointsLog2, sona::kHighestPointsLog2);
  // The limits are swapped: the up arrow moves towards the smaller logarithm, as fewer points mean
  // a higher figure in Hz.
  SetUpDownRange(IDC_RESOLUTION_SPIN, sona::kHighestPointsLog2, sona::kLowestPointsLog2);
  SetUpDownPos(IDC_POINTS_SPIN, sona::PointsLog2(points));
  SetUpDownPos(IDC_RESOLUTION_SPIN, sona::PointsLog2(points));
  for (const FlaggedControl& c : kFlagged)
    if (!Shows(c.bit)) ShowDlgItem(c.id, FALSE);
  return TRUE;
}

void CDlgPageSonaAcoustic::DoDataExchange(CDataExchange* pDX) {
  // The choice counts from IDC_WIDE: 0 wide, 1 narrow, 2 custom. Reading it back does not change
  // the settings, as OnOK takes windowMs.
  DDX_Radio(pDX, IDC_WIDE, bandChoice);
  // A window typed as no positive number has left the previous one; its text is refused here.
  sona::ExchangeNumberText(pDX, IDC_WINDOW, windowText, 0.01f, static_cast<float>(sona::kMostPoints) * 1000.0f / Rate());
  DDX_Text(pDX, IDC_POINTS, points);
  // A window above the 0.01 ms limit can still be too short for a frame: at 22050 Hz, 0.01 ms is
  // less than one sample. This check refuses it.
  DDV_MinMaxUInt(pDX, points, 1u << sona::kLowestPointsLog2, sona::kMostPoints);
  DDX_Text(pDX, IDC_RESOLUTION, resolution);
  // The spins are written but not read here; their moves arrive through OnSpinMoved.
  if (!pDX->m_bSaveAndValidate) {
    SetUpDownPos(IDC_POINTS_SPIN, sona::PointsLog2(points));
    SetUpDownPos(IDC_RESOLUTION_SPIN, sona::PointsLog2(points));
  }
  if (Shows(sona::kShowOverlapAndShades)) {
    DDX_Radio(pDX, IDC_AUTO_OVERLAP, overlapChoice);
    // The limits come from the row that also serves the registry, so the page and the stored
    // default share one range.
    const LibProfileField<SonaSettings>& row = sona::kOverlapFields[0];
    sona::ExchangeNumberText(pDX, IDC_OVERLAP, overlapText, static_cast<float>(row.min), static_cast<float>(row.max));
  }
  DDX_Check(pDX, IDC_EMPHASIS, emphasis);
  if (Shows(sona::kShowLpcOrder)) {
    sona::ExchangeInt(pDX, IDC_LPC_ORDER, lpcOrder);
    const LibProfileField<SonaSettings>& row = sona::kLpcFields[0];
    DDV_MinMaxInt(pDX, lpcOrder, row.min, row.max);
  }
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
}

BOOL CDlgPageSonaAcoustic::OnCommand(UINT id, UINT code) {
  // The table is local to the method because the handlers are private. A pair it does not list,
  // such as a click on IDC_CUSTOM_BAND, goes on to the base class.
  static const Command<Page> commands[] = {
      {IDC_WIDE, BN_CLICKED, &Page::OnWide},
      {IDC_NARROW, BN_CLICKED, &Page::OnNarrow},
      {IDC_WINDOW, EN_CHANGE, &Page::OnWindowEdited},
      {IDC_POINTS_SPIN, UDN_DELTAPOS, &Page::OnPointsSpin},
      {IDC_RESOLUTION_SPIN, UDN_DELTAPOS, &Page::OnResolutionSpin},
      {IDC_AUTO_OVERLAP, BN_CLICKED, &Page::OnAutoOverlap},
      {IDC_OVERLAP, EN_CHANGE, &Page::OnOverlapEdited},
      {IDC_LPC_ORDER, EN_CHANGE, &Page::OnLpcEdited},
      {IDC_EMPHASIS, BN_CLICKED, &Page::OnEmphasis},
  };
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

// The order matters: the derived values first, then the refill that writes them to the controls. A
// caller leaves out the flag of the edit text the user is typing in.
void CDlgPageSonaAcoustic::ShowChanged(int flags) {
  Refresh(flags);
  // The emphasis box is taken when the page is applied; the refill keeps it as the user left it.
  if (HasControl(IDC_EMPHASIS)) emphasis = IsDlgButtonChecked(IDC_EMPHASIS) == BST_CHECKED ? 1 : 0;
  Refill();
  SetModified(TRUE);
}

void CDlgPageSonaAcoustic::OnWide() {
  windowMs = sona::kWideBandMs;
  ShowChanged(kAllTexts);
}

void CDlgPageSonaAcoustic::OnNarrow() {
  windowMs = sona::kNarrowBandMs;
  ShowChanged(kAllTexts);
}

void CDlgPageSonaAcoustic::OnWindowEdited() {
  windowText = GetDlgItemText(IDC_WINDOW);
  float typed = 0;
  // Half-typed text is normal here: an empty or zero entry keeps the last good window and stays in
  // windowText as typed.
  if (sona::ParseNumber(windowText, typed) && typed > 0) {
    windowMs = typed;
    if (sona::Samples(windowMs, Rate()) > sona::kMostPoints) {
      // At 22050 Hz the longest window is 65536 x 1000 / 22050, about 2972.15 ms. The flags
      // include the window this time, so the limit replaces the typed text.
      windowMs = static_cast<float>(sona::kMostPoints) * 1000.0f / Rate();
      ShowChanged(kAllTexts);
      return;
    }
  }
  ShowChanged(kOverlapText);
}

void CDlgPageSonaAcoustic::OnPointsSpin() { OnSpinMoved(IDC_POINTS_SPIN); }
void CDlgPageSonaAcoustic::OnResolutionSpin() { OnSpinMoved(IDC_RESOLUTION_SPIN); }

void CDlgPageSonaAcoustic::OnSpinMoved(int id) {
  // Position 10 at 22050 Hz gives 1024 points, and 1024 x 1000 / 22050 = 46.44 ms. The ranges set
  // in OnInitDialog bound the shift.
  const unsigned moved = 1u << GetUpDownPos(id);
  windowMs = static_cast<float>(moved) * 1000.0f / Rate();
  ShowChanged(kAllTexts);
}

void CDlgPageSonaAcoustic::OnAutoOverlap() {
  overlapPercent = sona::kAutomaticOverlap;
  ShowChanged(kAllTexts);
}

void CDlgPageSonaAcoustic::OnOverlapEdited() {
  overlapText = GetDlgItemText(IDC_OVERLAP);
  float typed = 0;
  // No range is checked while typing; a number outside the limits is refused when the page is
  // saved.
  if (sona::ParseNumber(overlapText, typed)) overlapPercent = typed;
  ShowChanged(kWindowText);
}

void CDlgPageSonaAcoustic::OnLpcEdited() {
  int typed = 0;
  // Text that is no integer leaves the previous order in place.
  if (sona::ParseInt(GetDlgItemText(IDC_LPC_ORDER), typed)) lpcOrder = typed;
  ShowChanged(kAllTexts);
}

// The box's state is not copied here: ShowChanged or the exchange on saving reads it.
void CDlgPageSonaAcoustic::OnEmphasis() { SetModified(TRUE); }

void CDlgPageSonaAcoustic::OnDefaults() {
  // Starts from the built-in values, which are used as they are when there is no registry. The
  // record is not touched; the user still has to confirm with OK.
  SonaSettings stored;
  if (registry_ != nullptr) {
    ReadProfileFields(*registry_, stored, sona::kWindowFields);
    if (Shows(sona::kShowOverlapAndShades)) ReadProfileFields(*registry_, stored, sona::kOverlapFields);
    if (Shows(sona::kShowLpcOrder)) ReadProfileFields(*registry_, stored, sona::kLpcFields);
  }
  windowMs = stored.windowMs;
  // Written to the box and not to the member, because ShowChanged reads the box back over the
  // member.
  if (HasControl(IDC_EMPHASIS)) CheckDlgButton(IDC_EMPHASIS, stored.emphasis ? BST_CHECKED : BST_UNCHECKED);
  if (Shows(sona::kShowOverlapAndShades)) overlapPercent = stored.overlapPercent;
  if (Shows(sona::kShowLpcOrder)) lpcOrder = stored.lpcOrder;
  ShowChanged(kAllTexts);
}

void CDlgPageSonaAcoustic::OnReset() {
  const SonaSettings builtIn;
  windowMs = builtIn.windowMs;
  if (HasControl(IDC_EMPHASIS)) CheckDlgButton(IDC_EMPHASIS, builtIn.emphasis ? BST_CHECKED : BST_UNCHECKED);
  if (Shows(sona::kShowOverlapAndShades)) overlapPercent = builtIn.overlapPercent;
  if (Shows(sona::kShowLpcOrder)) lpcOrder = builtIn.lpcOrder;
  ShowChanged(kAllTexts);
}

void CDlgPageSonaAcoustic::OnOK() {
  if (settings_ != nullptr) {
    SonaSettings& s = *settings_;
    // Cleared first, so that after OK the flag tells whether this page changed something.
    // Untouched values compare equal, being copies of the record's own.
    s.analysisChanged = 0;
    auto take = [&s](auto& field, auto value) {
      if (field == value) return;
      field = value;
      s.analysisChanged = 1;
    };
    take(s.windowMs, windowMs);
    take(s.emphasis, emphasis);
    if (Shows(sona::kShowOverlapAndShades)) take(s.overlapPercent, overlapPercent);
    if (Shows(sona::kShowLpcOrder)) take(s.lpcOrder, lpcOrder);
    // Comes after the copies, since the record is what gets written. A group whose bit is off
    // keeps its stored defaults.
    if (keepAsDefault && registry_ != nullptr) {
      WriteProfileFields(*registry_, s, sona::kWindowFields);
      if (Shows(sona::kShowOverlapAndShades)) WriteProfileFields(*registry_, s, sona::kOverlapFields);
      if (Shows(sona::kShowLpcOrder)) WriteProfileFields(*registry_, s, sona::kLpcFields);
      DefaultsStored();
    }
  }
  CKalimoOptionPage::OnOK();
}
