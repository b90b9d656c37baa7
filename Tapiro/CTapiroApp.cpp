#include "CTapiroApp.h"

#include "BusWindow.h"
#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CTapiroDoc.h"
#include "CTapiroView.h"
#include "LibRecorderArguments.h"
#include "LibRecorderClaim.h"
#include "CView.h"
#include "RegisteredMessages.h"
#include "WindowHandles.h"

namespace {

constexpr UINT kCmdAbout = 57664;

}  // namespace

CTapiroApp::CTapiroApp() : CWinApp("Tapiro") {
  const char* names[kMessageCount] = {"UVOEOA",
                                      "UVOABORTACQ",
                                      "TORVIRECORDPOLL",
                                      "TORVIRECORDENDPOLL",
                                      "TORVIRECORDBRINGTOTOP",
                                      "TORVIRECORDHARDWARESETTING"};
  for (int i = 0; i < kMessageCount; ++i) messages_[i] = torvi::sys::RegisterWindowMessage(names[i]);
}

CTapiroApp::~CTapiroApp() = default;

void CTapiroApp::SetArguments(std::vector<std::string> arguments) {
  arguments_ = std::move(arguments);
  argumentsSet_ = true;
}

void CTapiroApp::SetViewOperations(ViewIdle idle, ViewHardwareSetting hardwareSetting, ViewMessage message) {
  viewIdle_ = std::move(idle);
  viewHardwareSetting_ = std::move(hardwareSetting);
  viewMessage_ = std::move(message);
}

int CTapiroApp::ShowModeFor(const CTapiroCommandLineInfo& info) {
  if (info.GetMinimize()) return SW_SHOWMINIMIZED;
  // In a real-time mode the analysis program keeps the user's attention.
  if (info.GetRealtimeMode() != CTapiroCommandLineInfo::kNone) return SW_SHOWNOACTIVATE;
  return SW_SHOWMAXIMIZED;
}

BOOL CTapiroApp::InitInstance() {
  SetRegistryKey("Torvi");
  LoadStdProfileSettings(0);
  if (!argumentsSet_) {
    arguments_ = CommandLineArguments();
    if (!arguments_.empty()) arguments_.erase(arguments_.begin());
  }
  if (const std::string foreign = ForeignRecorderArgument(arguments_, CTapiroCommandLineInfo::SwitchWords());
      !foreign.empty()) {
    ReportForeignRecorderArgument("Tapiro", foreign, CTapiroCommandLineInfo::SwitchWords());
    PostQuitMessage(1);
    return FALSE;
  }
  commandLine_.Parse(arguments_);
  m_nCmdShow = ShowModeFor(commandLine_);
  AddDocTemplate(new CSingleDocTemplate(
      kTemplateId, [] { return new CTapiroDoc(); }, [] { return new tapiro::CMainFrame(); },
      [] { return new CTapiroView(); }));
  // Whatever the parameters, the shell command is a new document.
  CCommandLineInfo shell;
  shell.m_nShellCommand = CCommandLineInfo::FileNew;
  if (!ProcessShellCommand(shell)) return FALSE;
  if (commandLine_.GetRealtimeMode() != CTapiroCommandLineInfo::kNone) BringWindowToTop(commandLine_.GetClientWindow());
  return TRUE;
}

BOOL CTapiroApp::OnIdle(LONG count) {
  // A live session whose program has gone ends as its end message would have ended it.
  if (commandLine_.GetRealtimeMode() != CTapiroCommandLineInfo::kNone &&
      clientWatch_.ClientGone(commandLine_.GetClientWindow())) {
    PostQuitMessage(0);
    return FALSE;
  }
  BOOL result = CWinApp::OnIdle(count);
  if (view_ && viewIdle_) result |= viewIdle_();
  return result;
}

BOOL CTapiroApp::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message == messages_[kEndPoll]) {
    // Every program ending its own live session broadcasts the end: only the client this
    // recorder feeds may end it (or any, once the client is gone: it ended its session as it
    // quit), and an ordinary recording is ended by its user alone.
    if (commandLine_.GetRealtimeMode() != CTapiroCommandLineInfo::kNone &&
        torvi::sys::WindowOwnerOrClosed(commandLine_.GetClientWindow(), msg->senderProcess)) {
      PostQuitMessage(0);
    }
    return TRUE;
  }
  // Every program broadcasts these to whichever recorder runs: only this recorder's client's
  // count (another program's register must not change the F0 of this one's take).
  if (msg->message == messages_[kBringToTop]) {
    if (m_pMainWnd && FromClient(*msg)) SetForegroundWindow(m_pMainWnd->GetSafeHwnd());
    return TRUE;
  }
  if (msg->message == messages_[kHardwareSetting]) {
    if (view_ && viewHardwareSetting_ && FromClient(*msg)) {
      viewHardwareSetting_(static_cast<FOURCC>(msg->lParam), static_cast<int>(msg->wParam));
    }
    return TRUE;
  }
  if (view_ && viewMessage_ && viewMessage_(msg)) return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

bool CTapiroApp::FromClient(const MSG& msg) const {
  const HWND client = commandLine_.GetRealtimeMode() != CTapiroCommandLineInfo::kNone ? commandLine_.GetClientWindow() : 0;
  return LibRecorderClaim::IsFromClient(msg.senderProcess, client);
}

BOOL CTapiroApp::OnCommand(UINT id) {
  if (id == kCmdAbout) {
    CAboutDlg about(view_);
    about.DoModal();
    return TRUE;
  }
  return FALSE;
}
