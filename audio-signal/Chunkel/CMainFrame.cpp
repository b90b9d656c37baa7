/*
 * Builds the editor's window around its view and routes commands through it. OnCreate makes the
 * toolbar, the status bar, the menus and the key table, which share one set of command numbers, so
 * OnCmdMsg and OnUpdateCmdUI each need one case per command, however the user reaches it. Both ask
 * the active view first and fall back to the base frame. FollowPlayback starts a timer whose ticks
 * go to the application until it reports that playback is over; following_ records whether that
 * timer is running.
 */
#include "CMainFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "CCmdUI.h"
#include "CChunkelApp.h"
#include "CChunkelDoc.h"
#include "CChunkelView.h"
#include "ChunkelCommands.h"
#include "Trace.h"

namespace chunkel {

namespace {

constexpr UINT kVkBack = 0x08;
constexpr UINT kVkInsert = 0x2D;
constexpr UINT kVkDelete = 0x2E;
constexpr UINT kVkF6 = 0x75;
constexpr UINT kToolBarBitmap = 128;
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  // SetMenu was given the address of a member, so the bar is detached in this body, before
  // menuBar_ and its popups are destroyed with the object. The timer is killed only if it was
  // started and the window still exists.
  if (HasWindow() && following_) KillTimer(kPlaybackTimer);
  SetActiveView(nullptr);
  RemoveMenuBar();
}

const std::vector<UINT>& CMainFrame::ToolBarCommands() {
  static const std::vector<UINT> commands = {
      ID_FILE_NEW,  ID_SEPARATOR, ID_FILE_OPEN,   ID_SELECT_FOLDER, ID_SEPARATOR, ID_CONVERT,  ID_CANCEL_BATCH,
      ID_SEPARATOR, ID_PLAY,      ID_INFORMATION, ID_SEPARATOR,     ID_HELP,      ID_APP_ABOUT};
  return commands;
}

const std::vector<ACCEL>& CMainFrame::KeyTable() {
  // Copy, cut, paste and undo each have two keys, such as Ctrl+C and Ctrl+Insert. The table is
  // built on the first call and the returned reference stays valid afterwards.
  static const std::vector<ACCEL> keys = {
      {FCONTROL, 'I', ID_INFORMATION},   {FCONTROL, 'N', ID_FILE_NEW},     {FCONTROL, 'O', ID_FILE_OPEN},
      {FCONTROL, 'R', ID_SELECT_FOLDER}, {FCONTROL, 'T', ID_CONVERT},      {FCONTROL, 'C', ID_EDIT_COPY},
      {FCONTROL, kVkInsert, ID_EDIT_COPY}, {FCONTROL, 'X', ID_EDIT_CUT},   {FSHIFT, kVkDelete, ID_EDIT_CUT},
      {FCONTROL, 'V', ID_EDIT_PASTE},    {FSHIFT, kVkInsert, ID_EDIT_PASTE}, {FCONTROL, 'Z', ID_EDIT_UNDO},
      {FALT, kVkBack, ID_EDIT_UNDO},     {FCONTROL, 'S', ID_FILE_SAVE},    {0, kVkF6, ID_NEXT_PANE},
      {FSHIFT, kVkF6, ID_PREV_PANE}};
  return keys;
}

int CMainFrame::OnCreate() {
  // The bitmap is loaded only once the bar exists. Either failure returns -1 before any menu or
  // key is installed.
  if (!CreateToolBar(ToolBarCommands()) || !LoadToolBarBitmap(kToolBarBitmap, kButtonWidth, kButtonHeight)) {
    torvi::TraceText("Failed to create toolbar\n");
    return -1;
  }
  // The 4 is the length of kIndicators; a pane added there must be counted here as well.
  if (!CreateStatusBar(kIndicators, 4)) {
    torvi::TraceText("Failed to create status bar\n");
    return -1;
  }
  SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
  const std::string ready = GetCommandString(57345);
  SetPaneText(0, ready.empty() ? "Ready" : ready.c_str());

  fileMenu_.CreatePopupMenu();
  fileMenu_.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open single file...\tCtrl+O");
  fileMenu_.AppendMenu(MF_STRING, ID_INFORMATION, "File &Information...\tCtrl+I");
  fileMenu_.AppendMenu(MF_SEPARATOR);
  fileMenu_.AppendMenu(MF_STRING, ID_SELECT_FOLDER, "Select Folde&r...\tCtrl+R");
  fileMenu_.AppendMenu(MF_SEPARATOR);
  fileMenu_.AppendMenu(MF_STRING, ID_CONVERT, "Conver&t\tCtrl+T");
  fileMenu_.AppendMenu(MF_SEPARATOR);
  // A grayed placeholder for the recent files; OnUpdateCmdUI keeps it disabled.
  fileMenu_.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FIRST, "Recent File");
  fileMenu_.AppendMenu(MF_SEPARATOR);
  fileMenu_.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  helpMenu_.CreatePopupMenu();
  helpMenu_.AppendMenu(MF_STRING, ID_HELP, "Help");
  helpMenu_.AppendMenu(MF_STRING, ID_APP_ABOUT, "&About Chunkel...");
  menuBar_.CreateMenu();
  // The bar receives the popups by address, which is why they are members and not locals of
  // OnCreate.
  menuBar_.AppendMenu(MF_POPUP, &fileMenu_, "&File");
  menuBar_.AppendMenu(MF_POPUP, &helpMenu_, "&?");
  SetMenu(&menuBar_);
  SetAccelerators(KeyTable());
  return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  // The first handler to return TRUE ends the routing. With no active view, or one of another
  // class, the cast gives null and the application is asked next.
  if (auto* view = dynamic_cast<CChunkelView*>(GetActiveView()); view != nullptr && view->OnViewCommand(id)) return TRUE;
  if (auto* app = dynamic_cast<CChunkelApp*>(CWinApp::GetApp()); app != nullptr && app->OnCommand(id)) return TRUE;
  // The document stores nothing: Save has no handler and never touches the opened file.
  if (id == ID_FILE_SAVE) return TRUE;
  return CFrameWnd::OnCmdMsg(id);
}

