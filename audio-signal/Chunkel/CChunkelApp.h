// The editor's application: start-up, About, Open and Help, the filter that turns the batch
// worker's progress messages into the status pane and the batch bar, and the timer that follows
// a playback while it runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CWinApp.h"

namespace chunkel {

class CChunkelDoc;
class CChunkelView;
class CMainFrame;
class LibToolsRegistry;

class CChunkelApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CChunkelApp, CWinApp)

 public:
  CChunkelApp();
  ~CChunkelApp() override;

  // The arguments used instead of the process's (tests).
  void SetArguments(std::vector<std::string> arguments);

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The application's commands (New, Open, Help, About); TRUE when handled.
  BOOL OnCommand(UINT id);
  void OnAppAbout();
  void OnFileOpen();
  void OnHelp();
  // Every 50 ms of a playback: the playback position reaches the playback bar. FALSE once
  // nothing plays any more.
  BOOL OnPlaybackTimer();
  // InitInstance, then the event loop; the exit code.
  int RunProgram();

  // "Chunkel Help.pdf" beside the running program.
  static std::string HelpFilePath();

  CMainFrame* GetMainFrame() const;
  CChunkelView* GetView() const;
  CChunkelDoc* GetChunkelDocument() const;
  LibToolsRegistry* GetRegistry() const { return registry_.get(); }

 private:
  std::unique_ptr<LibToolsRegistry> registry_;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
};

}  // namespace chunkel
