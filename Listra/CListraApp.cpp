/*
 * Runs the playback server as a single instance. The constructor tries for the mutex, and
 * RunProgram starts the window and message loop only if it was obtained. From then on
 * PreTranslateMessage passes registered messages to the active document, while OnIdle lets it
 * report progress between messages.
 */
#include "CListraApp.h"

#include "CAboutDlg.h"
#include "CListraDoc.h"
#include "CListraView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "NamedMutex.h"
#include "RegisteredMessages.h"

CListraApp::CListraApp()
    : CWinApp("Listra"),
      hear32_(torvi::sys::RegisterWindowMessage("TORVIHEAR32")),
      start_(torvi::sys::RegisterWindowMessage("TORVIHEARSTART")),
      abort_(torvi::sys::RegisterWindowMessage("TORVIHEARABORT")),
      install_(torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL")) {
  mutex_ = torvi::sys::NamedMutex::Create("TORVIHEARMUTEX", true);
  // Ownership at once or never: another server holds the mutex.
  if (mutex_ && mutex_->Wait(0) != torvi::sys::WaitResult::Acquired) mutex_.reset();
}

CListraApp::~CListraApp() = default;

bool CListraApp::OwnsServerMutex() const { return mutex_ != nullptr; }

// Ends only the claim to the name: the message loop runs on until a quit message is posted.
void CListraApp::ReleaseServerMutex() { mutex_.reset(); }

int CListraApp::RunProgram() {
  if (!OwnsServerMutex()) return -1;
  if (!InitInstance()) return ExitInstance();
  return Run();
}

BOOL CListraApp::InitInstance() {
  // Must precede ProcessShellCommand, which opens the first document and shows its frame.
  m_nCmdShow = SW_SHOWMINNOACTIVE;
  AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CListraDoc(); }, [] { return new CMainFrame(); }, [] { return new CListraView(); }));
  CCommandLineInfo info;
  std::vector<std::string> arguments = CommandLineArguments();
  if (!arguments.empty()) arguments.erase(arguments.begin());
  ParseCommandLine(info, arguments);
  return ProcessShellCommand(info);
}

CListraDoc* CListraApp::GetActiveDocument() const {
  return GetDocTemplate() ? dynamic_cast<CListraDoc*>(GetDocTemplate()->GetDocument()) : nullptr;
}

BOOL CListraApp::OnIdle(LONG count) {
  const BOOL result = CWinApp::OnIdle(count);
  // Polled whatever the base class answers, and without asking for further idle passes.
  if (CListraDoc* document = GetActiveDocument()) document->PollPosition();
  return result;
}

// A request handled by the document stops here with TRUE. Without a document it goes on to the
// base class, as does the install message, even though it has posted the quit. The numbers are
// known only at run time, hence comparisons instead of a switch.
BOOL CListraApp::PreTranslateMessage(MSG* msg) {
  // Only registered numbers are the protocol's.
  if (msg->message >= torvi::sys::kFirstRegisteredMessage) {
    CListraDoc* document = GetActiveDocument();
    if (msg->message == hear32_) {
      if (document) {
        document->PlayLegacyRequest();
        return TRUE;
      }
    } else if (msg->message == start_) {
      if (document) {
        document->PlayRequest();
        return TRUE;
      }
    } else if (msg->message == abort_) {
      if (document) {
        document->AbortPlayback();
        return TRUE;
      }
    } else if (msg->message == install_) {
      PostQuitMessage(0);
    }
  }
  return CWinApp::PreTranslateMessage(msg);
}

BOOL CListraApp::OnCommand(UINT id) {
  if (id != kCmdAbout) return FALSE;
  CAboutDlg dialog(GetDocTemplate() ? GetDocTemplate()->GetView() : nullptr);
  dialog.DoModal();
  return TRUE;
}
