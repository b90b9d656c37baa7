// The browser's texts from its string table.
#pragma once

#include <string>

#include "WinTypes.h"

namespace roamix {

// The string of that id; empty when the table has none.
std::string LoadText(UINT id);

}  // namespace roamix
