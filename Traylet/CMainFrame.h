// The task-bar icon's main frame, never shown. Its filter ends the program when an installer
// asks ("TORVIMANAGERINSTALL"); the manager's answer "TORVIMANAGERPOPED" is registered and left
// alone.
#pragma once

#include "CFrameWnd.h"
#include "WindowMessage.h"

namespace traylet {

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  // Registers "TORVIMANAGERINSTALL", "TORVIMANAGERPOPUP" and "TORVIMANAGERPOPED", in that order.
  CMainFrame();

  UINT GetInstallMessage() const { return installMessage_; }
  UINT GetPopupMessage() const { return popupMessage_; }
  UINT GetPopedMessage() const { return popedMessage_; }

  // "TORVIMANAGERINSTALL": the program ends with exit code 0 and the message goes no further
  // (TRUE); every other message goes on.
  BOOL PreTranslateMessage(MSG* msg);
  BOOL OnCmdMsg(UINT id) override;

 private:
  UINT installMessage_ = 0;
  UINT popupMessage_ = 0;
  UINT popedMessage_ = 0;
};

}  // namespace traylet
