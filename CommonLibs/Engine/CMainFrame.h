// The main frame of every analysis program: the engine's menu bar, the toolbar, the seven status
// panes (patient, date, cursor, selection, modified), the frame's and the engine's key tables,
// and the size limits the engine asks for.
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
  void SetCursorPane(const char* text) override { SetPaneText(4, text); }
  void SetSelectionPane(const char* text) override { SetPaneText(5, text); }
  void SetModifiedPane(BOOL modified) override { SetPaneText(6, modified ? "X" : " "); }
  void ClearPanes();

  int OnCreate() override;
  // Once the engine's menus are on the frame: the toolbar keeps the buttons of the commands the
  // program offers (its own toolbar, else the suite's with Record, Stop and Playback standing for
  // the program's own recording and playing commands), each with its image.
  void FitToolBar();
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  // The view's command table first, then the document's and the application's commands.
  BOOL OnCmdMsg(UINT id) override;
  BOOL OnUpdateCmdUI(CCmdUI* state) override;
  std::string GetCommandString(UINT id) const override;
  // The frame's table first, then the engine's: its bare keys act only in the main window
  // itself, never while a dialog or a text field has the focus, and only for a command its
  // update handler enables.
  BOOL PreTranslateKey(const KeyPress& key) override;
  // Closing offers to save a modified document; Cancel keeps the program open.
  BOOL OnClose() override;
};
