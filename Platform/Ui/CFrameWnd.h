// The main frame window of the single-document framework: the view in its middle, a toolbar of
// command buttons, a status bar of text panes, and the size limits the program asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CPoint.h"
#include "CRect.h"
#include "Object.h"
#include "WinTypes.h"

class CWnd;
class QWidget;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_STRETCH = 0x0800;

struct MINMAXINFO {
  CPoint ptMaxSize;
  CPoint ptMaxPosition;
  CPoint ptMinTrackSize;
  CPoint ptMaxTrackSize;
};

class CFrameWnd : public CObject {
  DECLARE_RUNTIME_CLASS(CFrameWnd, CObject)

 public:
  CFrameWnd();
  ~CFrameWnd() override;
  CFrameWnd(const CFrameWnd&) = delete;
  CFrameWnd& operator=(const CFrameWnd&) = delete;

  // Makes the window (hidden) and runs OnCreate; FALSE when OnCreate answers -1.
  BOOL LoadFrame(const char* title);
  BOOL DestroyWindow();
  BOOL HasWindow() const;
  // The view fills the middle of the frame; null takes it out again.
  void SetActiveView(CWnd* view);
  CWnd* GetActiveView() const { return view_; }

  BOOL ShowWindow(int command);
  BOOL MoveWindow(const CRect& rect, BOOL repaint = TRUE);
  void GetWindowRect(CRect* rect) const;
  BOOL IsZoomed() const;
  BOOL IsWindowVisible() const;
  void SetWindowText(const char* title);
  std::string GetWindowText() const;
  // Applies the size limits of OnGetMinMaxInfo and lays the bars and view out again.
  void RecalcLayout();
  void RemoveMenuBar();
  // The whole window as a PNG file.
  BOOL SaveWindowImage(const std::string& pngPath) const;
  QWidget* Widget() const;

  // Status bar: one pane per indicator; widths in pixels.
  BOOL CreateStatusBar(const UINT* indicators, int count);
  BOOL HasStatusBar() const;
  BOOL SetPaneInfo(int index, UINT id, UINT style, int width);
  BOOL SetPaneText(int index, const char* text);
  std::string GetPaneText(int index) const;
  int GetPaneCount() const;
  // Toolbar: one button per command id (ID_SEPARATOR a gap); a button sends its command.
  BOOL CreateToolBar(const std::vector<UINT>& commands);
  BOOL HasToolBar() const;

  // Commands reach the frame first; TRUE when something handled it.
  virtual BOOL OnCmdMsg(UINT id);
  // -1 stops the window's creation.
  virtual int OnCreate();
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  CWnd* view_ = nullptr;
};
