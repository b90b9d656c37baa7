// Window handles and messages as the programs speak them. A handle that other programs may
// address is a suite-wide 32-bit number, positive in decimal (it travels on command lines, in
// 32-bit file slots and in message parameters); 0 is no window.
#pragma once

#include <cstdint>

#include "WinTypes.h"

using HWND = std::uint32_t;
// Pointer-sized within a program; only the low 32 bits travel between programs (the second
// parameter arrives sign-extended, so -1 stays -1).
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Posting to this handle reaches every top-level window of the suite.
constexpr HWND HWND_BROADCAST = 0xFFFF;

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;  // the sender's millisecond clock when it posted
  // The posting process as the kernel vouches for it (this process for its own posts); 0 for a
  // message the program made itself. Never travels in the datagram, so no sender can forge it.
  DWORD senderProcess = 0;
};
