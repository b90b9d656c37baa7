// The playback server's main frame: menu 128 (one popup "&?" with About), no tool bar and no
// status bar. Its window is the one the requests' poll timer runs on.
#pragma once

#include "CFrameWnd.h"
#include "CMenu.h"

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  int OnCreate() override;
  // About goes to the application.
  BOOL OnCmdMsg(UINT id) override;

 private:
  CMenu menu_;
  CMenu about_;
};
