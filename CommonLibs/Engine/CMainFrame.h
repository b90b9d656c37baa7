// The main frame of every analysis program: toolbar, the seven status panes (patient, date,
// cursor, selection, modified) and the size limits the engine asks for.
#pragma once

#include "CFrameWnd.h"
#include "KalimoEngine.h"

class CMainFrame : public CFrameWnd, public KalimoEngine::StatusPanes {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  static constexpr int kPaneCount = 7;

  CMainFrame() = default;
  ~CMainFrame() override = default;

  void SetPatientPane(const char* text) override { SetPaneText(2, text); }
  void SetDatePane(const char* text) override { SetPaneText(3, text); }
  void SetCursorPane(const char* text) { SetPaneText(4, text); }
  void SetSelectionPane(const char* text) { SetPaneText(5, text); }
  void SetModifiedPane(BOOL modified) override { SetPaneText(6, modified ? "X" : " "); }
  void ClearPanes();

  int OnCreate() override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  BOOL OnCmdMsg(UINT id) override;
};
