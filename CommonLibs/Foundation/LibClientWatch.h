// A live recorder's watch over the program it feeds: once that program has gone (it quit before
// the recorder could hear its end, or died), the session ends as the program's end would, so
// that no live recorder runs on for no one. The program's process, when it named itself in the
// recorder's environment, tells; otherwise its window, once seen alive.
#pragma once

#include <cstdint>

class LibClientWatch {
 public:
  // How often the window is looked at.
  static constexpr std::uint32_t kPeriodMs = 500;

  // True once the client window, seen alive before, is gone. `clientWindow` 0: no client, never.
  bool ClientGone(unsigned clientWindow);

 private:
  bool seenAlive_ = false;
  std::uint32_t lookedAt_ = 0;
};
