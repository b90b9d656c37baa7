#include "CKalimoMFCView.h"

#include <cstdint>

#include "CDocument.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "DelayedAction.h"
#include "DisplayManager.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "SharedTimeWindow.h"
#include "Trace.h"

namespace {

KalimoEngine* Engine() { return KalimoEngine::Get(); }

CKalimoMFCApp* App() { return dynamic_cast<CKalimoMFCApp*>(CWinApp::GetApp()); }

}  // namespace

CKalimoMFCView::CKalimoMFCView() {
  if (CKalimoMFCApp* app = App()) app->SetView(this);
}

CKalimoMFCView::~CKalimoMFCView() {
  if (manager_) {
    if (Engine()) Engine()->DetachDisplayManager(manager_);
    delete manager_;
    manager_ = nullptr;
  }
  SharedTimeWindow::Free();
  if (CKalimoMFCApp* app = App(); app && app->GetView() == this) app->SetView(nullptr);
  if (GetMainFrameActiveView() == this) SetMainFrameActiveView(nullptr);
}

void CKalimoMFCView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  KalimoEngine* engine = Engine();
  if (!engine) return;
  int show = 0;
  CRect window;
  CPoint maxSize, maxPosition, minTrack, maxTrack;
  engine->GetFrameLayout(&show, &window, &maxSize, &maxPosition, &minTrack, &maxTrack);
  fixedLayout_ = show == 1 && minTrack == maxTrack ? TRUE : FALSE;
  if (!manager_) {
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    engine->AttachFrame(frame, frame, this, this);
    manager_ = new DisplayManager(this, 1);
    engine->Initialize(manager_);
    if (frame) {
      // The engine's menu bar replaces the frame's; a program without menus has none.
      if (CMenu* bar = engine->BuildMenus()) {
        frame->SetMenu(bar);
      } else {
        frame->RemoveMenuBar();
      }
      frame->FitToolBar();
    }
    // The frame takes the engine's rectangle and shows itself the way the engine asks.
    if (frame) frame->MoveWindow(window, FALSE);
    if (CWinApp* app = CWinApp::GetApp()) app->m_nCmdShow = show;
    CRect client;
    GetClientRect(&client);
    if (client.Width() > 0 && client.Height() > 0) manager_->OnSize(0, client.Width(), client.Height());
  }
  engine->BuildPages();
  engine->OnInitialUpdate(manager_);
  Invalidate();
}

void CKalimoMFCView::OnUpdate(CView* sender, LPARAM hint, CObject* object) {
  const auto value = static_cast<std::int32_t>(hint);
  if (value >= 0) {
    CScrollView::OnUpdate(sender, hint, object);
    return;
  }
  torvi::TraceText("Changing scroll size\n");
  if (static_cast<std::uint32_t>(value) == 0x80000000u) {
    if (GetParentFrame()) GetParentFrame()->RecalcLayout();
    fixedPage_ = FALSE;
    SetScaleToFitSize(CSize(clientWidth_, clientHeight_));
    if (manager_) manager_->OnSize(0, clientWidth_, clientHeight_);
  } else {
    fixedPage_ = TRUE;
    fixedWidth_ = value & 0xFFFF;
    fixedHeight_ = (value >> 16) & 0x7FFF;
    SetScrollSizes(MM_TEXT, CSize(fixedWidth_, fixedHeight_));
    if (manager_) manager_->OnSize(0, fixedWidth_, fixedHeight_);
  }
  Invalidate();
}

void CKalimoMFCView::OnDraw(CDC* pDC) {
  if (manager_) manager_->OnDraw(pDC);
}

void CKalimoMFCView::OnSize(UINT type, int cx, int cy) {
  if (cx == 0 || cy == 0) {
    CScrollView::OnSize(type, cx, cy);
    return;
  }
  const BOOL maximized = GetParentFrame() && GetParentFrame()->IsZoomed();
  clientWidth_ = cx;
  clientHeight_ = cy;
  if (maximized) {
    maximizedWidth_ = cx;
    maximizedHeight_ = cy;
    torvi::TraceFormat("ZOOMED CX=%d, CY=%d\n", cx, cy);
  }
  if (manager_) {
    torvi::TraceFormat("receiving CX=%d, CY=%d\n", cx, cy);
    manager_->OnSize(type, cx, cy);
    if (fixedPage_) {
      SetScrollSizes(MM_TEXT, CSize(fixedWidth_, fixedHeight_));
    } else if (maximized || fixedLayout_ || maximizedWidth_ == 0) {
      // A window never maximized has no larger size to keep its pages at: it fits them.
      SetScaleToFitSize(CSize(cx, cy));
    } else {
      SetScrollSizes(MM_TEXT, CSize(maximizedWidth_, maximizedHeight_));
      manager_->OnSize(type, maximizedWidth_, maximizedHeight_);
    }
  }
  if (Engine()) Engine()->OnSize(type, cx, cy, manager_);
  CScrollView::OnSize(type, cx, cy);
}

void CKalimoMFCView::OnMouseMove(UINT flags, CPoint point) {
  if (manager_) manager_->OnMouseMove(flags, point);
}

