// The task-bar icon's application: its frame stays hidden; the view owns the icon. Every message
// passes the frame's filter first, which ends the program for an installer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CWinApp.h"

class CView;

namespace traylet {

class CTrayletApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CTrayletApp, CWinApp)

 public:
  using ViewFactory = std::function<CView*()>;

  // The view comes from the factory (the icon's view by default).
  explicit CTrayletApp(ViewFactory makeView = nullptr);

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The arguments after the program's name, instead of the process's own (tests).
  void SetArguments(std::vector<std::string> arguments);
  // InitInstance, then the event loop; the program's exit code.
  int RunProgram();

  // The About box, modal.
  static void OnAppAbout();

 private:
  ViewFactory makeView_;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
};

}  // namespace traylet
