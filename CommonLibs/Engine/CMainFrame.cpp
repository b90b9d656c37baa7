#include "CMainFrame.h"

#include <functional>
#include <iterator>

#include "CMenu.h"
#include "DisplayManager.h"

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "EngineCommands.h"
#include "Trace.h"

using namespace torvi::engine;

namespace {

// The suite's toolbar: its buttons in order (0 a gap), each with its cell in the common strip
// (bitmap 811) and the commands that may stand behind it, the first one the program's menus
// hold winning: a live program records and plays through commands of its own.
struct CommonButton {
  int cell;
  std::vector<UINT> commands;
};
const std::vector<CommonButton> kCommonToolBar = {
    {0, {kCmdFileNew}},
    {1, {kCmdRecord, kCmdStartRecording}},
    {16, {kCmdStopRecording, kCmdStop}},
    {2, {kCmdPlayback, kCmdPlay}},
    {3, {kCmdFileOpen}},
    {4, {kCmdFileSave}},
    {5, {kCmdInformation}},
    {-1, {}},
    {6, {kCmdZoomOut}},
    {7, {kCmdZoomIn}},
    {8, {kCmdPage1}},
    {9, {kCmdPage2}},
    {10, {kCmdPage3}},
    {-1, {}},
    {11, {kCmdMeasures}},
    {13, {kCmdManualZone}},
    {-1, {}},
    {14, {kCmdPrint}},
    {15, {kCmdAbout}},
};
constexpr UINT kCommonStrip = 811;
// A program's own toolbar takes its images from its own strip, one per button in order.
constexpr UINT kOwnStrip = 128;

struct ToolBarLayout {
  std::vector<UINT> commands;
  std::vector<int> cells;
  UINT strip = kCommonStrip;
};

// Gaps only between buttons, never two together.
void AddGap(ToolBarLayout& layout) {
  if (!layout.commands.empty() && layout.commands.back() != 0) {
    layout.commands.push_back(0);
    layout.cells.push_back(-1);
  }
}

void TrimGap(ToolBarLayout& layout) {
  if (!layout.commands.empty() && layout.commands.back() == 0) {
    layout.commands.pop_back();
    layout.cells.pop_back();
  }
}

// The toolbar a program gets. `has` says whether the program offers a command (it is in its
// menus); null keeps every button, as before the menus exist.
ToolBarLayout LayOutToolBar(const KalimoEngine* engine, const std::function<bool(UINT)>& has) {
  ToolBarLayout layout;
  const auto offers = [&](UINT id) { return !has || id == kCmdAbout || has(id); };
  if (engine != nullptr && !engine->GetToolBar().empty()) {
    layout.strip = kOwnStrip;
    int cell = 0;
    for (UINT id : engine->GetToolBar()) {
      if (id == 0) {
        AddGap(layout);
      } else if (offers(id)) {
        layout.commands.push_back(id);
        layout.cells.push_back(cell);
      }
      if (id != 0) ++cell;
    }
    TrimGap(layout);
    return layout;
  }
  for (const CommonButton& button : kCommonToolBar) {
    if (button.commands.empty()) {
      AddGap(layout);
      continue;
    }
    const UINT routed = engine != nullptr ? engine->GetToolBarCommand(button.commands.front()) : 0;
    std::vector<UINT> candidates = button.commands;
    if (routed != 0) candidates = {routed};
    // Before the menus exist, the button's first command stands for it.
    if (!has) candidates.resize(1);
    for (UINT id : candidates) {
      if (!offers(id)) continue;
      layout.commands.push_back(id);
      layout.cells.push_back(button.cell);
      break;
    }
  }
  TrimGap(layout);
  return layout;
}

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
  // The document, and with it the engine, is made before its frame; its menus come later
  // (FitToolBar). A frame nobody sees has no toolbar: it would cost its style's icons, every
  // image plugin loaded to read them.
  const ToolBarLayout layout = LayOutToolBar(KalimoEngine::Get(), nullptr);
  if (!IsUnseen() && !CreateToolBar(layout.commands, layout.strip, layout.cells)) {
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

void CMainFrame::FitToolBar() {
  if (IsUnseen()) return;
  const CMenu* menu = GetMenu();
  const KalimoEngine* engine = KalimoEngine::Get();
  const DisplayManager* dm = engine != nullptr ? engine->GetDisplayManager() : nullptr;
  const int pages = dm != nullptr ? dm->GetPageCount() : 0;
  const ToolBarLayout layout = LayOutToolBar(engine, [menu, pages](UINT id) {
    if (menu != nullptr && menu->GetMenuState(id, MF_BYCOMMAND) != kMenuNotFound) return true;
    // A page switch without a menu item still shows a page the program has, when it has several.
    return id >= kCmdPage1 && id <= kCmdPage3 && pages > 1 && static_cast<int>(id - kCmdPage1) < pages;
  });
  CreateToolBar(layout.commands, layout.strip, layout.cells);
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
  if (IsCommandEnabled(command)) OnCmdMsg(command);
  return TRUE;
}

BOOL CMainFrame::OnClose() {
  KalimoEngine* engine = KalimoEngine::Get();
  CKalimoMFCDoc* document = engine ? engine->GetDocument() : nullptr;
  return document == nullptr || document->SaveModified();
}
