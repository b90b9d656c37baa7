// The engine's menus: the menu bar skeleton, the base items, the right-button menu and the
// joystick buttons.
#include <memory>

#include "DataSignal.h"
#include "DisplayManager.h"
#include "EngineCommands.h"
#include "GraphBase.h"
#include "GraphSignal.h"
#include "KalimoEngine.h"

using namespace torvi::engine;

namespace {

// Must be the type value of GraphSignal objects: OnContextMenu relies on it before casting a Graph
// to that class.
constexpr int kSignalOscillogram = 23;

// The values index popups_, and kPopupCount sizes kBar, so it must stay last.
enum Popup { kFile, kEdit, kView, kAction, kTools, kAbout, kPopupCount };

struct BarEntry {
  Popup popup;
  DWORD flag;
  const char* title;
};
// The order here is the order on the bar, and each flag decides whether its popup is attached.
const BarEntry kBar[kPopupCount] = {
    {kFile, KalimoEngine::kMenuFile, "&File"},       {kEdit, KalimoEngine::kMenuEdit, "&Edit"},
    {kView, KalimoEngine::kMenuView, "&View"},       {kAction, KalimoEngine::kMenuAction, "&Action"},
    {kTools, KalimoEngine::kMenuTools, "&Tools"},    {kAbout, KalimoEngine::kMenuAbout, "&?..."},
};

// A command's item, worded by its row.
void AppendCommand(CMenu& menu, UINT command, UINT flags = MF_STRING) {
  menu.AppendMenu(flags, command, CommandMenuText(command));
}

bool PlaysBack(FOURCC code) {
  // Codes are compared as four characters, so the trailing space in "glo " and "myo " is part of
  // them.
  return code == FourCC("wave") || code == FourCC("wav2") || code == FourCC("glo ") || code == FourCC("myo ");
}

}  // namespace

CMenu* KalimoEngine::BuildMenus(CWnd*) {
  // menusBuilt_ must be set beforehand; otherwise no popup is created and the caller gets null.
  if (!menusBuilt_) return nullptr;
  // Read again here: the constructor could only ask the base, so a program's own flags would
  // otherwise never reach its menus.
  GetMenuFlags(&menuFlags_);
  // All popups are created and filled, including those whose flag is off, so the code below needs
  // no tests of its own.
  for (CMenu& popup : popups_) popup.CreatePopupMenu();

  CMenu& file = popups_[kFile];
  AppendCommand(file, kCmdFileNew);
  AppendCommand(file, kCmdFileOpen);
  AppendCommand(file, kCmdFileSave);
  AppendCommand(file, kCmdFileSaveAs);
  file.AppendMenu(MF_SEPARATOR);
  AddFileMenuItems(&file);
  file.AppendMenu(MF_SEPARATOR);
  AppendCommand(file, kCmdPrint);
  AppendCommand(file, kCmdPrintPreview);
  AppendCommand(file, kCmdPrintSetup);
  file.AppendMenu(MF_SEPARATOR);
  AppendCommand(file, kCmdRecentFile, MF_STRING | MF_GRAYED);
  file.AppendMenu(MF_SEPARATOR);
  AppendCommand(file, kCmdExit);

  AppendCommand(popups_[kEdit], kCmdCopy);
  AddEditMenuItems(&popups_[kEdit]);

  AddViewMenuItems(&popups_[kView]);
  AppendCommand(popups_[kView], kCmdToolbar);
  AppendCommand(popups_[kView], kCmdStatusBar);

  AddActionMenuItems(&popups_[kAction]);
  AddToolsMenuItems(&popups_[kTools]);
  AppendCommand(popups_[kAbout], kCmdAbout);

  // The frame's resource bar is replaced as a whole: its single entry would be deleted anyway.
  menuBar_.CreateMenu();
  for (const BarEntry& entry : kBar) {
    // A popup whose flag is clear keeps its items but is left off the bar.
    if (menuFlags_ & entry.flag) menuBar_.AppendMenu(MF_POPUP, &popups_[entry.popup], entry.title);
  }
  return &menuBar_;
}

