#include "CCentrovaApp.h"

#include "CAboutDlg.h"
#include "CCentrovaDoc.h"
#include "CCentrovaView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "NamedMutex.h"

namespace centrova {

CCentrovaApp::CCentrovaApp(ViewFactory makeView) : CWinApp("Centrova"), makeView_(std::move(makeView)) {
  if (!makeView_) makeView_ = [] { return new CCentrovaView(); };
}

CCentrovaApp::~CCentrovaApp() = default;

void CCentrovaApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

BOOL CCentrovaApp::InitInstance() {
  // Hosting ActiveX controls and the 3-D controls need nothing here.

  // Owned from its creation and held until the process ends: a second manager finds it taken
  // and leaves before any window exists. A dead manager's mutex is free again.
  mutex_ = torvi::sys::NamedMutex::Create(kMutexName, true);
  if (!mutex_ || mutex_->Wait(0) != torvi::sys::WaitResult::Acquired) {
    mutex_.reset();
    PostQuitMessage(-1);
    return FALSE;
  }

  m_nCmdShow = SW_SHOWMAXIMIZED;
  SetRegistryKey("Torvi");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CCentrovaDoc(); }, [] { return new CMainFrame(); }, makeView_));
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  CCommandLineInfo info;
  ParseCommandLine(info, arguments_);
  return ProcessShellCommand(info);
}

int CCentrovaApp::RunProgram() {
  if (InitInstance()) return Run();
  return ExitInstance();
}

BOOL CCentrovaApp::HoldsMutex() const { return mutex_ && mutex_->IsOwned() ? TRUE : FALSE; }

void CCentrovaApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

}  // namespace centrova
