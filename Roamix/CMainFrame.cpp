/*
 * Builds the main window: toolbar, status bar, menus and a splitter with the tree on the left and
 * the given view on the right. The registry object is made in the constructor because filling the
 * tree in OnCreateClient reads the sessions through LibRegistry::GetInstance. Commands for a
 * document are passed on to the active view when that is the list.
 */
#include "CMainFrame.h"

#include <algorithm>

#include "CRoamixApp.h"
#include "CRoamixView.h"
#include "LibRegistry.h"
#include "Trace.h"

namespace roamix {

CMainFrame::CMainFrame() : registry_(std::make_unique<LibRegistry>("Kalimo")) {}

// The active view and the menu bar are let go here, while the tree, the splitter and the menus are
// still alive as members.
CMainFrame::~CMainFrame() {
  SetActiveView(nullptr);
  RemoveMenuBar();
}

int CMainFrame::OnCreate() {
  if (!CreateToolBar({CRoamixView::kCmdDelete, ID_SEPARATOR, CRoamixView::kCmdPrint, kCmdAbout})) {
    torvi::TraceText("Failed to create toolbar\n");
    return -1;
  }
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
  helpMenu_.CreatePopupMenu();
  helpMenu_.AppendMenu(MF_STRING, kCmdAbout, "&About Roamix...");
  menuBar_.CreateMenu();
  menuBar_.AppendMenu(MF_POPUP, &fileMenu_, "&File");
  menuBar_.AppendMenu(MF_POPUP, &viewMenu_, "&View");
  menuBar_.AppendMenu(MF_POPUP, &helpMenu_, "&Help");
  SetMenu(&menuBar_);
  return 0;
}

BOOL CMainFrame::OnCreateClient(CWnd* view) {
  if (!splitter_.CreateStatic(this, 1, 2)) return FALSE;
  tree_ = std::make_unique<CKalimoTreeView>();
  if (!splitter_.CreateView(0, 0, tree_.get(), CSize(kTreeWidth, 0))) return FALSE;
  tree_->SetParentFrame(this);
  if (!splitter_.CreateView(0, 1, view, CSize(0, 0))) return FALSE;
  SetActiveView(view);
  // The tree's index is made with the window, before the list shows anything.
  tree_->OnInitialUpdate();
  // Wide enough for its longest session or patient name, but never taking the list's place.
  const int wanted = std::max(kTreeWidth, tree_->GetWidestItemWidth());
  // The first pane is kept between the two limits: a widest item of 60 gives 100, 250 gives 250
  // and 500 gives 320.
  splitter_.SetColumnInfo(0, std::min(wanted, kWidestTree), kTreeWidth);
  return TRUE;
}

BOOL CMainFrame::OnCmdMsg(UINT id) {
  if (id == kCmdAbout) {
    CRoamixApp::OnAppAbout();
    return TRUE;
  }
  // With another view active, such as the tree, the command counts as handled and nothing happens.
  if (id == CRoamixView::kCmdDelete || id == CRoamixView::kCmdPrint) {
    if (auto* list = dynamic_cast<CRoamixView*>(GetActiveView())) return list->OnCommand(id, 0);
    return TRUE;
  }
  return CFrameWnd::OnCmdMsg(id);
}

}  // namespace roamix
