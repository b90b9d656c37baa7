// The application of every analysis program: start-up (profile "Torvi", four recent files, the
// single-document template of the program's document, frame and view, the command line), idle
// passes through the view and the engine, and the engine's message filter. A program is its
// engine (CreateEngine), its pages and its resources; its main is RunProgram:
//   Program [document]                    opens the document (or a recording) in a window
//   Program /p document [output.pdf]      prints its pages (beside the document unless named)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CWinApp.h"

class CKalimoMFCView;
class KalimoEngine;
class CWnd;

class CKalimoMFCApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CKalimoMFCApp, CWinApp)

 public:
  // The About box, shown modally (the common dialogs install it).
  using AboutRunner = std::function<void(CWnd* parent)>;
  static void SetAboutBox(AboutRunner runner);

  // `createEngine` makes the program's engine (its CreateEngine): a program's main names it, so
  // that the engine in the program's library is linked in; without it, CreateEngine is called.
  using EngineFactory = KalimoEngine* (*)();
  explicit CKalimoMFCApp(const char* appName = nullptr, EngineFactory createEngine = nullptr);
  // The program's engine, made when there is none yet.
  static KalimoEngine* MakeEngine();
  ~CKalimoMFCApp() override;

  // The arguments InitInstance processes (without the program's name); the program's own
  // command line when never set. With "/p" a second path names the PDF.
  void SetArguments(std::vector<std::string> arguments);

  // The whole run of a program: start-up, then the message loop until the last window closes.
  // A print from the command line ends at once: 0 with the PDF's path on standard output, 1 with
  // the failure and its reason on standard error; "/p" without a document is a usage error (2).
  // Without a display, anything but a print ends at once with 2 and says why.
  int RunProgram();

  BOOL InitInstance() override;
  BOOL ProcessShellCommand(CCommandLineInfo& info) override;
  BOOL OnIdle(LONG count) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Commands of the application: About, Open, New and the recent files. TRUE when handled.
  BOOL OnCommand(UINT id);
  void OnAppAbout();
  void OnFileOpen();

  CKalimoMFCView* GetView() const { return view_; }
  void SetView(CKalimoMFCView* view) { view_ = view; }

  // The PDF written by "/p", empty before; whether printing failed.
  const std::string& GetPrintedPdf() const { return printedPdf_; }
  bool PrintFailed() const { return printFailed_; }

 private:
  CKalimoMFCView* view_ = nullptr;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
  std::string pdfPath_;
  std::string printedPdf_;
  bool printFailed_ = false;
  bool usageError_ = false;
  std::string printFailure_;  // why, when the system says

  // Whether the command line asks for a print ("/p" or "/pt").
  bool PrintRequested();
};
