#include "CMainFrame.h"

#include <iterator>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "Trace.h"

namespace {

// The toolbar of the analysis programs: New, record, play, Open, Save, information, zoom out
// and in, the three pages, measures, first program command, manual zone, Print, About.
const std::vector<UINT> kToolBar = {57600, 5001, 5002, 57601, 57603, 5045, 0,    5021, 5020, 5040,
                                    5041,  5042, 0,    5050,  5201,  5310, 0, 57607, 57664};

struct Pane {
  int width;
  UINT style;
};
const Pane kPanes[CMainFrame::kPaneCount] = {{50, SBPS_STRETCH}, {80, SBPS_NORMAL}, {160, SBPS_NORMAL},
                                             {60, SBPS_NORMAL},  {80, SBPS_NORMAL}, {80, SBPS_NORMAL},
                                             {10, SBPS_NORMAL}};

}  // namespace

void CMainFrame::ClearPanes() {
  for (int pane = 2; pane <= 5; ++pane) SetPaneText(pane, "");
  SetModifiedPane(FALSE);
}

int CMainFrame::OnCreate() {
  if (!CreateToolBar(kToolBar)) {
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
  if (auto* view = dynamic_cast<CKalimoMFCView*>(GetActiveView()); view && view->DispatchCommand(id)) return TRUE;
  KalimoEngine* engine = KalimoEngine::Get();
  auto* document = engine ? engine->GetDocument() : nullptr;
  if (document && id == 57603) {
    document->OnFileSave();
    return TRUE;
  }
  if (document && id == 57604) {
    document->OnFileSaveAs();
    return TRUE;
  }
  if (auto* app = dynamic_cast<CKalimoMFCApp*>(CWinApp::GetApp())) return app->OnCommand(id);
  return FALSE;
}
