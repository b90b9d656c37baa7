// A window of the class library as the message bus sees it: its suite-wide handle (frames get
// theirs at creation and receive broadcasts; other windows when first asked), its timers, and
// the route of what it receives: the application's filter first, then the window's procedure.
// A request from another program to bring the window to the front is obeyed here, before the
// procedure, so a program's own WindowProc cannot lose it.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "WindowMessage.h"

class QTimer;
class QWidget;
namespace torvi::sys {
class WindowEndpoint;
}

class BusWindow {
 public:
  using Procedure = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
  // `widget` answers the window's widget (null while it has none).
  BusWindow(bool topLevel, Procedure procedure, std::function<QWidget*()> widget);
  ~BusWindow();
  BusWindow(const BusWindow&) = delete;
  BusWindow& operator=(const BusWindow&) = delete;

  // The handle, giving the window its endpoint on first use; 0 when that failed.
  HWND Handle();
  // The handle if the window has one already, else 0.
  HWND ExistingHandle() const;
  // The window's end: the handle dies (IsWindow false everywhere) and the timers stop.
  void Close();

  // Starts (or restarts) timer `id`, firing every `elapse` ms (10 ms at least, so a 0 ms timer
  // comes at the next turn of the loop without keeping it busy); answers the id used (a free one
  // for id 0).
  UINT SetTimer(UINT id, UINT elapse);
  // FALSE when no such timer runs.
  BOOL KillTimer(UINT id);

 private:
  void Receive(const MSG& msg);
  void Fire(UINT id);
  bool topLevel_;
  Procedure procedure_;
  std::function<QWidget*()> widget_;
  std::unique_ptr<torvi::sys::WindowEndpoint> endpoint_;
  std::map<UINT, std::unique_ptr<QTimer>> timers_;
};

// Brings a suite window to the front and activates it, in this program or another: the owner
// raises its own window when it receives the request. FALSE when the handle names no window.
BOOL RaiseSuiteWindow(HWND hwnd);
inline BOOL SetForegroundWindow(HWND hwnd) { return RaiseSuiteWindow(hwnd); }
inline BOOL BringWindowToTop(HWND hwnd) { return RaiseSuiteWindow(hwnd); }
