#include "CCapturoApp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "BusWindow.h"
#include "CAboutDlg.h"
#include "CCapturoDoc.h"
#include "CCapturoView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "DTBoard.h"
#include "LibMessageParser.h"
#include "LibRecorderArguments.h"
#include "LibRecorderClaim.h"
#include "LibRegistry.h"
#include "NamedMutex.h"
#include "RegisteredMessages.h"
#include "UserMessage.h"
#include "WindowHandles.h"

namespace {

constexpr UINT kCmdAbout = 57664;

}  // namespace

void SetStatusPaneText(CFrameWnd* frame, int pane, const char* format, ...) {
  if (!frame || !frame->HasStatusBar() || pane < 0 || pane >= 6) return;
  char text[128] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, 127, format, args);
  va_end(args);
  frame->SetPaneText(pane, text);
}

CCapturoApp::CCapturoApp() : CWinApp("Capturo"), commandLine_(std::make_unique<CCapturoCommandLineInfo>()) {
  const char* names[kMessageCount] = {"TORVIRECORDENDPOLL", "TORVIRECORDBRINGTOTOP", "TORVIRECORDHARDWARESETTING"};
  for (int i = 0; i < kMessageCount; ++i) messages_[i] = torvi::sys::RegisterWindowMessage(names[i]);
  // Opening and creating are one step, so two copies started together cannot both stay.
  bool existed = false;
  mutex_ = torvi::sys::NamedMutex::Create(kMutexName, true, &existed);
  if (existed) std::exit(-1);
}

CCapturoApp::~CCapturoApp() {
  registry_.reset();
  parser_.reset();
  commandLine_.reset();
}

void CCapturoApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

int CCapturoApp::ShowModeFor(const CCapturoCommandLineInfo& info) {
  if (info.GetMinimize()) return SW_SHOWMINIMIZED;
  // In a real-time mode the analysis program keeps the user's attention.
  if (info.GetRealtimeMode() != CCapturoCommandLineInfo::kNone) return SW_SHOWNOACTIVATE;
  return SW_SHOWMAXIMIZED;
}

BOOL CCapturoApp::InitInstance() {
  SetRegistryKey("Torvi");
  try {
    registry_ = std::make_unique<LibRegistry>("Kalimo");
  } catch (const std::exception&) {
    registry_.reset();
  }
  if (!registry_) {
    char text[160] = {};
    std::snprintf(text, sizeof text, "Cannot access to registry \\HKEY_CURRENT_USER\\Software\\%s\\%s", "Torvi",
                  "Kalimo");
    torvi::ShowUserMessage(text, m_pszAppName, torvi::MB_OK);
    return FALSE;
  }
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  if (const std::string foreign = ForeignRecorderArgument(arguments_, CCapturoCommandLineInfo::SwitchWords());
      !foreign.empty()) {
    ReportForeignRecorderArgument("Capturo", foreign, CCapturoCommandLineInfo::SwitchWords());
    PostQuitMessage(1);
    return FALSE;
  }
  LoadStdProfileSettings(4);
  parser_ = std::make_unique<LibMessageParser>();
  commandLine_->Parse(arguments_);
  m_nCmdShow = ShowModeFor(*commandLine_);
  AddDocTemplate(new CSingleDocTemplate(
      kTemplateId, [] { return new CCapturoDoc(); }, [] { return new capturo::CMainFrame(); },
      [] { return new CCapturoView(); }));
  // The shell command is always a new document; a document that refuses to open (no front end)
  // ends the start-up before its window is shown.
  if (!GetDocTemplate()->OpenDocumentFile(nullptr, FALSE) || !m_pMainWnd) {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    return FALSE;
  }
  m_pMainWnd->ShowWindow(m_nCmdShow);
  if (commandLine_->GetRealtimeMode() != CCapturoCommandLineInfo::kNone) BringWindowToTop(commandLine_->GetClientWindow());
  return TRUE;
}

BOOL CCapturoApp::OnIdle(LONG count) {
  // A live session whose program has gone ends as its end message would have ended it.
  if (m_pMainWnd && commandLine_->GetRealtimeMode() != CCapturoCommandLineInfo::kNone &&
      clientWatch_.ClientGone(commandLine_->GetClientWindow())) {
    m_pMainWnd->DestroyWindow();
    return FALSE;
  }
  if (CWinApp::OnIdle(count)) return TRUE;
  if (!view_) return FALSE;
  BOOL more = view_->OnIdle(count);
  // Passes follow each other until the buffers that were waiting are taken, as the class
  // library's loop runs them: the event loop wakes for a board notice however many buffers it
  // brought, and its own retry would cap the passes near 100 a second, fewer than a board
  // faster than real time delivers; the pool would overflow.
  CCapturoDoc* doc = view_->GetDocument();
  DTBoard* board = doc ? doc->GetBoard() : nullptr;
  for (int waiting = board ? board->GetPendingCount() : 0; more && waiting > 0; --waiting) {
    more = view_->OnIdle(++count);
  }
  return more;
}

BOOL CCapturoApp::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (parser_ && parser_->OnMessage(msg)) return TRUE;
  // The board's notices to the view and the joystick's buttons.
  if (view_ && view_->PreTranslateMessage(msg)) return TRUE;
  if (msg->message == messages_[kEndPoll]) {
    // Every program ending its own live session broadcasts the end: only the client this
    // recorder feeds may end it (or any, once the client is gone: it ended its session as it
    // quit), and an ordinary recording is ended by its user alone.
    if (m_pMainWnd && commandLine_->GetRealtimeMode() != CCapturoCommandLineInfo::kNone &&
        torvi::sys::WindowOwnerOrClosed(commandLine_->GetClientWindow(), msg->senderProcess)) {
      m_pMainWnd->DestroyWindow();
    }
    return TRUE;
  }
  // Every program broadcasts these to whichever recorder runs: only this recorder's client's
  // count (another program's register must not change the F0 of this one's take).
  const HWND client =
      commandLine_->GetRealtimeMode() != CCapturoCommandLineInfo::kNone ? commandLine_->GetClientWindow() : 0;
  if (msg->message == messages_[kBringToTop]) {
    if (m_pMainWnd && LibRecorderClaim::IsFromClient(msg->senderProcess, client)) {
      SetForegroundWindow(m_pMainWnd->GetSafeHwnd());
    }
  }
  if (msg->message == messages_[kHardwareSetting] && view_) {
    if (LibRecorderClaim::IsFromClient(msg->senderProcess, client)) {
      view_->OnHardwareSetting(static_cast<FOURCC>(msg->lParam), static_cast<int>(msg->wParam));
    }
    return TRUE;
  }
  if (msg->message == kBoardPoll && msg->lParam == DTBoard::kRepostMarker) {
    SetStatusPaneText(m_pMainWnd, 2, "Polling");
    SetStatusPaneText(m_pMainWnd, 3, "%u", static_cast<unsigned>(msg->wParam));
  }
  if (msg->message == kBoardOverrun) {
    SetStatusPaneText(m_pMainWnd, 2, "OVER RUN");
    SetStatusPaneText(m_pMainWnd, 5, "!!!");
  }
  return CWinApp::PreTranslateMessage(msg);
}

BOOL CCapturoApp::OnCommand(UINT id) {
  if (id == kCmdAbout) {
    CAboutDlg about(view_);
    about.DoModal();
    return TRUE;
  }
  return FALSE;
}
