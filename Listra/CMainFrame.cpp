/*
 * Builds the frame's menu on creation and offers each command to the application first, then to
 * the base frame if it was not handled.
 */
#include "CMainFrame.h"

#include "CListraApp.h"

int CMainFrame::OnCreate() {
  if (CFrameWnd::OnCreate() == -1) return -1;
  menu_.CreateMenu();
  about_.CreatePopupMenu();
  about_.AppendMenu(MF_STRING, CListraApp::kCmdAbout, "About ...");
  menu_.AppendMenu(MF_POPUP, &about_, "&?");
  SetMenu(&menu_);
  return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  if (auto* app = dynamic_cast<CListraApp*>(CWinApp::GetApp()); app && app->OnCommand(id)) return TRUE;
  return CFrameWnd::OnCmdMsg(id);
}
