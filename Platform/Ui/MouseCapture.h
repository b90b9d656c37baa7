// Mouse capture: while a window holds it, every press of a mouse button anywhere in the program
// goes to that window (in its own client coordinates) and nowhere else, as a splash window that
// closes on the first click needs. One window holds the capture at a time; a window that goes
// away gives it up.
#pragma once

#include <functional>

#include "CPoint.h"
#include "WinTypes.h"

class QWidget;

constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_RBUTTONDOWN = 0x0204;

namespace torvi::ui {

// Told the button message (WM_LBUTTONDOWN, WM_RBUTTONDOWN) and the point in the holder's client
// coordinates.
using CaptureHandler = std::function<void(UINT message, CPoint point)>;

// The window takes the capture from whichever window held it. FALSE for a null window.
BOOL SetCapture(QWidget* window, CaptureHandler handler);
// Gives the capture up; FALSE when no window held it.
BOOL ReleaseCapture();
// The window holding the capture, or null.
QWidget* GetCapture();

}  // namespace torvi::ui
