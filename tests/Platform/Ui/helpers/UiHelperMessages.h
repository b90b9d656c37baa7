// What the window tests and their helper program say to each other.
#pragma once

#include "WindowMessage.h"

constexpr UINT kUiTestReady = WM_USER + 1;  // wParam: the helper's frame handle
constexpr UINT kUiTestPing = WM_USER + 2;   // broadcast by the test
constexpr UINT kUiTestPong = WM_USER + 3;   // wParam: the ping's; lParam: the frame that got it
constexpr UINT kUiTestRaised = WM_USER + 4;  // wParam: the frame raised
