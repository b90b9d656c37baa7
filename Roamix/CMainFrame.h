// The browser's main frame: status bar, a toolbar with Delete, Print and About, menu 128, and a
// static splitter of one row: the sessions tree (100 pixels wide) on the left, the documents on
// the right.
#pragma once

#include <memory>

#include "CFrameWnd.h"
#include "CKalimoTreeView.h"
#include "CMenu.h"
#include "CSplitterWnd.h"

class LibRegistry;

namespace roamix {

class CMainFrame : public CFrameWnd {
  DECLARE_RUNTIME_CLASS(CMainFrame, CFrameWnd)

 public:
  static constexpr int kTreeWidth = 100;
  // The tree pane grows to its names up to this width.
  static constexpr int kWidestTree = 320;
  static constexpr UINT kCmdAbout = 57664;

  // Makes the process's registry object for the instance "Kalimo".
  CMainFrame();
  ~CMainFrame() override;

  CSplitterWnd& Splitter() { return splitter_; }
  CKalimoTreeView* GetTreePane() const { return tree_.get(); }

  int OnCreate() override;
  BOOL OnCreateClient(CWnd* view) override;
  // About here; Delete and Print go to the list.
  BOOL OnCmdMsg(UINT id) override;

 private:
  std::unique_ptr<LibRegistry> registry_;
  CMenu menuBar_;
  CMenu fileMenu_;
  CMenu viewMenu_;
  CMenu helpMenu_;
  std::unique_ptr<CKalimoTreeView> tree_;
  // Declared last, so it goes first: the panes' views leave it before they end.
  CSplitterWnd splitter_;
};

}  // namespace roamix
