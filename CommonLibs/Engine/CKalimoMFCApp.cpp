#include "CKalimoMFCApp.h"

#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "KalimoEngine.h"
#include "UserMessage.h"

namespace {

CKalimoMFCApp::AboutRunner gAbout;

}  // namespace

void CKalimoMFCApp::SetAboutBox(AboutRunner runner) { gAbout = std::move(runner); }

CKalimoMFCApp::CKalimoMFCApp(const char* appName) : CWinApp(appName) {}

CKalimoMFCApp::~CKalimoMFCApp() = default;

void CKalimoMFCApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

BOOL CKalimoMFCApp::InitInstance() {
  SetRegistryKey("Torvi");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CKalimoMFCDoc(); }, [] { return new CMainFrame(); },
      [] { return new CKalimoMFCView(); }));
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  CCommandLineInfo info;
  ParseCommandLine(info, arguments_);
  return ProcessShellCommand(info);
}

BOOL CKalimoMFCApp::OnIdle(LONG count) {
  BOOL result = CWinApp::OnIdle(count);
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !engine->GetDocument()) return FALSE;
  for (CView* view : engine->GetDocument()->GetViews()) {
    if (auto* kalimoView = dynamic_cast<CKalimoMFCView*>(view)) result |= kalimoView->OnIdle();
  }
  return result;
}

BOOL CKalimoMFCApp::PreTranslateMessage(MSG* msg) {
  if (CWinApp::PreTranslateMessage(msg)) return TRUE;
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !engine->GetDocument()) return FALSE;
  return engine->PreTranslateMessage(msg) ? TRUE : FALSE;
}

BOOL CKalimoMFCApp::OnCommand(UINT id) {
  switch (id) {
    case 57664: OnAppAbout(); return TRUE;
    case 57601: OnFileOpen(); return TRUE;
    case 57600: OnFileNew(); return TRUE;
    default: break;
  }
  if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
    const std::size_t index = id - ID_FILE_MRU_FIRST;
    // A copy: opening the file reorders the list.
    if (index < GetRecentFiles().size()) OpenDocumentFile(std::string(GetRecentFiles()[index]).c_str());
    return TRUE;
  }
  return FALSE;
}

void CKalimoMFCApp::OnAppAbout() {
  if (gAbout) gAbout(view_);
}

void CKalimoMFCApp::OnFileOpen() {
  if (!KalimoEngine::Get()) CreateEngine();
  KalimoEngine* engine = KalimoEngine::Get();
  LibPatientInfo patient;
  LibFilePath chosen;
  if (CKalimoMFCDoc::RunFileDialog(true, &patient, &chosen, engine->GetDocFilter()) == torvi::IDOK) {
    OpenDocumentFile(chosen.GetFullPath());
  }
}
