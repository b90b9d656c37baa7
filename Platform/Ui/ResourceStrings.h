// The program's string table, as the resource layer provides it. Until a program registers its
// table every lookup fails.
#pragma once

#include <functional>
#include <string>

#include "WinTypes.h"

namespace torvi::ui {

// The string of that id (CP1252); false when the table has none.
bool LoadResourceString(UINT id, std::string& out);
using StringTableLoader = std::function<bool(UINT, std::string&)>;
void SetStringTableLoader(StringTableLoader loader);

}  // namespace torvi::ui
