// The editor's main window: the form view with a toolbar of images above it and a status bar of
// four panes below (messages, then Caps Lock, Num Lock and Scroll Lock), menu 128 and its keys.
#pragma once

#include <vector>

#include "CFrameWnd.h"
#include "CMenu.h"

namespace chunkel {

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  CMainFrame();
  ~CMainFrame() override;

  static const std::vector<UINT>& ToolBarCommands();
  static const std::vector<ACCEL>& KeyTable();

  int OnCreate() override;
  // The view's commands first, then the application's.
  BOOL OnCmdMsg(UINT id) override;
  BOOL OnUpdateCmdUI(CCmdUI* state) override;
  // A batch still running is asked to stop, and waited for, before the window goes.
  BOOL OnClose() override;
  // The playback timer follows the open file's playback; it runs only while a playback does, so
  // an idle editor never wakes.
  void OnTimer(UINT id) override;
  void FollowPlayback();
  BOOL IsFollowingPlayback() const { return following_; }
  // Text of the message pane, shown at once.
  void SetStatusText(const char* text);
  void CenterOnScreen();

 private:
  CMenu menuBar_;
  CMenu fileMenu_;
  CMenu helpMenu_;
  BOOL following_ = FALSE;
};

}  // namespace chunkel
