/*
 * Builds the manager's window and answers the suite's registered messages. OnCreate makes the
 * toolbar, the status bar and the menus; OnCreateClient splits the client area between its own
 * service pane and the view it is given. The registry object made in the constructor, the program
 * table and the image lists live as long as the frame, and the views work on them.
 */
#include "CMainFrame.h"

#include "BusWindow.h"
#include "CCentrovaApp.h"
#include "CServiceView.h"
#include "CView.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "Trace.h"

namespace centrova {

namespace {

constexpr UINT kCmdAbout = 57664;

}  // namespace

CMainFrame::CMainFrame()
    : popupMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPUP")),
      popedMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPED")),
      installMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL")),
      registry_(std::make_unique<LibRegistry>("Kalimo")) {}

CMainFrame::~CMainFrame() {
  // Members are destroyed before the base class part, so the active view and the menu bar are
  // detached while the menu objects still exist.
  SetActiveView(nullptr);
  RemoveMenuBar();
}

int CMainFrame::OnCreate() {
  // Returning -1 from OnCreate makes the creation of the window fail.
  if (!CreateToolBar({kCmdAbout})) {
    torvi::TraceText("Failed to create toolbar\n");
    return -1;
  }
  // The separator makes pane 0, the one that takes the "Ready" text below.
  const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  if (!CreateStatusBar(indicators, 4)) {
    torvi::TraceText("Failed to create status bar\n");
    return -1;
  }
  SetPaneText(0, "Ready");

  fileMenu_.CreatePopupMenu();
  fileMenu_.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  viewMenu_.CreatePopupMenu();
  viewMenu_.AppendMenu(MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar");
  viewMenu_.AppendMenu(MF_STRING, ID_VIEW_STATUS_BAR, "&Status Bar");
  viewMenu_.AppendMenu(MF_STRING, kCmdSplit, "S&plit");
  helpMenu_.CreatePopupMenu();
  helpMenu_.AppendMenu(MF_STRING, kCmdAbout, "&About Centrova...");
  menuBar_.CreateMenu();
  menuBar_.AppendMenu(MF_POPUP, &fileMenu_, "&File");
  menuBar_.AppendMenu(MF_POPUP, &viewMenu_, "&View");
  menuBar_.AppendMenu(MF_POPUP, &helpMenu_, "&Help");
  SetMenu(&menuBar_);
  return 0;
}

BOOL CMainFrame::OnCreateClient(CWnd* view) {
  if (!splitter_.CreateStatic(this, 2, 1)) return FALSE;
  services_ = std::make_unique<CServiceView>();
  if (!splitter_.CreateView(0, 0, services_.get(), CSize(0, kServicePaneHeight))) return FALSE;
  // The service pane is set up by hand here: it needs its parent frame before a service is opened,
  // since OpenService looks for the document through it.
  services_->SetParentFrame(this);
  services_->OnInitialUpdate();
  if (!splitter_.CreateView(1, 0, view, CSize(0, 0))) return FALSE;
  // The lower view must be the active one, not the service pane: CServiceView reaches the document
  // by way of GetActiveView.
  SetActiveView(view);
  return TRUE;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  if (id == kCmdAbout) {
    CCentrovaApp::OnAppAbout();
    return TRUE;
  }
  return CFrameWnd::OnCmdMsg(id);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A registration that failed leaves the id at 0; the second test keeps message 0 from being
  // taken for a request.
  if (message == popupMessage_ && popupMessage_ != 0) {
    // The answer goes to whichever window the request names: within the user's own programs.
    torvi::sys::MessageBus::PostMessage(static_cast<HWND>(wParam), popedMessage_, 0, 0);
    ShowWindow(SW_SHOWMAXIMIZED);
    SetForegroundWindow(GetSafeHwnd());
  } else if (message == installMessage_ && installMessage_ != 0) {
    PostQuitMessage(-1);
    return 1;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

}  // namespace centrova
