// The keyboard's lock states (Caps, Num and Scroll Lock), which the status bar's indicator panes
// follow. Read from the display server where it tells them (X11); tests set their own source.
#pragma once

#include <functional>

namespace torvi::ui {

struct KeyboardLocks {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

KeyboardLocks CurrentKeyboardLocks();
// Replaces where the states come from; an empty function restores the display server.
void SetKeyboardLockSource(std::function<KeyboardLocks()> source);

}  // namespace torvi::ui
