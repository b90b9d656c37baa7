/*
 * Builds the recorder's window furniture and routes its commands. OnCreate makes the tool bar and
 * status bar, fills the menus, attaches them to the frame and installs the keys, giving up with -1
 * if either bar fails. Commands then go to the active view, the application and the base frame in
 * turn, stopping at the first that takes them. The menus are members of the frame, so the frame
 * must let go of them before they are destroyed.
 */
#include "CMainFrame.h"

#include "CCapturoApp.h"
#include "CCapturoView.h"
#include "Trace.h"

namespace capturo {
namespace {

constexpr UINT kVkEscape = 0x1B;

const UINT kIndicators[CMainFrame::kPaneCount] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR,
                                                  ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
const int kWidths[CMainFrame::kPaneCount] = {50, 160, 60, 80, 80, 10};

}  // namespace

// Members are destroyed after this body but before the CFrameWnd part, which would otherwise still
// refer to a dead menu.
CMainFrame::~CMainFrame() {
  // The menu bar shows the frame's own menu: it leaves before the menu does.
  SetMenu(nullptr);
}

const std::vector<UINT>& CMainFrame::ToolBarCommands() {
  // The list order is the button order, with ID_SEPARATOR dividing the groups. Being a function
  // static, it is built on the first call and the returned reference stays valid.
  static const std::vector<UINT> commands = {
      kCmdNew,          kCmdFileSave,     ID_SEPARATOR,         kCmdStart,        kCmdStop,
      ID_SEPARATOR,     kCmdSettings,     kCmdAirflowCalibration, ID_SEPARATOR,   kCmdRegisterSoprano,
      kCmdRegisterVeryHigh, kCmdRegisterHigh, kCmdRegisterMedium, kCmdRegisterLow};
  return commands;
}

const std::vector<ACCEL>& CMainFrame::KeyTable() {
  // The flags are 0, so no entry asks for Ctrl, Alt or Shift. The keys must agree with the hints
  // after the tab in the OnCreate menu texts, which are display text only.
  static const std::vector<ACCEL> keys = {
      {0, 'C', kCmdAirflowCalibration}, {0, 'R', kCmdStart}, {0, 'S', kCmdSettings}, {0, kVkEscape, kCmdStop}};
  return keys;
}

const int* CMainFrame::PaneWidths() { return kWidths; }

int CMainFrame::OnCreate() {
  if (!CreateToolBar(ToolBarCommands())) {
    torvi::TraceText("Failed to create toolbar\n");
    return -1;
  }
  if (!CreateStatusBar(kIndicators, kPaneCount)) {
    torvi::TraceText("Failed to create status bar\n");
    return -1;
  }
  // Only pane 0 takes up spare width; the others keep the widths from the table.
  for (int pane = 0; pane < kPaneCount; ++pane) {
    SetPaneInfo(pane, kIndicators[pane], pane == 0 ? SBPS_STRETCH : SBPS_NORMAL, kWidths[pane]);
  }
  file_.CreatePopupMenu();
  file_.AppendMenu(MF_STRING, kCmdNew, "&New");
  file_.AppendMenu(MF_STRING, kCmdFileSave, "&Save");
  file_.AppendMenu(MF_SEPARATOR);
  file_.AppendMenu(MF_STRING, kCmdPrint, "&Print...");
  file_.AppendMenu(MF_STRING, kCmdPrintPreview, "Print Pre&view");
  file_.AppendMenu(MF_STRING, kCmdPrintSetup, "P&rint Setup...");
  file_.AppendMenu(MF_SEPARATOR);
  file_.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  record_.CreatePopupMenu();
  record_.AppendMenu(MF_STRING, kCmdStart, "&Start\tR");
  record_.AppendMenu(MF_STRING, kCmdStop, "S&top\tEsc");
  record_.AppendMenu(MF_SEPARATOR);
  record_.AppendMenu(MF_STRING, kCmdSettings, "Se&ttings...\tS");
  record_.AppendMenu(MF_STRING, kCmdAirflowCalibration, "Airflow &calibration\tC");
  f0_.CreatePopupMenu();
  f0_.AppendMenu(MF_STRING, kCmdRegisterLow, "&Low");
  f0_.AppendMenu(MF_STRING, kCmdRegisterMedium, "&Medium");
  f0_.AppendMenu(MF_STRING, kCmdRegisterHigh, "&High");
  f0_.AppendMenu(MF_STRING, kCmdRegisterVeryHigh, "&Very high");
  f0_.AppendMenu(MF_STRING, kCmdRegisterSoprano, "S&oprano");
  help_.CreatePopupMenu();
  help_.AppendMenu(MF_STRING, kCmdAbout, "&About Capturo...");
  // The bar is given pointers to the popup members, not temporaries, so they live as long as the
  // frame does.
  menu_.CreateMenu();
  menu_.AppendMenu(MF_POPUP, &file_, "&File");
  menu_.AppendMenu(MF_POPUP, &record_, "&Record");
  menu_.AppendMenu(MF_POPUP, &f0_, "F&0");
  menu_.AppendMenu(MF_POPUP, &help_, "&?");
  SetMenu(&menu_);
  SetAccelerators(KeyTable());
  return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  // The cast gives null when there is no active view or it is of another type, and the command
  // then moves on to the application.
  if (auto* view = dynamic_cast<CCapturoView*>(GetActiveView()); view && view->OnCommand(id, 0)) return TRUE;
  if (auto* app = dynamic_cast<CCapturoApp*>(CWinApp::GetApp()); app && app->OnCommand(id)) return TRUE;
  return CFrameWnd::OnCmdMsg(id);
}

// Unlike OnCmdMsg, this route leaves out the application: what the view does not handle goes
// straight to the base frame.
BOOL CMainFrame::OnUpdateCmdUI(CCmdUI* state) {
  if (auto* view = dynamic_cast<CCapturoView*>(GetActiveView()); view && view->OnUpdateCmdUI(state)) return TRUE;
  return CFrameWnd::OnUpdateCmdUI(state);
}

}  // namespace capturo