void KalimoEngine::AddFileMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  if (menuFlags_ & kMenuRecorder) AppendCommand(*menu, kCmdRecord);
  if (menuFlags_ & kMenuPlayback) AppendCommand(*menu, kCmdPlayback);
  AppendCommand(*menu, kCmdInformation);
}

void KalimoEngine::AddEditMenuItems(CMenu*) {}

// Each group brings its own closing separator, because BuildMenus appends the toolbar and status
// bar items right after. With only kMenuZoom set, the result is five commands and one separator;
// with neither flag, nothing is added and no stray separator is left.
void KalimoEngine::AddViewMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  if (menuFlags_ & kMenuZoom) {
    AppendCommand(*menu, kCmdZoomOut);
    AppendCommand(*menu, kCmdZoomIn);
    AppendCommand(*menu, kCmdFullPage);
    AppendCommand(*menu, kCmdMoveLeft);
    AppendCommand(*menu, kCmdMoveRight);
    menu->AppendMenu(MF_SEPARATOR);
  }
  if (menuFlags_ & kMenuScale) {
    AppendCommand(*menu, kCmdScaleOut);
    AppendCommand(*menu, kCmdScaleIn);
    AppendCommand(*menu, kCmdFullScale);
    AppendCommand(*menu, kCmdMoveUp);
    AppendCommand(*menu, kCmdMoveDown);
    menu->AppendMenu(MF_SEPARATOR);
  }
}

void KalimoEngine::AddActionMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  if (menuFlags_ & kMenuMeasures) AppendCommand(*menu, kCmdMeasures);
}

void KalimoEngine::AddToolsMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  AppendCommand(*menu, kCmdOptions);
}

Graph* KalimoEngine::CellGraph(int page, int row, int column, DisplayManager* dm) const {
  // The tests run from page to row to column, since each count is asked for with indices already
  // checked. A page with 2 rows accepts rows 0 and 1; row 2 or -1 gives null.
  if (!dm || page < 0 || page >= dm->GetPageCount() || row < 0 || row >= dm->GetRowCount(page) || column < 0 ||
      column >= dm->GetColumnCount(page, row)) {
    return nullptr;
  }
  return dm->GetGraph(page, row, column);
}

int KalimoEngine::OnContextMenu(int page, int row, int column, int x, int y, DisplayManager* dm) {
  if (!dm || !menusBuilt_ || row == -1 || column == -1) return 0;
  Graph* graph = CellGraph(page, row, column, dm);
  // Owned here so that every return deletes it.
  auto popup = std::make_unique<CMenu>();
  popup->CreatePopupMenu();
  // Stays 0 for an empty cell, so no menu appears there although the method still returns 1.
  int show = 0;
  if (graph) {
    // The program's items come first, and a return of 0 keeps the whole menu from being shown.
    show = AddContextMenuItems(popup.get(), page, row, column, x, y, dm);
    // The type test is what makes the static_cast below valid.
    if (graph->GetType() == kSignalOscillogram) {
      const DataSignal* signal = static_cast<GraphSignal*>(graph)->GetSignal();
      // An oscillogram without a signal ends here with 0 and no menu, even though items may
      // already have been added.
      if (!signal) return 0;
      // The playback item is offered only for the signal types PlaysBack lists.
      if (PlaysBack(signal->GetDescriptor().type)) AppendCommand(*popup, kCmdPlayback);
    }
    AppendCommand(*popup, kCmdCopy);
    popup->AppendMenu(MF_SEPARATOR);
    AppendCommand(*popup, kCmdProperties);
  }
  if (show) {
    const UINT chosen = popup->TrackPopupMenu(TPM_LEFTALIGN, x, y, viewWindow_);
    if (chosen) RunEngineCommand(*this, chosen);
  }
  return 1;
}

// Adds nothing but returns 1, so the menu is shown with the items of OnContextMenu alone.
int KalimoEngine::AddContextMenuItems(CMenu*, int, int, int, int, int, DisplayManager*) { return 1; }

// Button 2 works as a toggle, because OnPlayback aborts a playback that is already running. Other
// buttons do nothing, and the result is 1 in every case.
int KalimoEngine::OnJoystickButton(int button, int) {
  if (button == 1) {
    RecordIntoNewDocument();
  } else if (button == 2) {
    OnPlayback();
  }
  return 1;
}