void CKalimoMFCView::OnLButtonDown(UINT flags, CPoint point) {
  if (manager_) manager_->OnLButtonDown(flags, point);
}

void CKalimoMFCView::OnLButtonUp(UINT flags, CPoint point) {
  if (manager_) manager_->OnLButtonUp(flags, point);
}

void CKalimoMFCView::OnLButtonDblClk(UINT flags, CPoint point) {
  if (manager_) manager_->OnLButtonDblClk(flags, point);
}

void CKalimoMFCView::OnRButtonDown(UINT flags, CPoint point) {
  if (!manager_) return;
  manager_->OnRButtonDown(flags, point);
  if (Engine()) {
    const int page = manager_->GetCurrentPage();
    Engine()->OnContextMenu(page, manager_->GetSelectedRow(page), manager_->GetSelectedColumn(page), point.x,
                            point.y, manager_);
  }
}

BOOL CKalimoMFCView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (Engine() && Engine()->OnCommand(wParam, lParam)) return TRUE;
  return DispatchCommand(static_cast<UINT>(wParam & 0xFFFF));
}

BOOL CKalimoMFCView::OnPreparePrinting(CPrintInfo* info) {
  if (!manager_ || !info) return FALSE;
  SettleIdleWork();
  info->SetMaxPage(static_cast<UINT>(manager_->GetPageCount()));
  return TRUE;
}

void CKalimoMFCView::OnBeginPrinting(CDC*, CPrintInfo* info) {
  if (manager_) manager_->OnBeginPrinting(info);
}

void CKalimoMFCView::OnPrint(CDC* pDC, CPrintInfo* info) {
  if (!manager_ || !Engine()) return;
  char title[80] = {}, pageText[80] = {}, patientText[256] = {};
  Engine()->OnPrint(title, pageText, patientText, info);
  // The engine fills the buffers; their last characters stay the ends of the texts.
  title[79] = pageText[79] = patientText[255] = '\0';
  manager_->OnPrint(title, pageText, patientText, "", pDC, info);
}

void CKalimoMFCView::OnEndPrinting(CDC*, CPrintInfo* info) {
  if (manager_) manager_->OnEndPrinting(info);
}

BOOL CKalimoMFCView::OnIdle() {
  BOOL more = manager_ ? manager_->OnIdle() : FALSE;
  if (Engine()) more |= Engine()->OnIdle() ? TRUE : FALSE;
  return more;
}

void CKalimoMFCView::SettleIdleWork() {
  // Bounded: an engine that keeps asking (a feed being written) must not hold the print.
  constexpr int kMostPasses = 32;
  KalimoEngine* engine = Engine();
  if (engine == nullptr) return;
  // The work, not the painting: the pages are drawn by the print itself.
  DelayedAction::SetAllDue(true);
  for (int pass = 0; pass < kMostPasses; ++pass) {
    const BOOL graphs = Graph::DispatchIdle();
    if (!engine->OnIdle() && !graphs) break;
  }
  DelayedAction::SetAllDue(false);
}

void CKalimoMFCView::OnRecord() {
  auto* document = dynamic_cast<CKalimoMFCDoc*>(GetDocument());
  if (!document || !Engine()) return;
  // The open document is given up only for a recorder that can start.
  if (!Engine()->CanStartRecorder()) return;
  if (document->IsModified() && !document->SaveModified()) return;
  document->OnNewDocument();
  document->SetPathName("Record", FALSE);
  // The emptied document shows nothing of the previous one while the take is made (or when
  // none comes), as after File > New.
  OnInitialUpdate();
  Engine()->OnRecord();
}

BOOL CKalimoMFCView::DispatchCommand(UINT id) {
  KalimoEngine* engine = Engine();
  if (!engine) return FALSE;
  switch (id) {
    // Recording asks the document first (save prompt, new document) before the engine starts it.
    case torvi::engine::kCmdRecord: OnRecord(); return TRUE;
    case torvi::engine::kCmdPrint: OnFilePrint(GetDocument() ? GetDocument()->GetPathName() : std::string()); return TRUE;
    case torvi::engine::kCmdPrintPreview: OnFilePrintPreview(); return TRUE;
    case torvi::engine::kCmdPrintSetup: OnFilePrintSetup(); return TRUE;
    default: return torvi::engine::RunEngineCommand(*engine, id) ? TRUE : FALSE;
  }
}

BOOL CKalimoMFCView::UpdateCommandState(CCmdUI* state) {
  KalimoEngine* engine = Engine();
  if (!engine || !state) return FALSE;
  switch (torvi::engine::CommandStateRule(state->m_nID)) {
    case torvi::engine::StateRule::kPageSwitch: engine->OnUpdatePageSwitchUI(state); return TRUE;
    case torvi::engine::StateRule::kCommandUI:
      // A command the program's handler does not rule keeps the framework's state: enabled.
      state->Enable(TRUE);
      engine->OnUpdateCommandUI(state);
      return TRUE;
    default: return FALSE;
  }
}
