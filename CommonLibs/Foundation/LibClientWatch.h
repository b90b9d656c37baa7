// A live recorder's watch over the program it feeds: once that program's window has been seen
// alive, its disappearance (the program quit before the recorder could hear its end, or died)
// ends the session as the program's end would, so that no live recorder runs on for no one.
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
