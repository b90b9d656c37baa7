/*
 * Registers the frame's three messages, turns the installer's one into a quit and answers the
 * About command itself.
 */
#include "CMainFrame.h"

#include "CTrayletApp.h"
#include "CWinApp.h"
#include "RegisteredMessages.h"

namespace traylet {

namespace {

constexpr UINT kCmdAbout = 57664;

}  // namespace

CMainFrame::CMainFrame()
    : installMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL")),
      popupMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPUP")),
      popedMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPED")) {}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  // A failed registration gives 0, which is also WM_NULL's number; without the test such messages
  // would end the program.
  if (msg != nullptr && installMessage_ != 0 && msg->message == installMessage_) {
    PostQuitMessage(0);
    return TRUE;
  }
  return FALSE;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  if (id == kCmdAbout) {
    CTrayletApp::OnAppAbout();
    return TRUE;
  }
  return CFrameWnd::OnCmdMsg(id);
}

}  // namespace traylet
