// Icons in the desktop's notification area, over the toolkit's tray icon. An icon is named by the
// window that owns it and an identifier; the user's clicks on it are posted to that window as its
// callback message, with the identifier and the mouse message (left button down 513, left double
// click 515, right button down 516, middle button down 519). The toolkit reports no mouse moves.
// Without a tray host (a bare X server, the offscreen platform) adding answers FALSE and nothing
// is kept: the icon would claim to show while nothing appears.
#pragma once

#include <functional>
#include <string>

#include "IconPicture.h"
#include "WindowMessage.h"

namespace torvi::ui {

constexpr UINT kNotifyLeftButtonDown = 0x0201;
constexpr UINT kNotifyLeftDoubleClick = 0x0203;
constexpr UINT kNotifyRightButtonDown = 0x0204;
constexpr UINT kNotifyMiddleButtonDown = 0x0207;

struct NotifyIconData {
  HWND window = 0;
  UINT id = 0;
  UINT callbackMessage = 0;
  IconPicture icon;
  std::string tip;  // at most 63 characters are shown
};

// What the toolkit reports of a click on the icon.
enum class NotifyActivation { Trigger, Context, DoubleClick, MiddleClick };

// Shows the icon; FALSE when there is no tray host, or an icon of that window and identifier
// exists already.
BOOL AddNotifyIcon(const NotifyIconData& data);
// Takes the icon away; FALSE when there is none.
BOOL DeleteNotifyIcon(HWND window, UINT id);
bool HasNotifyIcon(HWND window, UINT id);
// The tip the icon shows; empty when there is no such icon.
std::string GetNotifyIconTip(HWND window, UINT id);
// Whether the desktop has a notification area now.
bool IsNotifyAreaAvailable();

// Tests: delivers a click as the toolkit would report it; FALSE when there is no such icon.
BOOL ActivateNotifyIcon(HWND window, UINT id, NotifyActivation activation);
// Tests: answers in place of the desktop whether it has a notification area (empty: ask it).
void SetNotifyAreaProbe(std::function<bool()> probe);

}  // namespace torvi::ui
