// The session browser's application: its window maximised, one document template over the
// browser's document, frame and document list. It takes no switch of its own.
#pragma once

#include <string>
#include <vector>

#include "CWinApp.h"

namespace roamix {

class CRoamixApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CRoamixApp, CWinApp)

 public:
  CRoamixApp();
  ~CRoamixApp() override;

  BOOL InitInstance() override;
  // The arguments after the program's name, instead of the process's own (tests).
  void SetArguments(std::vector<std::string> arguments);
  // InitInstance, then the event loop; the program's exit code.
  int RunProgram();

  // The common About box, modal.
  static void OnAppAbout();

 private:
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
};

}  // namespace roamix
