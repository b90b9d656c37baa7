/*
 * Edits the display half of a SonaSettings record: the highest frequency shown and the shades. The
 * page works in Hz while the record holds a zoom ratio, so the constructor and OnDefaults turn a
 * ratio into Hz and OnOK turns it back, at the record's sampling rate. The handlers set the
 * frequency or a shade value and end in ShowChanged, which derives the zoom button and refills the
 * controls. Nothing reaches the record before OnOK, which raises displayChanged when a value
 * differs.
 */
#include "DlgPageSonaDisplay.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Cp1252.h"
#include "DataExchange.h"
#include "KalimoDialog.h"
#include "SonaPageText.h"

namespace {

using SonaDisplayPage = CDlgPageSonaDisplay;

// The controls shown only with the overlap-and-shades bit.
const int kShadeControls[] = {
    SonaDisplayPage::IDC_ZOOM_CUSTOM, SonaDisplayPage::IDC_SHADES_GROUP,      SonaDisplayPage::IDC_GREY,
    SonaDisplayPage::IDC_COLOURS,     SonaDisplayPage::IDC_SHADE_COUNT_LABEL, SonaDisplayPage::IDC_SHADE_COUNT};

// The lowest highest frequency the page accepts, in Hz.
constexpr int kLowestShownHz = 100;

// The zoom buttons stand in the order of ZoomFrequency's choices 0 to 2, with the custom one as
// number 3. Grey and colours are 0 and 1 in the same way, so reordering them changes the meaning
// of the exchanged numbers.
DialogTemplate DisplayPageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Affichage";
  // French in the template; the page writes the string table's texts in at initialisation.
  t.controls = {
      {SonaDisplayPage::IDC_ZOOM_GROUP, K::GroupBox, 7, 7, 266, 90, "Zoom", 0},
      {SonaDisplayPage::IDC_ZOOM_HALF, K::RadioButton, 14, 22, 110, 10, "Zoom => Fe/2", WS_GROUP},
      {SonaDisplayPage::IDC_ZOOM_QUARTER, K::RadioButton, 14, 38, 110, 10, "Zoom => Fe/4", 0},
      {SonaDisplayPage::IDC_ZOOM_EIGHTH, K::RadioButton, 14, 54, 110, 10, "Zoom => Fe/8", 0},
      {SonaDisplayPage::IDC_ZOOM_CUSTOM, K::RadioButton, 14, 70, 110, 10, "Personnalisé", 0},
      {SonaDisplayPage::IDC_HIGHEST_LABEL, K::Static, 130, 24, 74, 8, "Fréquence max", SS_RIGHT},
      {SonaDisplayPage::IDC_HIGHEST, K::Edit, 208, 21, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {SonaDisplayPage::IDC_SHADES_GROUP, K::GroupBox, 7, 105, 266, 56, "Nuances", 0},
      {SonaDisplayPage::IDC_GREY, K::RadioButton, 14, 120, 110, 10, "Gris", WS_GROUP},
      {SonaDisplayPage::IDC_COLOURS, K::RadioButton, 14, 136, 110, 10, "Couleurs", 0},
      {SonaDisplayPage::IDC_SHADE_COUNT_LABEL, K::Static, 130, 122, 74, 8, "Nombre de nuances", SS_RIGHT},
      {SonaDisplayPage::IDC_SHADE_COUNT, K::Edit, 208, 119, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
  };
  CKalimoOptionPage::DefaultsBox box;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  CKalimoOptionPage::AddDefaultsBox(t, box);
  // Done after AddDefaultsBox, so the texts it adds are converted with the rest.
  t.caption = torvi::Utf8ToCp1252(t.caption);
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// Above half the rate the graphs' scale would run past the spectrum: the highest frequency
// stays at half the rate at most.
int Capped(float rate, int highestHz) { return std::min(highestHz, sona::ZoomFrequency(rate, 0)); }

}  // namespace

CDlgPageSonaDisplay::CDlgPageSonaDisplay(SonaSettings* settings)
    : CKalimoOptionPage(IDD, DisplayPageTemplate, kCaption), settings_(settings) {
  if (settings_ != nullptr) {
    pageFlags_ = settings_->pageFlags;
    // A ratio below 1 would ask for more than half the rate; Capped then gives 11025 Hz at a rate
    // of 22050.
    highestHz = Capped(Rate(), sona::HighestFrequency(Rate(), settings_->zoomRatio));
    if (Shows(sona::kShowOverlapAndShades)) {
      colorType = settings_->colorType;
      colorCount = settings_->colorCount;
    }
  } else {
    // Without a record the whole band is shown, and the shade controls are hidden because the
    // flags stay 0.
    highestHz = sona::ZoomFrequency(Rate(), 0);
  }
  // Comes last, because it is derived from highestHz.
  zoomChoice = sona::ZoomChoice(Rate(), highestHz);
}

float CDlgPageSonaDisplay::Rate() const { return settings_ != nullptr ? settings_->samplingRate : 22050.0f; }

BOOL CDlgPageSonaDisplay::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  static const sona::ControlText texts[] = {
      {IDC_ZOOM_GROUP, 16200}, {IDC_ZOOM_CUSTOM, 4030}, {IDC_HIGHEST_LABEL, 16201}, {IDC_SHADES_GROUP, 16202},
      {IDC_GREY, 16204},       {IDC_COLOURS, 16205},    {IDC_SHADE_COUNT_LABEL, 16203},
  };
  sona::WriteControlTexts(*this, texts, std::size(texts));
  // The fixed zooms get their frequency at the current rate, so at 22050 Hz the first one reads
  // 11025 Hz. That is why the string table's list above leaves them out.
  const int zoomRadios[] = {IDC_ZOOM_HALF, IDC_ZOOM_QUARTER, IDC_ZOOM_EIGHTH};
  for (int choice = 0; choice < 3; ++choice) {
    char text[64];
    std::snprintf(text, sizeof text, "Zoom => %d Hz", sona::ZoomFrequency(Rate(), choice));
    SetDlgItemText(zoomRadios[choice], text);
  }
  // The fixed zooms and the highest frequency stay visible without the bit.
  if (!Shows(sona::kShowOverlapAndShades))
    for (int id : kShadeControls) ShowDlgItem(id, FALSE);
  return TRUE;
}

void CDlgPageSonaDisplay::DoDataExchange(CDataExchange* pDX) {
  // The button read back has no effect on OK, where the ratio is computed from highestHz.
  DDX_Radio(pDX, IDC_ZOOM_HALF, zoomChoice);
  sona::ExchangeInt(pDX, IDC_HIGHEST, highestHz);
  DDV_MinMaxInt(pDX, highestHz, kLowestShownHz, sona::ZoomFrequency(Rate(), 0));
  if (Shows(sona::kShowOverlapAndShades)) {
    DDX_Radio(pDX, IDC_GREY, colorType);
    sona::ExchangeInt(pDX, IDC_SHADE_COUNT, colorCount);
    // The count's limits are taken by position, so row 1 of the shade fields has to remain the
    // count's.
    const LibProfileField<SonaSettings>& row = sona::kShadeFields[1];
    DDV_MinMaxInt(pDX, colorCount, row.min, row.max);
  }
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
}

BOOL CDlgPageSonaDisplay::OnCommand(UINT id, UINT code) {
  static const Command<SonaDisplayPage> commands[] = {
      {IDC_ZOOM_HALF, BN_CLICKED, &SonaDisplayPage::OnZoomHalf},
      {IDC_ZOOM_QUARTER, BN_CLICKED, &SonaDisplayPage::OnZoomQuarter},
      {IDC_ZOOM_EIGHTH, BN_CLICKED, &SonaDisplayPage::OnZoomEighth},
      {IDC_HIGHEST, EN_CHANGE, &SonaDisplayPage::OnHighestEdited},
      {IDC_GREY, BN_CLICKED, &SonaDisplayPage::OnGrey},
      {IDC_COLOURS, BN_CLICKED, &SonaDisplayPage::OnColours},
      {IDC_SHADE_COUNT, EN_CHANGE, &SonaDisplayPage::OnShadeCountEdited},
  };
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPageSonaDisplay::ShowChanged() {
  // The button is chosen again after each change, so it cannot disagree with the frequency field.
  zoomChoice = sona::ZoomChoice(Rate(), highestHz);
  Refill();
  SetModified(TRUE);
}

void CDlgPageSonaDisplay::OnZoom(int choice) {
  highestHz = sona::ZoomFrequency(Rate(), choice);
  ShowChanged();
}

void CDlgPageSonaDisplay::OnHighestEdited() {
  int typed = 0;
  // Typing 8000 passes through 8 and 80, so the value is taken without a limit; DoDataExchange
  // checks the range on saving.
  if (sona::ParseInt(GetDlgItemText(IDC_HIGHEST), typed)) highestHz = typed;
  ShowChanged();
}

void CDlgPageSonaDisplay::OnGrey() {
  colorType = 0;
  ShowChanged();
}

void CDlgPageSonaDisplay::OnColours() {
  colorType = 1;
  ShowChanged();
}

void CDlgPageSonaDisplay::OnShadeCountEdited() {
  int typed = 0;
  // Taken without a limit for the same reason: a count of 12 begins as 1.
  if (sona::ParseInt(GetDlgItemText(IDC_SHADE_COUNT), typed)) colorCount = typed;
  ShowChanged();
}

void CDlgPageSonaDisplay::OnDefaults() {
  SonaSettings stored;
  if (registry_ != nullptr) {
    ReadProfileFields(*registry_, stored, sona::kZoomFields);
    if (Shows(sona::kShowOverlapAndShades)) ReadProfileFields(*registry_, stored, sona::kShadeFields);
  }
  // A ratio is stored, not a frequency: a ratio of 2 gives about 5512 Hz at a rate of 22050, and
  // 11025 Hz at 44100.
  highestHz = Capped(Rate(), sona::HighestFrequency(Rate(), stored.zoomRatio));
  if (Shows(sona::kShowOverlapAndShades)) {
    colorType = stored.colorType;
    colorCount = stored.colorCount;
  }
  ShowChanged();
}

void CDlgPageSonaDisplay::OnReset() {
  const SonaSettings builtIn;
  // The zoom goes back to the whole band at the current rate; the built-in record serves the
  // shades alone.
  highestHz = sona::ZoomFrequency(Rate(), 0);
  if (Shows(sona::kShowOverlapAndShades)) {
    colorType = builtIn.colorType;
    colorCount = builtIn.colorCount;
  }
  ShowChanged();
}

void CDlgPageSonaDisplay::OnOK() {
  if (settings_ != nullptr) {
    SonaSettings& s = *settings_;
    // The page clears and raises its own flag and leaves analysisChanged to the acoustic page.
    s.displayChanged = 0;
    auto take = [&s](auto& field, auto value) {
      if (field == value) return;
      field = value;
      s.displayChanged = 1;
    };
    // The ratio is half the rate over the highest frequency: at 22050 Hz, 3675 Hz gives 11025 /
    // 3675 = 3.
    take(s.zoomRatio, sona::ZoomRatio(Rate(), highestHz));
    if (Shows(sona::kShowOverlapAndShades)) {
      take(s.colorCount, colorCount);
      take(s.colorType, colorType);
    }
    // The record is written after the copies, so the registry gets the new values. Hidden shades
    // leave their stored defaults as they are.
    if (keepAsDefault && registry_ != nullptr) {
      WriteProfileFields(*registry_, s, sona::kZoomFields);
      if (Shows(sona::kShowOverlapAndShades)) WriteProfileFields(*registry_, s, sona::kShadeFields);
      DefaultsStored();
    }
  }
  CKalimoOptionPage::OnOK();
}
