/*
 * Runs a settings page whose public members hold its values and decide which controls are greyed.
 * The constructor registers the dialog template; OnInitDialog replaces its texts with resource
 * strings, lets the base class start the page, then runs the four rule methods. On a click,
 * OnCommand first pulls the controls into the members through DoDataExchange, then runs the rules
 * that depend on the clicked control. The rules read members, not controls, so they must follow
 * that transfer.
 */
#include "CDlgAcoustic.h"

#include <string>

#include "DataExchange.h"
#include "DialogTemplate.h"
#include "ResourceStrings.h"

namespace {

using K = DialogControlKind;

using torvi::ui::ResourceString;

// The part after the line break of a command string ("Low F0 register\nLow" gives "Low").
std::string ShortText(UINT id) {
  // Text without a line break comes back whole; text that ends in its only line break gives an
  // empty string.
  const std::string text = ResourceString(id);
  const std::size_t cut = text.find('\n');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Runs for each page object built, so the lookup keeps a second page from registering the template
// again.
void RegisterAcousticTemplate() {
  if (torvi::ui::FindDialogTemplate(CDlgAcoustic::kTemplateId)) return;
  DialogTemplate t;
  t.cx = 260;
  t.cy = 180;
  t.caption = "Acoustique";
  // WS_GROUP starts a new group, and a radio value is the button's position in its group, so the
  // order of these rows gives the numbers their meaning: A comes second after SPL, hence weighting
  // 1. The flag on the first extension box also closes the group of mode buttons.
  t.controls = {
      {16130, K::GroupBox, 7, 7, 120, 80, "Canaux", 0},
      {CDlgAcoustic::kSpeech1, K::CheckBox, 14, 20, 108, 10, "Parole canal 1", 0},
      {CDlgAcoustic::kSecond, K::CheckBox, 14, 33, 108, 10, "Canal 2", 0},
      {CDlgAcoustic::kIntensity, K::CheckBox, 14, 46, 108, 10, "Intensite", 0},
      {CDlgAcoustic::kF0, K::CheckBox, 14, 59, 108, 10, "Frequence fondamentale", 0},
      {CDlgAcoustic::kAux, K::CheckBox, 14, 72, 108, 10, "Auxiliaire", 0},
      {16131, K::GroupBox, 133, 7, 120, 54, "Second canal", 0},
      {CDlgAcoustic::kModeSpeech, K::RadioButton, 140, 20, 108, 10, "Parole", WS_GROUP},
      {CDlgAcoustic::kModeEgg, K::RadioButton, 140, 33, 108, 10, "E.G.G.", 0},
      {CDlgAcoustic::kModeExt, K::RadioButton, 140, 46, 108, 10, "4 canaux", 0},
      {16132, K::GroupBox, 133, 65, 120, 28, "Entrees d'extension", 0},
      {CDlgAcoustic::kExt1, K::CheckBox, 140, 78, 24, 10, "1", WS_GROUP},
      {CDlgAcoustic::kExt1 + 1, K::CheckBox, 168, 78, 24, 10, "2", 0},
      {CDlgAcoustic::kExt1 + 2, K::CheckBox, 196, 78, 24, 10, "3", 0},
      {CDlgAcoustic::kExt1 + 3, K::CheckBox, 224, 78, 24, 10, "4", 0},
      {16133, K::GroupBox, 7, 93, 120, 30, "Ponderation", 0},
      {CDlgAcoustic::kWeightingSpl, K::RadioButton, 14, 106, 50, 10, "SPL", WS_GROUP},
      {CDlgAcoustic::kWeightingA, K::RadioButton, 70, 106, 50, 10, "A", 0},
      {16134, K::GroupBox, 133, 99, 120, 76, "Registre de F0", 0},
      {CDlgAcoustic::kRegisterLow, K::RadioButton, 140, 112, 108, 10, "Grave", WS_GROUP},
      {CDlgAcoustic::kRegisterLow + 1, K::RadioButton, 140, 124, 108, 10, "Medium", 0},
      {CDlgAcoustic::kRegisterLow + 2, K::RadioButton, 140, 136, 108, 10, "Aigu", 0},
      {CDlgAcoustic::kRegisterLow + 3, K::RadioButton, 140, 148, 108, 10, "Tres aigu", 0},
      {CDlgAcoustic::kRegisterLow + 4, K::RadioButton, 140, 160, 108, 10, "Soprano", 0},
  };
  torvi::ui::RegisterDialogTemplate(CDlgAcoustic::kTemplateId, t);
}

}  // namespace

// The comma operator registers the template before the base constructor receives its id.
CDlgAcoustic::CDlgAcoustic() : CPropertyPage((RegisterAcousticTemplate(), kTemplateId), 2305) {}

BOOL CDlgAcoustic::OnInitDialog() {
  SetDlgItemText(kSpeech1, (ResourceString(2101) + " " + ResourceString(16003)).c_str());
  SetDlgItemText(kSecond, ResourceString(16004).c_str());
  SetDlgItemText(kIntensity, ResourceString(2103).c_str());
  SetDlgItemText(kF0, ResourceString(2102).c_str());
  SetDlgItemText(kAux, ResourceString(2117).c_str());
  SetDlgItemText(kWeightingSpl, ResourceString(16010).c_str());
  SetDlgItemText(kWeightingA, ResourceString(16011).c_str());
  SetDlgItemText(kModeSpeech, ResourceString(2101).c_str());
  SetDlgItemText(kModeEgg, ResourceString(2110).c_str());
  SetDlgItemText(kModeExt, ResourceString(16035).c_str());
  // Control and string numbers run in step: i = 4 puts the short form of string 5354 on control
  // 16124.
  for (int i = 0; i < 5; ++i) SetDlgItemText(kRegisterLow + i, ShortText(5350 + static_cast<UINT>(i)).c_str());
  const std::pair<int, UINT> groups[] = {{16130, 16040}, {16131, 16041}, {16132, 16042}, {16133, 16043}, {16134, 16044}};
  for (const auto& [control, text] : groups) SetDlgItemText(control, ResourceString(text).c_str());
  const BOOL result = CPropertyPage::OnInitDialog();
  // Running the rules here greys the controls to suit the starting values and sets extMode before
  // any click.
  SecondChannelRule();
  ModeRule();
  IntensityRule();
  F0Rule();
  return result;
}

void CDlgAcoustic::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, kSpeech1, speech1);
  DDX_Check(pDX, kSecond, second);
  DDX_Check(pDX, kIntensity, intensity);
  DDX_Check(pDX, kF0, f0);
  DDX_Check(pDX, kAux, aux);
  DDX_Radio(pDX, kWeightingSpl, weighting);
  DDX_Radio(pDX, kModeSpeech, mode);
  DDX_Radio(pDX, kRegisterLow, f0Register);
  for (int i = 0; i < 4; ++i) DDX_Check(pDX, kExt1 + i, ext[i]);
}

