// The process's side of the inter-program messages: posting to a window of any program of the
// suite (or to all top-level windows), and the one ordered queue from which the user-interface
// thread hands each message to the application's filter, then to the window.
//
// Order: one sender's messages reach a window in the order sent. A broadcast puts this
// program's own copies into its queue at send time, so a program sees its own broadcast before
// any answer to it.
#pragma once

#include <functional>

#include "WindowMessage.h"

namespace torvi::sys {

class WindowEndpoint;

class MessageBus {
 public:
  // The application's filter (its PreTranslateMessage): sees every message first and answers
  // TRUE when it consumed it.
  using Filter = std::function<BOOL(MSG&)>;
  static void SetMessageFilter(Filter filter);
  // Runs the filter on a message the program made itself (a timer's); TRUE when it consumed it.
  static BOOL ApplyFilter(MSG& msg);

  // Posts asynchronously, from any thread. HWND_BROADCAST reaches every top-level window of the
  // suite, hidden ones included. FALSE when the handle names no live window (nothing happens).
  static BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Takes in what has arrived and dispatches the queue now (the event loop does this by itself).
  static void DispatchPending();
  static bool HasPendingMessages();

  // Ends the program the way destroying its main window does. The framework installs how; by
  // default the Qt event loop quits with 0.
  static void SetMainWindowCloser(std::function<void()> closer);
  static void CloseMainWindow();

  // For WindowEndpoint: its arrival and departure, and its socket being readable.
  static void Attach(WindowEndpoint* endpoint);
  static void Detach(WindowEndpoint* endpoint);
  static void ReceiveFrom(WindowEndpoint* endpoint);
};

}  // namespace torvi::sys
