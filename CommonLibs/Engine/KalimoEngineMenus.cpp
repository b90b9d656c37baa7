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

constexpr int kSignalOscillogram = 23;

enum Popup { kFile, kEdit, kView, kAction, kTools, kAbout, kPopupCount };

struct BarEntry {
  Popup popup;
  DWORD flag;
  const char* title;
};
const BarEntry kBar[kPopupCount] = {
    {kFile, KalimoEngine::kMenuFile, "&File"},       {kEdit, KalimoEngine::kMenuEdit, "&Edit"},
    {kView, KalimoEngine::kMenuView, "&View"},       {kAction, KalimoEngine::kMenuAction, "&Action"},
    {kTools, KalimoEngine::kMenuTools, "&Tools"},    {kAbout, KalimoEngine::kMenuAbout, "&?..."},
};

bool PlaysBack(FOURCC code) {
  return code == FourCC("wave") || code == FourCC("wav2") || code == FourCC("glo ") || code == FourCC("myo ");
}

}  // namespace

CMenu* KalimoEngine::BuildMenus(CWnd*) {
  if (!menusBuilt_) return nullptr;
  // Read again here: the constructor could only ask the base, so a program's own flags would
  // otherwise never reach its menus.
  GetMenuFlags(&menuFlags_);
  for (CMenu& popup : popups_) popup.CreatePopupMenu();

  CMenu& file = popups_[kFile];
  file.AppendMenu(MF_STRING, kCmdFileNew, "&New\tCtrl+N");
  file.AppendMenu(MF_STRING, kCmdFileOpen, "&Open...\tCtrl+O");
  file.AppendMenu(MF_STRING, kCmdFileSave, "&Save\tCrtl+S");
  file.AppendMenu(MF_STRING, kCmdFileSaveAs, "Save &As...");
  file.AppendMenu(MF_SEPARATOR);
  AddFileMenuItems(&file);
  file.AppendMenu(MF_SEPARATOR);
  file.AppendMenu(MF_STRING, kCmdPrint, "&Print...\tCtrl+P");
  file.AppendMenu(MF_STRING, kCmdPrintPreview, "Print Pre&view");
  file.AppendMenu(MF_STRING, kCmdPrintSetup, "P&rint Setup...");
  file.AppendMenu(MF_SEPARATOR);
  file.AppendMenu(MF_STRING | MF_GRAYED, kCmdRecentFile, "Recent File");
  file.AppendMenu(MF_SEPARATOR);
  file.AppendMenu(MF_STRING, kCmdExit, "E&xit");

  popups_[kEdit].AppendMenu(MF_STRING, kCmdCopy, "&Copy\tCtrl+C");
  AddEditMenuItems(&popups_[kEdit]);

  AddViewMenuItems(&popups_[kView]);
  popups_[kView].AppendMenu(MF_STRING, kCmdToolbar, "&Toolbar");
  popups_[kView].AppendMenu(MF_STRING, kCmdStatusBar, "&Status Bar");

  AddActionMenuItems(&popups_[kAction]);
  AddToolsMenuItems(&popups_[kTools]);
  popups_[kAbout].AppendMenu(MF_STRING, kCmdAbout, "&About...");

  // The frame's resource bar is replaced as a whole: its single entry would be deleted anyway.
  menuBar_.CreateMenu();
  for (const BarEntry& entry : kBar) {
    if (menuFlags_ & entry.flag) menuBar_.AppendMenu(MF_POPUP, &popups_[entry.popup], entry.title);
  }
  return &menuBar_;
}

void KalimoEngine::AddFileMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  if (menuFlags_ & kMenuRecorder) menu->AppendMenu(MF_STRING, kCmdRecord, "Start &Recorder\tR");
  if (menuFlags_ & kMenuPlayback) menu->AppendMenu(MF_STRING, kCmdPlayback, "&Playback\tP");
  menu->AppendMenu(MF_STRING, kCmdInformation, "&Information\tCrtl+I");
}

void KalimoEngine::AddEditMenuItems(CMenu*) {}

void KalimoEngine::AddViewMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  if (menuFlags_ & kMenuZoom) {
    menu->AppendMenu(MF_STRING, kCmdZoomOut, "Zoom Out\t[-]");
    menu->AppendMenu(MF_STRING, kCmdZoomIn, "Zoom In\t[+]");
    menu->AppendMenu(MF_STRING, kCmdFullPage, "Full page\t[*]");
    menu->AppendMenu(MF_STRING, kCmdMoveLeft, "Move Left\t[<-]");
    menu->AppendMenu(MF_STRING, kCmdMoveRight, "Move Right\t[->]");
    menu->AppendMenu(MF_SEPARATOR);
  }
  if (menuFlags_ & kMenuScale) {
    menu->AppendMenu(MF_STRING, kCmdScaleOut, "Scale Out\tCtrl+[-]");
    menu->AppendMenu(MF_STRING, kCmdScaleIn, "Scale In\tCtrl+[+]");
    menu->AppendMenu(MF_STRING, kCmdFullScale, "Full scale\tCtrl+[*]");
    menu->AppendMenu(MF_STRING, kCmdMoveUp, "Move Up\t[arrow up]");
    menu->AppendMenu(MF_STRING, kCmdMoveDown, "Move Down\t[arrow down]");
    menu->AppendMenu(MF_SEPARATOR);
  }
}

void KalimoEngine::AddActionMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  if (menuFlags_ & kMenuMeasures) menu->AppendMenu(MF_STRING, kCmdMeasures, "&Measures\tM");
}

void KalimoEngine::AddToolsMenuItems(CMenu* menu) {
  if (!menusBuilt_ || !menu) return;
  menu->AppendMenu(MF_STRING, kCmdOptions, "&Options...\tO");
}

Graph* KalimoEngine::CellGraph(int page, int row, int column, DisplayManager* dm) const {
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
  int show = 0;
  if (graph) {
    show = AddContextMenuItems(popup.get(), page, row, column, x, y, dm);
    if (graph->GetType() == kSignalOscillogram) {
      const DataSignal* signal = static_cast<GraphSignal*>(graph)->GetSignal();
      if (!signal) return 0;
      if (PlaysBack(signal->GetDescriptor().type)) popup->AppendMenu(MF_STRING, kCmdPlayback, "&Playback\tP");
    }
    popup->AppendMenu(MF_STRING, kCmdCopy, "&Copy\tCtrl+C");
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, kCmdProperties, "Properties...");
  }
  if (show) {
    const UINT chosen = popup->TrackPopupMenu(TPM_LEFTALIGN, x, y, viewWindow_);
    if (chosen) RunEngineCommand(*this, chosen);
  }
  return 1;
}

int KalimoEngine::AddContextMenuItems(CMenu*, int, int, int, int, int, DisplayManager*) { return 1; }

int KalimoEngine::OnJoystickButton(int button, int) {
  if (button == 1) {
    RecordIntoNewDocument();
  } else if (button == 2) {
    OnPlayback();
  }
  return 1;
}
