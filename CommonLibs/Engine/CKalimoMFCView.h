// The view of every analysis program: owns the DisplayManager that lays the engine's graphs out
// in pages, and turns drawing, sizing, the mouse, printing, idle time and commands into calls
// of the display manager and the engine.
#pragma once

#include "CCmdUI.h"
#include "CScrollView.h"
#include "KalimoEngine.h"

class DisplayManager;

class CKalimoMFCView : public CScrollView, public KalimoEngine::RecordTarget {
  DECLARE_RUNTIME_CLASS(CKalimoMFCView, CScrollView)

 public:
  // The page-size hint that asks the view to fit its pages to the window again.
  static constexpr LPARAM kFitPagesHint = static_cast<LPARAM>(static_cast<std::int32_t>(0x80000000u));

  CKalimoMFCView();
  ~CKalimoMFCView() override;

  DisplayManager* GetDisplayManager() const { return manager_; }
  BOOL IsFixedPage() const { return fixedPage_; }
  CSize GetFixedPageSize() const { return CSize(fixedWidth_, fixedHeight_); }

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  void OnDraw(CDC* pDC) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* info) override;
  void OnPrint(CDC* pDC, CPrintInfo* info) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* info) override;

  // The view's part of an idle pass: nonzero asks for another.
  BOOL OnIdle();
  // Runs the engine's and the graphs' idle work, with every delayed action due at once, until
  // none asks for another pass: what the pages show after their idle work (results, labels,
  // markers) is there before a print, even from the command line where no idle time ever comes.
  void SettleIdleWork();
  // Runs the command of the view's table; FALSE when the id is not one of them.
  BOOL DispatchCommand(UINT id);
  // The state of a command of the view's table (enabled, checked); FALSE when it has none.
  BOOL UpdateCommandState(CCmdUI* state);
  // Record: offers to save a modified document, empties it as "Record", starts the recorder.
  void OnRecord();
  void RecordIntoNewDocument() override { OnRecord(); }

 private:
  DisplayManager* manager_ = nullptr;
  int maximizedWidth_ = 0;
  int maximizedHeight_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  BOOL fixedLayout_ = FALSE;
  BOOL fixedPage_ = FALSE;
};
