// One program of the manager's list: its icons, the name it shows, the file that starts it and
// the extension of its documents.
#pragma once

#include <string>

namespace centrova {

// An icon of the program list's image lists; null when the program has none.
using IconHandle = const void*;

struct ProgramEntry {
  IconHandle largeIcon = nullptr;  // 32 x 32
  IconHandle smallIcon = nullptr;  // 16 x 16; none for the external speech editor
  std::string displayName;         // first field of the program's string 128
  std::string executablePath;      // full path of the program file
  std::string documentExtension;   // three letters, upper case
};

}  // namespace centrova
