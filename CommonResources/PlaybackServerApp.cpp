/*
 * Runs a playback server from the single-instance check to the exit code. The constructor takes
 * the mutex, RunProgram tests it and InitInstance opens the document, and from then on messages
 * and idle passes are handed to that document. Requests are caught in PreTranslateMessage, before
 * normal dispatch.
 */
#include "PlaybackServerApp.h"

#include "CAboutDlg.h"
#include "CSingleDocTemplate.h"
#include "CView.h"
#include "NamedMutex.h"
#include "PlaybackServerDoc.h"
#include "RegisteredMessages.h"

PlaybackServerApp::PlaybackServerApp(const char* name)
    : CWinApp(name),
      hear32_(torvi::sys::RegisterWindowMessage("TORVIHEAR32")),
      start_(torvi::sys::RegisterWindowMessage("TORVIHEARSTART")),
      abort_(torvi::sys::RegisterWindowMessage("TORVIHEARABORT")),
      install_(torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL")) {
  mutex_ = torvi::sys::NamedMutex::Create("TORVIHEARMUTEX", true);
  // Ownership at once or never: another server holds the mutex.
  if (mutex_ && mutex_->Wait(0) != torvi::sys::WaitResult::Acquired) mutex_.reset();
}

PlaybackServerApp::~PlaybackServerApp() = default;

// A null mutex_ covers a failed creation, a mutex held elsewhere and one given up through
// ReleaseServerMutex.
bool PlaybackServerApp::OwnsServerMutex() const { return mutex_ != nullptr; }

void PlaybackServerApp::ReleaseServerMutex() { mutex_.reset(); }

int PlaybackServerApp::RunProgram() {
  if (!OwnsServerMutex()) return -1;
  if (!InitInstance()) return ExitInstance();
  return Run();
}

BOOL PlaybackServerApp::InitInstance() {
  m_nCmdShow = SW_SHOWMINNOACTIVE;
  AddDocTemplate(MakeDocTemplate());
  CCommandLineInfo info;
  std::vector<std::string> arguments = CommandLineArguments();
  // The first argument is dropped so that the program's own name is not parsed as a file to open.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  ParseCommandLine(info, arguments);
  return ProcessShellCommand(info);
}

PlaybackServerDoc* PlaybackServerApp::GetServerDocument() const {
  return GetDocTemplate() ? dynamic_cast<PlaybackServerDoc*>(GetDocTemplate()->GetDocument()) : nullptr;
}

BOOL PlaybackServerApp::OnIdle(LONG count) {
  // The base class alone decides whether more idle passes follow; polling does not change its
  // answer.
  const BOOL result = CWinApp::OnIdle(count);
  if (PlaybackServerDoc* document = GetServerDocument()) document->PollPosition();
  return result;
}

BOOL PlaybackServerApp::PreTranslateMessage(MSG* msg) {
  PlaybackServerDoc* document = GetServerDocument();
  // Only registered numbers are the protocol's.
  if (msg->message >= torvi::sys::kFirstRegisteredMessage) {
    // The numbers are assigned at run time, so they are compared one by one and not in a switch.
    // Without a document a request is not consumed and goes on to the base class.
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
        document->AbortPlaybackFor(msg->senderProcess);
        return TRUE;
      }
    } else if (msg->message == install_) {
      if (OnManagerInstall()) return TRUE;
    }
  } else if (document && document->OnOutputMessage(msg->message)) {
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

BOOL PlaybackServerApp::OnCommand(UINT id) {
  if (id != kCmdAbout) return FALSE;
  CAboutDlg dialog(GetDocTemplate() ? GetDocTemplate()->GetView() : nullptr);
  dialog.DoModal();
  return TRUE;
}
