// Hands a document to the desktop's own viewer for its type (a PDF to the PDF reader), through
// the toolkit's URL opener: no shell and no command line are involved.
#pragma once

#include <functional>
#include <string>

namespace torvi::ui {

// Above 31 when the desktop took the file; 31 or less when it could not.
int OpenWithDesktop(const std::string& path);

// Replaces the opener (tests); answers the previous one. An empty function restores the
// desktop's own.
using DesktopOpener = std::function<int(const std::string& path)>;
DesktopOpener SetDesktopOpener(DesktopOpener opener);

}  // namespace torvi::ui
