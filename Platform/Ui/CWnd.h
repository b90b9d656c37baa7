// A window of the class library over a Qt widget. Drawing never waits for a paint event: the
// window keeps a backing image; GetDC draws on it at any time (idle passes), invalidation asks
// for the window's own paint (OnPaint on the backing image, limited to the invalid region), and
// the screen shows the backing image.
#pragma once

#include <memory>
#include <string>

#include "CDC.h"
#include "CRect.h"
#include "Object.h"
#include "WindowMessage.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
// Shown as it was, leaving the focus where it is (a recorder following an analysis program).
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
// Minimised, leaving the focus where it is (the playback servers).
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;

class QWidget;
namespace torvi::ui {
// Carries out SW_SHOWNOACTIVATE and SW_SHOWMINNOACTIVE (true), leaving the active window and the
// focus to whoever had them; any other command only clears the widget's quiet showing (false).
bool ShowWithoutActivating(QWidget* widget, int command);
}  // namespace torvi::ui

class CWnd : public CObject {
  DECLARE_RUNTIME_CLASS(CWnd, CObject)

 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Makes the window with a client area of width x height pixels, a child of parent or a
  // top-level window; it stays hidden until ShowWindow.
  BOOL Create(CWnd* parent, int width, int height, const char* title = "");
  BOOL DestroyWindow();
  BOOL ShowWindow(int command);
  void SetWindowText(const char* title);
  BOOL MoveWindow(int x, int y, int width, int height);

  // A context over the backing image; the window counts it until ReleaseDC. Null without a
  // window.
  CDC* GetDC();
  int ReleaseDC(CDC* pDC);
  int LentContextCount() const;

  // Asks for OnPaint over rect (the whole client area when null); erase fills it white first.
  void InvalidateRect(const CRect* rect, BOOL erase = TRUE);
  void Invalidate(BOOL erase = TRUE) { InvalidateRect(nullptr, erase); }
  // Runs the pending OnPaint at once.
  void UpdateWindow();
  void GetClientRect(CRect* rect) const;
  BOOL IsIconic() const;
  BOOL IsWindowVisible() const;
  BOOL HasWindow() const;

  // Scroll views report their position here; plain windows are never scrolled.
  virtual BOOL IsScrollView() const { return FALSE; }
  virtual CPoint GetScrollPosition() const { return CPoint(0, 0); }

  // The backing image: one pixel, or the whole client area as a PNG file.
  COLORREF GetBackingPixel(int x, int y) const;
  BOOL SaveClientImage(const std::string& pngPath) const;
  // The widget, for the platform layer and for embedding.
  QWidget* Widget() const;
  // The widget a parent places: the window itself, or a scroll view's frame around it.
  virtual QWidget* OuterWidget() { return Widget(); }

  // The window's suite handle, given on first use, which other programs and threads post to.
  HWND GetSafeHwnd();
  // Timers send WM_TIMER (wParam the id) to the window; SetTimer answers the id used.
  UINT SetTimer(UINT id, UINT elapse);
  BOOL KillTimer(UINT id);
  // What the window receives through the message bus (posts, its timers), after the
  // application's filter. The base hands WM_TIMER to OnTimer; answers 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT id);

  // Window events, called by the platform layer.
  virtual void OnPaint(CDC* pDC);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  // delta in 120ths of a notch, positive away from the user; TRUE when the window used it.
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The active view of the application's main frame window: the window whose mouse events the
// graphs take. The framework sets it; null when there is none.
CWnd* GetMainFrameActiveView();
void SetMainFrameActiveView(CWnd* view);
