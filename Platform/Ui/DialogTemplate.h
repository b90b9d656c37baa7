// A dialog's layout as the program's resources describe it: size and control positions in dialog
// units, the dialog font, and each control's kind, id, template text and style. Programs register
// their templates by resource id; dialogs and property pages are built from them.
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"

enum class DialogControlKind {
  Static,      // label; SS_RIGHT / SS_CENTER align it
  Edit,        // one-line edit; ES_* styles
  CheckBox,    // automatic check box
  RadioButton, // automatic radio button; WS_GROUP starts a new group
  PushButton,
  DefPushButton,
  GroupBox,    // frame with a title; SS_CENTER centres the title
  ComboBox,    // drop-down list; CBS_DROPDOWN makes it editable
  ListBox,
  UpDown,      // arrows changing the integer of the control just before it (its buddy); UDS_POSITIONONLY
               // keeps a position of its own instead
  Picture,     // black frame; SS_BITMAP or SS_ICON show the resource named by the text ("130")
  ListView,    // report-view list with columns (CListCtrl)
  Trackbar,    // "msctls_trackbar32": horizontal slider, range 0 to 100 until set; TBS_AUTOTICKS ticks below
  Progress,    // "msctls_progress32": horizontal bar, range 0 to 100 until set; PBS_SMOOTH fills without blocks
};

// Control styles the suite's templates use (the Windows values where they have one).
constexpr UINT WS_GROUP = 0x00020000;
constexpr UINT SS_CENTER = 0x0001;
constexpr UINT SS_RIGHT = 0x0002;
constexpr UINT SS_ICON = 0x0003;
constexpr UINT SS_BITMAP = 0x000E;
constexpr UINT SS_TYPEMASK = 0x001F;
constexpr UINT ES_CENTER = 0x0001;
constexpr UINT ES_RIGHT = 0x0002;
constexpr UINT ES_MULTILINE = 0x0004;
constexpr UINT ES_UPPERCASE = 0x0008;
constexpr UINT ES_AUTOHSCROLL = 0x0080;
constexpr UINT ES_READONLY = 0x0800;
constexpr UINT CBS_DROPDOWN = 0x0002;
constexpr UINT CBS_SORT = 0x0100;
constexpr UINT LBS_EXTENDEDSEL = 0x0800;  // several items selectable (shift and control clicks)
constexpr UINT TBS_AUTOTICKS = 0x0001;
constexpr UINT PBS_SMOOTH = 0x0001;
// An up-down whose arrows move a position of its own and tell the dialog (UDN_DELTAPOS), leaving
// the buddy's text to the dialog, which shows something other than the position there.
constexpr UINT UDS_POSITIONONLY = 0x0100;

constexpr int IDC_STATIC = -1;
// Notification codes delivered with a control id.
constexpr UINT BN_CLICKED = 0;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);  // a list row gained the focus
// A trackbar's position changed by the user (the horizontal scroll a dialog gets); never for a
// position the code sets.
constexpr UINT TBN_SCROLL = 0x0114;
// An up-down's arrow moved its position (the vertical scroll a dialog gets); never for a position
// the code sets, nor at an end of the range.
constexpr UINT UDN_DELTAPOS = 0x0115;

struct DialogControlTemplate {
  int id = -1;  // -1: a control the code never addresses
  DialogControlKind kind = DialogControlKind::Static;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string text;                   // CP1252
  UINT style = 0;
};

struct DialogTemplate {
  int cx = 0, cy = 0;  // dialog units
  std::string caption;  // CP1252
  std::string faceName = "MS Sans Serif";
  int pointSize = 8;
  // A popup without caption or border (a splash window); it takes the size of what its controls
  // cover, so a bitmap picture fills it exactly.
  bool captionless = false;
  std::vector<DialogControlTemplate> controls;
};

namespace torvi::ui {

// Programs register their templates once at start; a later registration of the same id replaces.
void RegisterDialogTemplate(UINT id, DialogTemplate dialogTemplate);
// Null when no template of that id is registered.
const DialogTemplate* FindDialogTemplate(UINT id);

}  // namespace torvi::ui