void CDlgAcoustic::SecondChannelRule() {
  // The loop relies on the mode ids being consecutive. Greying the buttons leaves mode untouched,
  // so the earlier choice returns when the second channel is ticked again.
  for (int id = kModeSpeech; id <= kModeExt; ++id) EnableDlgItem(id, second ? TRUE : FALSE);
}

void CDlgAcoustic::ModeRule() {
  // With second = 1, mode 2 gives extMode 1 and live extension boxes, while mode 1 gives 0 and
  // greyed ones. With second = 0 the result is -1 whatever mode still holds.
  const bool extensions = second && mode == 2;
  extMode = !second ? -1 : extensions ? 1 : 0;
  for (int id = kExt1; id <= kExt4; ++id) EnableDlgItem(id, extensions ? TRUE : FALSE);
}

void CDlgAcoustic::IntensityRule() {
  EnableDlgItem(kWeightingSpl, intensity ? TRUE : FALSE);
  EnableDlgItem(kWeightingA, intensity ? TRUE : FALSE);
}

void CDlgAcoustic::F0Rule() {
  for (int id = kRegisterLow; id <= kRegisterSoprano; ++id) EnableDlgItem(id, f0 ? TRUE : FALSE);
}

BOOL CDlgAcoustic::OnCommand(UINT id, UINT code) {
  if (code != BN_CLICKED) return CPropertyPage::OnCommand(id, code);
  // Taken before UpdateData overwrites the members; the positions here are the indexes passed to
  // changed, which marks the page modified only when the value differs. Clicking the mode that is
  // already selected therefore marks nothing.
  const int before[] = {second, mode, intensity, f0};
  UpdateData(TRUE);
  const auto changed = [&](int index, int now) {
    if (before[index] != now) SetModified(TRUE);
  };
  switch (static_cast<int>(id)) {
    // The second channel governs the mode buttons and, through extMode, the extension boxes, so
    // both rules must run.
    case kSecond:
      SecondChannelRule();
      ModeRule();
      changed(0, second);
      return TRUE;
    case kModeSpeech:
    case kModeEgg:
    case kModeExt:
      ModeRule();
      changed(1, mode);
      return TRUE;
    case kIntensity:
      IntensityRule();
      changed(2, intensity);
      return TRUE;
    case kF0:
      F0Rule();
      changed(3, f0);
      return TRUE;
    // The remaining buttons grey nothing, and a click on one marks the page modified without
    // comparing values.
    default:
      SetModified(TRUE);
      return TRUE;
  }
}
