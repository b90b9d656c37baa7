// The manager's texts from its string table.
#pragma once

#include <string>

#include "WinTypes.h"

namespace centrova {

// The string of that id; empty when the table has none.
std::string LoadText(UINT id);

// Tells the user, in a box over the manager (on standard error without a display) and in the
// trace, that the program shown as `name` could not be started, and why.
void ReportCannotStart(const std::string& name, const std::string& program, int error);

}  // namespace centrova
