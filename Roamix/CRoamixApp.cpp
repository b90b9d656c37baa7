/*
 * Starts the browser: InitInstance registers the document template, parses the arguments and lets
 * the shell command open the window, then joins the tree to the list's document. That join has to
 * come last, since frame, views and document exist only after ProcessShellCommand.
 */
#include "CRoamixApp.h"

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "CRoamixDoc.h"
#include "CRoamixView.h"
#include "CSingleDocTemplate.h"

namespace roamix {

CRoamixApp::CRoamixApp() : CWinApp("Roamix") {}

CRoamixApp::~CRoamixApp() = default;

void CRoamixApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

BOOL CRoamixApp::InitInstance() {
  // The 3-D controls need nothing here.
  m_nCmdShow = SW_SHOWMAXIMIZED;
  SetRegistryKey("Torvi");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CRoamixDoc(); }, [] { return new CMainFrame(); }, [] { return new CRoamixView(); }));
  // The process's own list starts with the program's name, which is dropped; arguments given
  // through SetArguments are taken whole, even when empty.
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  CCommandLineInfo info;
  ParseCommandLine(info, arguments_);
  if (!ProcessShellCommand(info)) return FALSE;
  // The tree sends its selections to the document of the list.
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
    if (auto* list = dynamic_cast<CRoamixView*>(frame->GetActiveView()))
      frame->GetTreePane()->SetRoamixDoc(dynamic_cast<CRoamixDoc*>(list->GetDocument()));
  }
  return TRUE;
}

// The event loop runs only after a successful start; otherwise the exit code comes from
// ExitInstance.
int CRoamixApp::RunProgram() {
  if (InitInstance()) return Run();
  return ExitInstance();
}

void CRoamixApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

}  // namespace roamix
