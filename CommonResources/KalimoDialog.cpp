#include "KalimoDialog.h"

#include "CommonStrings.h"

#include "Cp1252.h"
#include "DialogTemplate.h"
#include "KalimoOptionPage.h"
#include "ResourceStrings.h"

namespace {

using K = DialogControlKind;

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
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

// The common pages' box keeps its French template texts, replaced when the page is shown.
CKalimoOptionPage::DefaultsBox FrenchDefaultsBox(int buttonsTop) {
  CKalimoOptionPage::DefaultsBox box;
  box.checkWidth = 71;
  box.buttonsTop = buttonsTop;
  box.keepText = "Garder par défaut";
  box.defaultsText = "Défauts";
  box.resetText = "Réinitialiser";
  return box;
}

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
  CKalimoOptionPage::AddDefaultsBox(t, FrenchDefaultsBox(259));
  for (auto& c : t.controls) c.text = torvi::Utf8ToCp1252(c.text);
  return t;
}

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

DialogTemplate RegisterSelect() {
  DialogTemplate t;
  t.cx = 151;
  t.cy = 102;
  t.caption = "F0 register selection";
  t.controls = {
      {-1, K::Picture, 7, 7, 11, 67, "", 0},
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

void RegisterCommonDialogs() {
  torvi::ui::RegisterDialogTemplate(IDD_FILE_PANEL_OPEN, FilePanel(false));
  torvi::ui::RegisterDialogTemplate(IDD_FILE_PANEL_SAVE, FilePanel(true));
  torvi::ui::RegisterDialogTemplate(IDD_SETTINGS_SCALE, ScalePage());
  torvi::ui::RegisterDialogTemplate(IDD_SETTINGS_DISTRIB, DistribPage());
  torvi::ui::RegisterDialogTemplate(IDD_REGISTER_SELECT, RegisterSelect());
}

std::string CommonString(UINT id) {
  std::string text;
  torvi::ui::LoadResourceString(id, text);
  return text;
}

// Beside CommonString, not with the dialogs' installation: a program that shows only the About box
// (the playback servers) takes these without the analysis framework's application.
namespace torvi::res {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string AfterFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

}  // namespace torvi::res
