// The toolkit's application and event loop for a program that runs its own idle passes: made
// first in main (numbers then follow the C locale), run until the last window closes. With a
// display it installs the on-screen message boxes for the program's lifetime; without one boxes
// stay headless (standard error, the trace, the default answer). SIGTERM and SIGHUP (the desktop
// session ending) end the loop as closing the main window does, without questions, so that the
// program's own objects end what it started; a second such signal ends the program at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

class UiEventLoop {
 public:
  UiEventLoop(int& argc, char** argv);
  ~UiEventLoop();
  UiEventLoop(const UiEventLoop&) = delete;
  UiEventLoop& operator=(const UiEventLoop&) = delete;

  // True when a display server is named (X11 or Wayland) or a platform is chosen explicitly.
  static bool HasDisplay();
  // True when the loop found no display to use (none named, or an X display that cannot be
  // reached) and runs without one; a platform chosen explicitly is never missing.
  static bool DisplayMissing();
  // Whether an X server answers at `display` (":0", "host:1.0"), on its local socket or its TCP
  // port; a display the toolkit could not open would otherwise abort the program.
  static bool XDisplayReachable(const std::string& display);
  // Runs the loop; `idle` is called between events while it answers true, then again after the
  // next event. Returns the loop's exit code.
  int Run(const std::function<bool()>& idle);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