BOOL CMainFrame::OnUpdateCmdUI(CCmdUI* state) {
  if (state == nullptr) return FALSE;
  if (auto* view = dynamic_cast<CChunkelView*>(GetActiveView()); view != nullptr && view->OnUpdateCommand(state))
    return TRUE;
  switch (state->m_nID) {
    case ID_FILE_SAVE:
    case ID_FILE_MRU_FIRST: state->Enable(FALSE); return TRUE;
    case ID_FILE_NEW:
    case ID_APP_ABOUT:
    case ID_HELP:
    case ID_APP_EXIT: state->Enable(TRUE); return TRUE;
    default: return CFrameWnd::OnUpdateCmdUI(state);
  }
}

BOOL CMainFrame::OnClose() {
  if (auto* view = dynamic_cast<CChunkelView*>(GetActiveView())) {
    // The worker posts its progress to the main window, so it is stopped while that window still
    // exists.
    if (CChunkelDoc* doc = view->GetDocument()) doc->StopWorker();
  }
  return CFrameWnd::OnClose();
}

void CMainFrame::OnTimer(UINT id) {
  if (id != kPlaybackTimer) {
    CFrameWnd::OnTimer(id);
    return;
  }
  auto* app = dynamic_cast<CChunkelApp*>(CWinApp::GetApp());
  // The tick after the playback ended (or was stopped) has shown its last position.
  if (app == nullptr || !app->OnPlaybackTimer()) {
    // Clearing the flag along with the timer lets the next FollowPlayback start it again. A
    // missing application object also ends the ticking.
    KillTimer(kPlaybackTimer);
    following_ = FALSE;
  }
}

void CMainFrame::FollowPlayback() {
  // A second call during playback changes nothing. Without a window the flag stays FALSE, so a
  // later call can still start the timer.
  if (following_ || !HasWindow()) return;
  SetTimer(kPlaybackTimer, kPlaybackTimerMs);
  following_ = TRUE;
}

void CMainFrame::SetStatusText(const char* text) {
  SetPaneText(0, text != nullptr ? text : "");
  // repaint() draws immediately instead of queueing a paint event, so the text appears even if the
  // caller then keeps the event loop busy.
  if (QWidget* window = Widget()) window->repaint();
}

void CMainFrame::CenterOnScreen() {
  QWidget* window = Widget();
  if (window == nullptr) return;
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // frameGeometry() includes the title bar and borders, and move() places that same outer frame,
  // so the two agree. An 800x600 frame on an available area of 1920x1040 at the origin lands at
  // (560, 220).
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace chunkel
