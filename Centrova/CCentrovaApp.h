// The manager's application: one manager at a time (the mutex "TORVICENTROVAMUTEX", held until
// the process ends), its window maximised, one document template over the manager's document,
// frame and program view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CWinApp.h"

class CView;
namespace torvi::sys {
class NamedMutex;
}

namespace centrova {

class CCentrovaApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CCentrovaApp, CWinApp)

 public:
  static constexpr const char* kMutexName = "TORVICENTROVAMUTEX";
  using ViewFactory = std::function<CView*()>;

  // The lower pane's view comes from the factory (the program list).
  explicit CCentrovaApp(ViewFactory makeView = nullptr);
  ~CCentrovaApp() override;

  // Start-up; FALSE with the quit code -1 when another manager runs (nothing is shown).
  BOOL InitInstance() override;
  // The arguments after the program's name, instead of the process's own (tests).
  void SetArguments(std::vector<std::string> arguments);
  // InitInstance, then the event loop; the program's exit code.
  int RunProgram();
  BOOL HoldsMutex() const;

  // The common About box, modal.
  static void OnAppAbout();

 private:
  ViewFactory makeView_;
  std::unique_ptr<torvi::sys::NamedMutex> mutex_;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
};

}  // namespace centrova
