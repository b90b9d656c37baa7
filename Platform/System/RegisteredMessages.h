// Registered window messages: a message name maps to the same number, 0xC000 to 0xFFFF, in every
// program of the user, through one atom table in the runtime folder. Names compare without
// regard to case, as Windows atoms do.
#pragma once

#include <string>

#include "WinTypes.h"

namespace torvi::sys {

constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

// The number of the name, registering it on first use; 0 when the name is empty, longer than
// 255 characters, holds a line break, or the table cannot be read or written.
UINT RegisterWindowMessage(const std::string& name);

}  // namespace torvi::sys
