/*
 * Builds the frame's menu in code, with About under "&?", and offers each command to the
 * application first, so that About reaches PlaybackServerApp::OnCommand before the frame's own
 * handling.
 */
#include "PlaybackServerFrame.h"

#include "PlaybackServerApp.h"

int PlaybackServerFrame::OnCreate() {
  if (CFrameWnd::OnCreate() == -1) return -1;
  menu_.CreateMenu();
  about_.CreatePopupMenu();
  about_.AppendMenu(MF_STRING, PlaybackServerApp::kCmdAbout, "About ...");
  menu_.AppendMenu(MF_POPUP, &about_, "&?");
  SetMenu(&menu_);
  return 0;
}

BOOL PlaybackServerFrame::OnCmdMsg(UINT id) {
  if (auto* app = dynamic_cast<PlaybackServerApp*>(CWinApp::GetApp()); app && app->OnCommand(id)) return TRUE;
  return CFrameWnd::OnCmdMsg(id);
}
