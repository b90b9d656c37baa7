// The receiving end of a window that other programs may address: its suite-wide handle and its
// datagram socket, watched by the event loop of the user-interface thread. What arrives is
// handed to the application's message filter, then to the window's procedure (MessageBus).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "WindowMessage.h"

class QSocketNotifier;

namespace torvi::sys {

class WindowEndpoint {
 public:
  using Procedure = std::function<void(const MSG&)>;

  // Gives a window its handle and socket; null on failure. Call on the user-interface thread
  // (the thread of the Qt application object). Top-level windows receive broadcasts.
  static std::unique_ptr<WindowEndpoint> Create(bool topLevel, Procedure procedure);
  // Closes the socket: from then on the handle answers IsWindow false everywhere.
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  HWND Handle() const { return handle_; }
  bool IsTopLevel() const { return topLevel_; }
  int SocketDescriptor() const { return fd_; }
  // Calls the window's procedure.
  void Deliver(const MSG& msg) const;

 private:
  WindowEndpoint(HWND handle, bool topLevel, int fd, std::string path, Procedure procedure);
  HWND handle_;
  bool topLevel_;
  int fd_;
  std::string path_;
  Procedure procedure_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace torvi::sys
