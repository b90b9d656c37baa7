#include "CMainFrame.h"

#include <iterator>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "EngineCommands.h"
#include "Trace.h"

using namespace torvi::engine;

namespace {

// The toolbar of the analysis programs: New, record, play, Open, Save, information, zoom out
// and in, the three pages, measures, first program command, manual zone, Print, About.
const std::vector<UINT> kToolBar = {
    kCmdFileNew, kCmdRecord,   kCmdPlayback, kCmdFileOpen, kCmdFileSave,         kCmdInformation, 0,
    kCmdZoomOut, kCmdZoomIn,   kCmdPage1,    kCmdPage2,    kCmdPage3,            0,               kCmdMeasures,
    kCmdProgramFirst + 1,      kCmdManualZone, 0,          kCmdPrint,            kCmdAbout};

// The frame's key table (resource 128 of every analysis program), from the command rows.
std::vector<ACCEL> FrameKeys() {
  std::vector<ACCEL> keys;
  for (const FrameKeyEntry& entry : FrameKeyTable()) keys.push_back({entry.modifiers, entry.key, entry.command});
  return keys;
}

struct Pane {
  int width;
  UINT style;
};
const Pane kPanes[CMainFrame::kPaneCount] = {{50, SBPS_STRETCH}, {80, SBPS_NORMAL}, {160, SBPS_NORMAL},
                                             {60, SBPS_NORMAL},  {80, SBPS_NORMAL}, {80, SBPS_NORMAL},
                                             {10, SBPS_NORMAL}};

CKalimoMFCView* ViewOf(CWnd* window) { return dynamic_cast<CKalimoMFCView*>(window); }

}  // namespace

void CMainFrame::ClearPanes() {
  for (int pane = 2; pane <= 5; ++pane) SetPaneText(pane, "");
  SetModifiedPane(FALSE);
}

int CMainFrame::OnCreate() {
  // The document, and with it the engine, is made before its frame.
  const KalimoEngine* engine = KalimoEngine::Get();
  const bool own = engine != nullptr && !engine->GetToolBar().empty();
  // The button images: the program's toolbar bitmap, resource 128.
  if (!CreateToolBar(own ? engine->GetToolBar() : kToolBar, 128)) {
    torvi::TraceText("Failed to create toolbar\n");
    return -1;
  }
  const UINT indicators[kPaneCount] = {};
  if (!CreateStatusBar(indicators, kPaneCount)) {
    torvi::TraceText("Failed to create status bar\n");
    return -1;
  }
  for (int i = 0; i < kPaneCount; ++i) SetPaneInfo(i, 0, kPanes[i].style, kPanes[i].width);
  SetPaneText(0, "Ready");
  SetAccelerators(FrameKeys());
  return 0;
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !info) return;
  int show = 0;
  CRect window;
  engine->GetFrameLayout(&show, &window, &info->ptMaxSize, &info->ptMaxPosition, &info->ptMinTrackSize,
                         &info->ptMaxTrackSize);
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  if (CKalimoMFCView* view = ViewOf(GetActiveView()); view && view->DispatchCommand(id)) return TRUE;
  KalimoEngine* engine = KalimoEngine::Get();
  auto* document = engine ? engine->GetDocument() : nullptr;
  if (document && id == kCmdFileSave) {
    document->OnFileSave();
    return TRUE;
  }
  if (document && id == kCmdFileSaveAs) {
    document->OnFileSaveAs();
    return TRUE;
  }
  if (auto* app = dynamic_cast<CKalimoMFCApp*>(CWinApp::GetApp()); app && app->OnCommand(id)) return TRUE;
  return CFrameWnd::OnCmdMsg(id);
}

BOOL CMainFrame::OnUpdateCmdUI(CCmdUI* state) {
  if (CKalimoMFCView* view = ViewOf(GetActiveView()); view && view->UpdateCommandState(state)) return TRUE;
  return CFrameWnd::OnUpdateCmdUI(state);
}

std::string CMainFrame::GetCommandString(UINT id) const {
  std::string text = CFrameWnd::GetCommandString(id);
  if (!text.empty()) return text;
  if (const char* prompt = CommandPrompt(id)) return prompt;
  // The page switches are worded by each program; without its words they keep their number.
  if (id >= kCmdPage1 && id <= kCmdPage3) {
    const int page = static_cast<int>(id - kCmdPage1) + 1;
    return "Show page " + std::to_string(page) + "\nPage " + std::to_string(page);
  }
  return {};
}

BOOL CMainFrame::PreTranslateKey(const KeyPress& key) {
  if (CFrameWnd::PreTranslateKey(key)) return TRUE;
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !engine->GetDocument() || (key.modifiers & ~(FCONTROL | FALT)) != 0) return FALSE;
  KeyContext context;
  context.mainWindowActive = key.mainWindowActive != FALSE;
  context.mainWindowEnabled = key.mainWindowEnabled != FALSE;
  context.focusInDialogOrText = key.focusInDialogOrText != FALSE;
  const UINT command =
      TranslateKey(engine->GetKeyTable(), key.key, (key.modifiers & FCONTROL) != 0, context, (key.modifiers & FALT) != 0);
  if (command == 0) return FALSE;
  OnCmdMsg(command);
  return TRUE;
}

BOOL CMainFrame::OnClose() {
  KalimoEngine* engine = KalimoEngine::Get();
  CKalimoMFCDoc* document = engine ? engine->GetDocument() : nullptr;
  return document == nullptr || document->SaveModified();
}
