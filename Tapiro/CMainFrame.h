// The sound-card recorder's main frame: tool bar 128 (start, stop, recall and calibrate, the
// five F0 registers), the status bar with the message pane and the Caps, Num and Scroll Lock
// panes, menu 128 and the key table 128. Its own namespace keeps it apart from the analysis
// programs' frame of the same name, which the shared library carries.
#pragma once

#include <vector>

#include "CFrameWnd.h"
#include "CMenu.h"

namespace tapiro {

// The recorder's commands.
enum Command : UINT {
  kCmdStart = 5320,
  kCmdStop = 5321,
  kCmdCalibrate = 5328,
  kCmdRecall = 5329,
  kCmdRegisterLow = 5350,
  kCmdRegisterMedium = 5351,
  kCmdRegisterHigh = 5352,
  kCmdRegisterVeryHigh = 5353,
  kCmdRegisterSoprano = 5354,
  kCmdProperties = 32000,
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileSave = 57603,
  kCmdEditCut = 57635,
  kCmdEditUndo = 57643,
  kCmdAbout = 57664,
};

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  CMainFrame() = default;
  ~CMainFrame() override;

  static const std::vector<UINT>& ToolBarCommands();
  static const std::vector<ACCEL>& KeyTable();
  static const UINT* Indicators(int* count);

  int OnCreate() override;
  // The view's commands first (when it takes them), then the application's.
  BOOL OnCmdMsg(UINT id) override;
  // The view decides the states of its commands.
  BOOL OnUpdateCmdUI(CCmdUI* state) override;

 private:
  CMenu menu_;
  CMenu help_;
};

}  // namespace tapiro
