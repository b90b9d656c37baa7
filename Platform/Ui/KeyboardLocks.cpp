#include "KeyboardLocks.h"

#include <QGuiApplication>
#include <QLibrary>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace torvi::ui {
namespace {

std::function<KeyboardLocks()>& Source() {
  static std::function<KeyboardLocks()> source;
  return source;
}

KeyboardLocks DisplayServerLocks() {
  KeyboardLocks locks;
#if QT_CONFIG(xcb)
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->display() == nullptr) return locks;
  // Resolved at run time: the toolkit already loaded the X library when it runs on X11.
  using GetIndicatorState = int (*)(Display*, unsigned, unsigned*);
  static const auto get = reinterpret_cast<GetIndicatorState>(QLibrary::resolve("X11", 6, "XkbGetIndicatorState"));
  constexpr unsigned kCoreKeyboard = 0x0100;
  unsigned state = 0;
  if (get != nullptr && get(x11->display(), kCoreKeyboard, &state) == 0) {
    // The core keyboard's indicators in their usual order: Caps, Num, Scroll.
    locks.caps = (state & 1) != 0;
    locks.num = (state & 2) != 0;
    locks.scroll = (state & 4) != 0;
  }
#endif
  return locks;
}

}  // namespace

KeyboardLocks CurrentKeyboardLocks() { return Source() ? Source()() : DisplayServerLocks(); }

void SetKeyboardLockSource(std::function<KeyboardLocks()> source) { Source() = std::move(source); }

}  // namespace torvi::ui
