/*
 * Starts the hidden program and runs its message loop: RunProgram calls InitInstance, which
 * registers the document template and then processes the arguments. SetArguments must come before
 * that to have any effect. Messages go to the frame's filter first, then to the base class.
 */
#include "CTrayletApp.h"

#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CTrayletDoc.h"
#include "CTrayletView.h"
#include "TrayletAboutDlg.h"

namespace traylet {

CTrayletApp::CTrayletApp(ViewFactory makeView) : CWinApp("Traylet"), makeView_(std::move(makeView)) {
  if (!makeView_) makeView_ = [] { return new CTrayletView(); };
}

void CTrayletApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

BOOL CTrayletApp::InitInstance() {
  SetRegistryKey("Torvi");
  LoadStdProfileSettings(0);
  // Nothing of the program shows but its icon.
  m_nCmdShow = SW_HIDE;
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CTrayletDoc(); }, [] { return new CMainFrame(); }, makeView_));
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    // Entry 0 is the program's name and must not be parsed as an argument.
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  CCommandLineInfo info;
  ParseCommandLine(info, arguments_);
  return ProcessShellCommand(info);
}

BOOL CTrayletApp::PreTranslateMessage(MSG* msg) {
  // Until a CMainFrame is the main window the cast gives null and the base class filters alone.
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame != nullptr && frame->PreTranslateMessage(msg))
    return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

int CTrayletApp::RunProgram() {
  if (InitInstance()) return Run();
  return ExitInstance();
}

void CTrayletApp::OnAppAbout() {
  CTrayletAboutDlg about;
  about.DoModal();
}

}  // namespace traylet
