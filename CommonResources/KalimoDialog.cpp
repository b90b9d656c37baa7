/*
 * Builds the common dialog templates in code and registers them under their ids. Each builder
 * fills in size, caption and controls, and the settings pages also get the shared defaults box.
 * Builders with accented texts finish by converting them from UTF-8 to code page 1252. The control
 * ids are the link to the dialog classes, which find their fields and replace texts by these
 * numbers.
 */
#include "KalimoDialog.h"

#include "CommonStrings.h"

#include "Cp1252.h"
#include "DialogTemplate.h"
#include "KalimoOptionPage.h"
#include "ResourceStrings.h"

namespace {

using K = DialogControlKind;

// Serves both file dialogs. The save variant is 18 units taller to hold a row of three buttons:
// the last edit ends at 61 + 14 = 75 and the buttons span 79 to 93, within the height of 100.
DialogTemplate FilePanel(bool save) {
  DialogTemplate t;
  t.cx = 280;
  t.cy = save ? 100 : 82;
  // French in the template; the dialog puts the English texts in at run time.
  t.controls = {
      {1024, K::Static, 3, 10, 37, 8, "Patient", SS_RIGHT},
      {1017, K::Edit, 45, 7, 48, 14, "", ES_AUTOHSCROLL},
      {1025, K::Static, 101, 10, 37, 8, "Prénom", SS_RIGHT},
      {1018, K::Edit, 144, 7, 40, 14, "", ES_AUTOHSCROLL},
      {1021, K::Static, 187, 10, 25, 8, "Age", SS_RIGHT},
      {1014, K::Edit, 218, 7, 17, 14, "", ES_AUTOHSCROLL},
      {1022, K::Static, 240, 10, 18, 8, "Sexe", SS_RIGHT},
      {1015, K::Edit, 261, 7, 12, 14, "", ES_AUTOHSCROLL},
      {1020, K::Static, 0, 28, 40, 8, "Contenu", SS_RIGHT},
      {1013, K::Edit, 45, 25, 228, 14, "", ES_AUTOHSCROLL},
      {1023, K::Static, 2, 46, 38, 8, "Commentaire", SS_RIGHT},
      {1016, K::Edit, 45, 43, 228, 14, "", ES_AUTOHSCROLL},
      {1026, K::Static, 3, 64, 37, 8, "Clés", SS_RIGHT},
      {1019, K::Edit, 45, 61, 228, 14, "", ES_AUTOHSCROLL | ES_UPPERCASE},
  };
  if (save) {
    t.controls.push_back({1011, K::PushButton, 7, 79, 46, 14, "Effacer", 0});
    t.controls.push_back({1010, K::PushButton, 60, 79, 114, 14, "Patient courant", 0});
    t.controls.push_back({1012, K::PushButton, 180, 79, 93, 14, "Générer le nom", 0});
  }
  // Has to follow the last push_back, or the accents in the save buttons' texts would stay in
  // UTF-8. The same loop must not run twice over a template, since the texts are no longer UTF-8
  // afterwards.
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// The common pages' box keeps its French template texts, replaced when the page is shown.
CKalimoOptionPage::DefaultsBox FrenchDefaultsBox(int buttonsTop) {
  // Only the top of the buttons varies between pages. The texts are still UTF-8 here, so a page
  // must add the box before it converts its controls.
  CKalimoOptionPage::DefaultsBox box;
  box.checkWidth = 71;
  box.buttonsTop = buttonsTop;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  return box;
}

// Two columns, Min and Max, share three rows: the typed limit, the automatic setting and the value
// found in the data. The ids pair up by column, as in 1052 and 1053 for the limits.
DialogTemplate ScalePage() {
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.controls = {
      {1050, K::GroupBox, 97, 136, 69, 100, "Min", SS_CENTER},
      {1051, K::GroupBox, 177, 136, 68, 100, "Max", SS_CENTER},
      {1058, K::Static, 16, 166, 75, 8, "Echelle verticale", SS_RIGHT},
      {1052, K::Edit, 106, 163, 50, 14, "", ES_CENTER | ES_AUTOHSCROLL},
      {1053, K::Edit, 188, 163, 50, 14, "", ES_CENTER | ES_AUTOHSCROLL},
      {1029, K::Static, 16, 192, 75, 8, "Réglage Auto", SS_RIGHT},
      {1056, K::CheckBox, 128, 192, 8, 8, "", 0},
      {1057, K::CheckBox, 208, 192, 8, 8, "", 0},
      {1059, K::Static, 16, 216, 75, 8, "Données", SS_RIGHT},
      {1054, K::Static, 108, 216, 48, 8, "(unité)", SS_CENTER},
      {1055, K::Static, 188, 216, 48, 8, "(unité)", SS_CENTER},
  };
  // Added before the conversion loop so that the box's accented texts are converted with the rest.
  CKalimoOptionPage::AddDefaultsBox(t, FrenchDefaultsBox(259));
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// WS_GROUP on the first radio button opens the group, and the four after it join by lacking the
// style, so checking one clears the others. Their ids fall from 1124 to 1121 down the page, with
// 1125 last; sorting the list by id would alter the group's start and the tab order.
DialogTemplate F0DetectionPage() {
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Detection";
  // The registers from the highest down; "<=" stores the typed range into the checked one.
  t.controls = {
      {1120, K::GroupBox, 7, 7, 266, 112, "Pitch Range", 0},
      {1124, K::RadioButton, 20, 24, 72, 10, "Singer", WS_GROUP},
      {1123, K::RadioButton, 20, 40, 72, 10, "High", 0},
      {1122, K::RadioButton, 20, 56, 72, 10, "Medium", 0},
      {1121, K::RadioButton, 20, 72, 72, 10, "Low", 0},
      {1125, K::RadioButton, 20, 88, 72, 10, "Special", 0},
      {1910, K::PushButton, 98, 53, 22, 14, "<=", 0},
      {1051, K::Static, 128, 28, 78, 8, "HighestF0 (hz)", SS_RIGHT},
      {1053, K::Edit, 210, 25, 40, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 254, 28, 14, 8, "Hz", 0},
      {1050, K::Static, 128, 80, 78, 8, "Lowest F0 (hz)", SS_RIGHT},
      {1052, K::Edit, 210, 77, 40, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 254, 80, 14, 8, "Hz", 0},
      {1911, K::Static, 98, 89, 80, 8, "Custom", 0},
      {1130, K::GroupBox, 7, 127, 266, 66, "Voiced/Unvoiced decision", 0},
      {1134, K::Trackbar, 16, 144, 184, 22, "", TBS_AUTOTICKS},
      {1131, K::Edit, 210, 147, 40, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {1132, K::Static, 18, 172, 80, 8, "+Unvoiced", 0},
      {1133, K::Static, 118, 172, 80, 8, "+Voiced", SS_RIGHT},
  };
  CKalimoOptionPage::AddDefaultsBox(t, FrenchDefaultsBox(259));
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// Each up-down starts at x = 130, just inside the right edge of its edit at 104 + 28 = 132, so the
// pair looks like one control. CKalimoDlgSettingsDistrib sets the ranges, fills in the unit and
// hides the second row when the step is 0.
DialogTemplate DistribPage() {
  DialogTemplate t;
  t.cx = 280;
  t.cy = 280;
  t.caption = "Dialog";
  t.controls = {
      {1060, K::GroupBox, 7, 19, 266, 98, "Axe horizontal", 0},
      {1061, K::Static, 24, 51, 71, 8, "Extrémités +/-", SS_RIGHT},
      {1063, K::Edit, 104, 48, 28, 14, "", ES_AUTOHSCROLL},
      {1062, K::UpDown, 130, 48, 11, 14, "", 0},
      {1064, K::Static, 144, 51, 126, 8, "% par rapport à la moyenne", 0},
      {1067, K::Static, 24, 79, 71, 8, "Grain", SS_RIGHT},
      {1066, K::Edit, 104, 76, 28, 14, "", ES_AUTOHSCROLL},
      {1065, K::UpDown, 130, 76, 11, 14, "", 0},
      {1068, K::Static, 143, 79, 126, 8, "(unité)", 0},
  };
  CKalimoOptionPage::AddDefaultsBox(t, FrenchDefaultsBox(260));
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// The radio ids rise from 1110 at the bottom to 1114 at the top, so that index 0 of
// CKalimoDlgRegisterSelect is the lowest range. WS_GROUP on OK ends the radio group. The range
// texts stay visible, since that dialog puts the register's name in front of them. The texts are
// plain ASCII and need no conversion.
DialogTemplate RegisterSelect() {
  DialogTemplate t;
  t.cx = 151;
  t.cy = 102;
  t.caption = "F0 register selection";
  t.controls = {
      {-1, K::Picture, 7, 7, 11, 67, "810", SS_BITMAP},
      {1110, K::RadioButton, 21, 61, 115, 10, "(0-150 Hz)", WS_GROUP},
      {1111, K::RadioButton, 21, 49, 116, 10, "(0-250 Hz)", 0},
      {1112, K::RadioButton, 21, 37, 115, 10, "(0-500 Hz)", 0},
      {1113, K::RadioButton, 21, 25, 116, 10, "(0-1000 Hz)", 0},
      {1114, K::RadioButton, 21, 13, 115, 10, "(0-2000 Hz)", 0},
      {1, K::DefPushButton, 20, 84, 50, 14, "OK", WS_GROUP},
      {2, K::PushButton, 85, 83, 50, 14, "Cancel", 0},
  };
  return t;
}

}  // namespace

// CKalimoDlgRegisterSelect calls this from its constructor, so it can run many times in one
// program. Each call builds and registers all six templates again, without looking for existing
// ones first.
void RegisterCommonDialogs() {
  torvi::ui::RegisterDialogTemplate(IDD_FILE_PANEL_OPEN, FilePanel(false));
  torvi::ui::RegisterDialogTemplate(IDD_FILE_PANEL_SAVE, FilePanel(true));
  torvi::ui::RegisterDialogTemplate(IDD_SETTINGS_SCALE, ScalePage());
  torvi::ui::RegisterDialogTemplate(IDD_SETTINGS_DISTRIB, DistribPage());
  torvi::ui::RegisterDialogTemplate(IDD_SETTINGS_F0, F0DetectionPage());
  torvi::ui::RegisterDialogTemplate(IDD_REGISTER_SELECT, RegisterSelect());
}

std::string CommonString(UINT id) { return torvi::ui::ResourceString(id); }
