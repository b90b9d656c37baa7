// The board recorder's main frame: tool bar 128 with the recording and front-end commands, the
// status bar of six plain panes (the board's name, the poll state, the buffers received, the
// overrun mark), its menu and keys. Its own namespace keeps it apart from the analysis programs'
// frame of the same name, which the shared library carries.
#pragma once

#include <vector>

#include "CFrameWnd.h"
#include "CMenu.h"

namespace capturo {

// The application's and the framework's commands the frame offers.
enum FrameCommand : UINT {
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileSave = 57603,
  kCmdPrintSetup = 57606,
  kCmdAbout = 57664,
};

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  static constexpr int kPaneCount = 6;

  CMainFrame() = default;
  ~CMainFrame() override;

  static const std::vector<UINT>& ToolBarCommands();
  static const std::vector<ACCEL>& KeyTable();
  // Pane widths in pixels; pane 0 stretches.
  static const int* PaneWidths();

  int OnCreate() override;
  // The view's commands first (when it takes them), then the application's.
  BOOL OnCmdMsg(UINT id) override;
  BOOL OnUpdateCmdUI(CCmdUI* state) override;

 private:
  CMenu menu_;
  CMenu file_;
  CMenu record_;
  CMenu f0_;
  CMenu help_;
};

}  // namespace capturo
