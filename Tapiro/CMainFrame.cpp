/*
 * Builds the recorder's window and routes its commands. OnCreate makes the tool bar, the status
 * bar and the menu in turn, from the static tables of buttons, panes and keys, and gives up with
 * -1 when either bar fails. A command goes to the active view, then to the application and last to
 * the base frame; button states are asked of the view and the base frame.
 */
#include "CMainFrame.h"

#include "CTapiroApp.h"
#include "CTapiroView.h"
#include "CView.h"
#include "Trace.h"

namespace tapiro {
namespace {

constexpr UINT kVkEscape = 0x1B;

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

}  // namespace

CMainFrame::~CMainFrame() {
  // The menu bar shows the frame's own menu: it leaves before the menu does.
  SetMenu(nullptr);
}

const std::vector<UINT>& CMainFrame::ToolBarCommands() {
  static const std::vector<UINT> commands = {
      kCmdStart,          kCmdStop,           ID_SEPARATOR,     kCmdRecall,        kCmdCalibrate,  ID_SEPARATOR,
      kCmdRegisterSoprano, kCmdRegisterVeryHigh, kCmdRegisterHigh, kCmdRegisterMedium, kCmdRegisterLow};
  return commands;
}

const std::vector<ACCEL>& CMainFrame::KeyTable() {
  static const std::vector<ACCEL> keys = {
      {0, 'C', kCmdCalibrate},           {0, 'R', kCmdStart},          {0, kVkEscape, kCmdStop},
      {FCONTROL, 'N', kCmdFileNew},      {FCONTROL, 'O', kCmdFileOpen}, {FCONTROL, 'S', kCmdFileSave},
      {FCONTROL, 'X', kCmdEditCut},      {FCONTROL, 'Z', kCmdEditUndo}};
  return keys;
}

const UINT* CMainFrame::Indicators(int* count) {
  // count may be null; otherwise it receives 4, the length of the returned table.
  if (count) *count = static_cast<int>(std::size(kIndicators));
  return kIndicators;
}

int CMainFrame::OnCreate() {
  if (!CreateToolBar(ToolBarCommands())) {
    torvi::TraceText("Failed to create toolbar\n");
    return -1;
  }
  int count = 0;
  const UINT* indicators = Indicators(&count);
  if (!CreateStatusBar(indicators, count)) {
    torvi::TraceText("Failed to create status bar\n");
    return -1;
  }
  SetPaneText(0, "Ready");
  // The popup is filled before the menu that refers to it, and both are members, so they outlast
  // this call.
  help_.CreatePopupMenu();
  help_.AppendMenu(MF_STRING, kCmdProperties, "&Properties");
  help_.AppendMenu(MF_SEPARATOR);
  help_.AppendMenu(MF_STRING, kCmdAbout, "&About...");
  menu_.CreateMenu();
  menu_.AppendMenu(MF_POPUP, &help_, "&?");
  SetMenu(&menu_);
  SetAccelerators(KeyTable());
  return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  // FALSE from the view lets the command travel on: kCmdAbout reaches CTapiroApp only when the
  // view has declined it.
  if (CView* view = dynamic_cast<CView*>(GetActiveView()); view && view->OnCommand(id, 0)) return TRUE;
  if (auto* app = dynamic_cast<CTapiroApp*>(CWinApp::GetApp()); app && app->OnCommand(id)) return TRUE;
  return CFrameWnd::OnCmdMsg(id);
}

BOOL CMainFrame::OnUpdateCmdUI(CCmdUI* state) {
  if (auto* view = dynamic_cast<CTapiroView*>(GetActiveView()); view && view->OnUpdateCmdUI(state)) return TRUE;
  return CFrameWnd::OnUpdateCmdUI(state);
}

}  // namespace tapiro
