// The manager's main frame: status bar, a toolbar with the About button, menu 128, and a static
// splitter whose upper pane (100 pixels high) shows the services and whose lower pane the
// programs. It answers the suite's requests to come to the front and to close for an installer.
#pragma once

#include <array>
#include <memory>

#include "CFrameWnd.h"
#include "CImageList.h"
#include "CMenu.h"
#include "CServiceView.h"
#include "CSplitterWnd.h"
#include "ProgramEntry.h"

class LibRegistry;

namespace centrova {

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  static constexpr std::size_t kProgramCapacity = 30;
  static constexpr int kServicePaneHeight = 100;
  static constexpr UINT kCmdSplit = 57653;

  // Registers "TORVIMANAGERPOPUP", "TORVIMANAGERPOPED" and "TORVIMANAGERINSTALL", in that order,
  // and makes the process's registry object for the instance "Kalimo".
  CMainFrame();
  ~CMainFrame() override;

  UINT GetPopupMessage() const { return popupMessage_; }
  UINT GetPopedMessage() const { return popedMessage_; }
  UINT GetInstallMessage() const { return installMessage_; }

  // The program table that the program list fills.
  std::array<ProgramEntry, kProgramCapacity>& Programs() { return programs_; }
  int& ProgramCount() { return programCount_; }
  // The program list's images: 32 x 32, and 12 x 16 for the small-icon mode.
  CImageList& LargeImages() { return largeImages_; }
  CImageList& SmallImages() { return smallImages_; }
  CSplitterWnd& Splitter() { return splitter_; }
  CServiceView* GetServicePane() const { return services_.get(); }

  int OnCreate() override;
  BOOL OnCreateClient(CWnd* view) override;
  BOOL OnCmdMsg(UINT id) override;
  // "TORVIMANAGERPOPUP": answered with "TORVIMANAGERPOPED" (0, 0) to the window its first
  // parameter names; the frame shows maximised and in front, then the default processing.
  // "TORVIMANAGERINSTALL": the program ends with exit code -1 (answers 1, nothing more).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  UINT popupMessage_ = 0;
  UINT popedMessage_ = 0;
  UINT installMessage_ = 0;
  std::array<ProgramEntry, kProgramCapacity> programs_{};
  int programCount_ = 0;
  CImageList largeImages_;
  CImageList smallImages_;
  std::unique_ptr<LibRegistry> registry_;
  CMenu menuBar_;
  CMenu fileMenu_;
  CMenu viewMenu_;
  CMenu helpMenu_;
  std::unique_ptr<CServiceView> services_;
  // Declared last, so it goes first: the panes' views leave it before they end.
  CSplitterWnd splitter_;
};

}  // namespace centrova
