/*
 * Starts the editor and routes commands, batch progress and playback ticks to the view and the
 * document. Start-up registers the dialogs, the settings and the document template before it
 * processes the command line, which needs them to open the first document. Later calls reach the
 * view and the document by walking down from the main window, and each step of that walk can give
 * null.
 */
#include "CChunkelApp.h"

#include <QCoreApplication>
#include <QWidget>

#include "CChunkelDoc.h"
#include "CChunkelView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ChunkelCommands.h"
#include "ChunkelForm.h"
#include "DesktopOpener.h"
#include "DlgAboutBox.h"
#include "DlgOpenFile.h"
#include "DlgSplash.h"
#include "LibRCResources.h"
#include "LibToolsRegistry.h"
#include "UserMessage.h"

namespace chunkel {

namespace {

constexpr DWORD kHideReadOnly = 0x00000004;
constexpr DWORD kOverwritePrompt = 0x00000002;
// Results up to and including this value count as a failed open: 31 brings the error box, 32 does
// not.
constexpr int kLastShellError = 31;

}  // namespace

CChunkelApp::CChunkelApp() : CWinApp("Chunkel") {}

CChunkelApp::~CChunkelApp() = default;

// Must be called before InitInstance, which reads the list. The flag makes an empty list count as
// given, so the process's own arguments are not used in its place.
void CChunkelApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

BOOL CChunkelApp::InitInstance() {
  RegisterEditorDialogs();
  RegisterChunkelForm();
  SetRegistryKey("Zuvdev");
  registry_ = std::make_unique<LibToolsRegistry>("Chunkel", "Zuvdev");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CChunkelDoc(); }, [] { return new CMainFrame(); }, [] { return new CChunkelView(); }));
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    // The first entry of the process's list is by convention the program itself, not a document to
    // open.
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  CCommandLineInfo info;
  ParseCommandLine(info, arguments_);
  // A path given at start is opened in source format 0, which the reader refuses: the program
  // then starts with an empty document.
  if (!ProcessShellCommand(info)) return FALSE;
  // The splash was made before the main window showed: it stays in front of it.
  if (CChunkelView* view = GetView(); view != nullptr && view->GetSplash() != nullptr && view->GetSplash()->HasWindow()) {
    if (QWidget* splash = view->GetSplash()->Widget()) splash->raise();
  }
  return TRUE;
}

BOOL CChunkelApp::PreTranslateMessage(MSG* msg) {
  // The message's wParam is the number of files converted so far. It goes to the status pane as
  // text and to the batch bar as its position. The message is not consumed: the base class still
  // gets it.
  if (msg != nullptr && msg->message == WM_BATCH_PROGRESS && m_pMainWnd != nullptr) {
    const int converted = static_cast<int>(msg->wParam);
    const std::string text = FilesProcessedText(converted, msg->lParam == 1);
    if (CMainFrame* frame = GetMainFrame()) frame->SetStatusText(text.c_str());
    if (CChunkelView* view = GetView()) view->SetBatchPos(converted);
  }
  return CWinApp::PreTranslateMessage(msg);
}

BOOL CChunkelApp::OnCommand(UINT id) {
  switch (id) {
    case ID_APP_ABOUT: OnAppAbout(); return TRUE;
    case ID_FILE_OPEN: OnFileOpen(); return TRUE;
    case ID_HELP: OnHelp(); return TRUE;
    case ID_FILE_NEW: OnFileNew(); return TRUE;
    // FALSE leaves the command to the caller; the view has its own commands, such as Convert and
    // Play.
    default: return FALSE;
  }
}

void CChunkelApp::OnAppAbout() {
  DlgAboutBox about(4, "", nullptr);
  about.DoModal();
}

void CChunkelApp::OnFileOpen() {
  CChunkelView* view = GetView();
  if (view == nullptr) return;
  // The filter depends on the source format and extension held by the form, so without a view
  // there is nothing to open with.
  const std::string filter = view->GetOpenFilter();
  DlgOpenFile dialog(TRUE, nullptr, nullptr, kHideReadOnly | kOverwritePrompt, filter.c_str(), nullptr);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName();
  if (!path.empty()) OpenDocumentFile(path.c_str());
}

std::string CChunkelApp::HelpFilePath() {
  std::string folder = QCoreApplication::instance() != nullptr
                           ? QCoreApplication::applicationDirPath().toStdString()
                           : std::string(".");
  // A separator is added only where it is missing: "/opt/app" gives "/opt/app/Chunkel Help.pdf".
  // Without a Qt application object the path is "./Chunkel Help.pdf".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "Chunkel Help.pdf";
}

void CChunkelApp::OnHelp() {
  const std::string path = HelpFilePath();
  if (torvi::ui::OpenWithDesktop(path) <= kLastShellError)
    torvi::ShowUserMessage("Cannot open '" + path + "'", "Chunkel", torvi::MB_OK | torvi::MB_ICONHAND);
}

BOOL CChunkelApp::OnPlaybackTimer() {
  CChunkelView* view = GetView();
  if (view == nullptr) return FALSE;
  CChunkelDoc* doc = view->GetDocument();
  // The document reads the player's position first, so the bar shows the new value. The tick that
  // finds the end stops the player and still returns TRUE; FALSE comes at a later tick, when
  // nothing plays.
  const BOOL playing = doc != nullptr && doc->UpdatePlayback();
  view->UpdatePlayProgress();
  return playing;
}

int CChunkelApp::RunProgram() {
  if (InitInstance()) return Run();
  // A failed start skips the event loop but still takes its exit code from ExitInstance.
  return ExitInstance();
}

CMainFrame* CChunkelApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// Null while there is no main frame, or when the active view is of another class.
CChunkelView* CChunkelApp::GetView() const {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? dynamic_cast<CChunkelView*>(frame->GetActiveView()) : nullptr;
}

CChunkelDoc* CChunkelApp::GetChunkelDocument() const {
  CChunkelView* view = GetView();
  return view != nullptr ? view->GetDocument() : nullptr;
}

}  // namespace chunkel
