// Suite-wide window handles. A window that other programs may address gets a 32-bit handle from
// a counter in the runtime folder (never reused while the folder lives, so a dead program's
// handle can never name a newer window) and a datagram socket named after it: top-level windows
// in one folder (the broadcast reaches them all), other addressable windows in another.
#pragma once

#include <string>
#include <vector>

#include "WindowMessage.h"

namespace torvi::sys {

// A fresh handle; 0 when the counter cannot be read or written.
HWND AllocateWindowHandle();

// The socket path of a handle; empty when the runtime folder is unusable or the path would not
// fit a socket address.
std::string WindowSocketPath(HWND hwnd, bool topLevel);

// True while the handle's owner has it open, in this program or another; false once the owner
// closed it or died.
BOOL IsWindow(HWND hwnd);

// True when the process `pid` holds the handle's socket: the window is that program's. Lets a
// receiver check that a message (whose sender process the kernel vouches for) came from the
// program owning a window it was told about. False for a closed window or an unknown process.
bool WindowBelongsToProcess(HWND hwnd, unsigned pid);
// The same, or the window (a real handle) is closed: a program that sends as it quits (the end
// of its live session, broadcast on its way out) has closed its window by the time a receiver
// reads the message, and a receiver serving only that window has nobody left to serve.
bool WindowOwnerOrClosed(HWND hwnd, unsigned pid);

// Handles of the top-level windows that have sockets, live or not (a post finds out).
std::vector<HWND> TopLevelWindowHandles();
// Waits up to `timeoutMs` until the process `pid`, just started, has a top-level window: a
// broadcast before then reaches nobody in it. True once it has one; false when it ended first
// or stayed without one.
bool WaitForProcessWindow(int pid, unsigned timeoutMs);

// Sends one datagram to the handle's socket without waiting. Answers 0, or the errno of the
// failure: EAGAIN while the receiver's queue is full; ECONNREFUSED or ENOENT when the window is
// gone (its stale socket is then removed).
int SendToWindow(HWND hwnd, const void* data, std::size_t size);

}  // namespace torvi::sys
