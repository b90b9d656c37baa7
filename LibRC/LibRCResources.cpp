/*
 * Builds the layouts of the editor's dialogs in code and registers each under its id, and reads
 * texts from the string table. The dialog constructors call RegisterEditorDialogs before their
 * template is needed. The control numbers written here must match those the dialog classes use to
 * fill and read their controls.
 */
#include "LibRCResources.h"

#include <string>

#include "CDialog.h"
#include "DialogTemplate.h"
#include "ResourceStrings.h"

namespace chunkel {

namespace {

using K = DialogControlKind;

// List boxes of the information views use a fixed-pitch font, so the padded labels line up.
constexpr const char* kFixedFont = "Courier New";

// Label and list start at 7 and are 287 wide, ending at 294, which leaves the same margin of 7 in
// the width of 301.
DialogTemplate InfoDialog() {
  DialogTemplate t;
  t.cx = 301;
  t.cy = 146;
  t.caption = "Information";
  t.faceName = kFixedFont;
  t.controls = {
      {IDOK, K::DefPushButton, 126, 125, 50, 14, "OK", 0},
      {1005, K::ListBox, 7, 20, 287, 98, "", 0},
      {1000, K::Static, 7, 7, 287, 9, "", 0},
  };
  return t;
}

DialogTemplate OpenPanel() {
  DialogTemplate t;
  t.cx = 297;
  t.cy = 246;
  t.faceName = kFixedFont;
  // The file dialog's own controls sit above the panel: group 1119 only marks their place, and is
  // hidden when the dialog starts.
  t.controls = {
      {1119, K::GroupBox, 7, 7, 283, 137, "", 0},
      {1006, K::CheckBox, 7, 148, 84, 10, "Show informations", 0},
      {1000, K::Static, 7, 159, 283, 12, "", 0},
      {1005, K::ListBox, 7, 173, 283, 66, "", 0},
  };
  return t;
}

// The three texts start empty and are filled by the dialog's data exchange.
DialogTemplate AboutBox() {
  DialogTemplate t;
  t.cx = 256;
  t.cy = 74;
  t.caption = "About";
  t.controls = {
      {IDC_STATIC, K::Picture, 7, 3, 20, 20, std::to_string(IDR_MAINFRAME), SS_ICON},
      {IDC_STATIC, K::Picture, 7, 33, 20, 20, std::to_string(IDI_CHUNKS), SS_ICON},
      {1020, K::Static, 7, 9, 242, 8, "", SS_CENTER},
      {1021, K::Static, 7, 24, 242, 8, "", SS_CENTER},
      {1023, K::Static, 7, 39, 242, 8, "", SS_CENTER},
      {IDOK, K::DefPushButton, 102, 53, 50, 14, "OK", 0},
  };
  return t;
}

// Control 1020 is a group box here, so the version line becomes the heading of the frame around
// the other two texts.
DialogTemplate Splash() {
  DialogTemplate t;
  t.cx = 287;
  t.cy = 275;
  t.captionless = true;
  t.controls = {
      {IDC_STATIC, K::Picture, 10, 50, 267, 215, std::to_string(IDB_SPLASH), SS_BITMAP},
      {IDC_STATIC, K::Picture, 10, 17, 20, 20, std::to_string(IDR_MAINFRAME), SS_ICON},
      {1020, K::GroupBox, 35, 6, 243, 42, "", 0},
      {1023, K::Static, 48, 22, 218, 8, "", SS_CENTER},
      {1021, K::Static, 48, 37, 218, 8, "", SS_CENTER},
  };
  return t;
}

// No caption is given, because DlgPrompt sets its message as the window text.
DialogTemplate Prompt() {
  DialogTemplate t;
  t.cx = 185;
  t.cy = 47;
  t.controls = {
      {1000, K::Edit, 7, 7, 171, 14, "", ES_AUTOHSCROLL},
      {IDOK, K::DefPushButton, 31, 27, 50, 14, "OK", 0},
      {IDCANCEL, K::PushButton, 97, 27, 50, 14, "Cancel", 0},
  };
  return t;
}

}  // namespace

// Runs again for each dialog constructed, so registering an id repeatedly must stay harmless.
void RegisterEditorDialogs() {
  torvi::ui::RegisterDialogTemplate(IDD_INFO, InfoDialog());
  torvi::ui::RegisterDialogTemplate(IDD_OPEN_PANEL, OpenPanel());
  torvi::ui::RegisterDialogTemplate(IDD_ABOUTBOX, AboutBox());
  torvi::ui::RegisterDialogTemplate(IDD_SPLASH, Splash());
  torvi::ui::RegisterDialogTemplate(IDD_PROMPT, Prompt());
}

std::string EditorString(UINT id) { return torvi::ui::ResourceString(id); }

std::string ProgramTitle() {
  const std::string text = EditorString(IDR_MAINFRAME);
  // Without a line break find gives npos and substr returns the whole text; "Abc\nDef" gives
  // "Abc".
  return text.substr(0, text.find('\n'));
}

}  // namespace chunkel
