// The application of every analysis program: start-up (profile "Torvi", four recent files, the
// single-document template of the program's document, frame and view, the command line), idle
// passes through the view and the engine, and the engine's message filter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CWinApp.h"

class CKalimoMFCView;
class CWnd;

class CKalimoMFCApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CKalimoMFCApp, CWinApp)

 public:
  // The About box, shown modally (the common dialogs install it).
  using AboutRunner = std::function<void(CWnd* parent)>;
  static void SetAboutBox(AboutRunner runner);

  explicit CKalimoMFCApp(const char* appName = nullptr);
  ~CKalimoMFCApp() override;

  // The arguments InitInstance processes (without the program's name); the program's own
  // command line when never set.
  void SetArguments(std::vector<std::string> arguments);

  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Commands of the application: 57664 About, 57601 Open, 57600 New, 57616 to 57631 the recent
  // files. TRUE when handled.
  BOOL OnCommand(UINT id);
  void OnAppAbout();
  void OnFileOpen();

  CKalimoMFCView* GetView() const { return view_; }
  void SetView(CKalimoMFCView* view) { view_ = view; }

 private:
  CKalimoMFCView* view_ = nullptr;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
};
