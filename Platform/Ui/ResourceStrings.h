// The program's string table, as the resource layer provides it: the string tables compiled into
// the program's own executable (its resource description), where the manager and the browser read
// them too, unless a loader is registered in their place.
#pragma once

#include <functional>
#include <string>

#include "WinTypes.h"

namespace torvi::ui {

// The string of that id (CP1252); false when the table has none.
bool LoadResourceString(UINT id, std::string& out);
// The string of that id, empty when the table has none.
std::string ResourceString(UINT id);
// A loader in place of the executable's table; an empty one restores the executable's.
using StringTableLoader = std::function<bool(UINT, std::string&)>;
void SetStringTableLoader(StringTableLoader loader);

// String 128 up to its first line end: the program's title.
std::string ProgramTitle();
// Tells the user of a failure: a box captioned with the program's title (standard error without
// a display), and the trace.
void ReportFailure(const std::string& text);

}  // namespace torvi::ui
