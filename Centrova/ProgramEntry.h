// One program of the manager's list: its icons, the name it shows, the file that starts it and
// the extension of its documents.
#pragma once

#include <string>

#include "IconPicture.h"

namespace centrova {

struct ProgramEntry {
  torvi::ui::IconPicture largeIcon;  // 32 x 32
  torvi::ui::IconPicture smallIcon;  // 16 x 16; none for the external speech editor
  std::string displayName;           // first field of the program's string 128
  std::string executablePath;        // full path of the program file
  std::string documentExtension;     // three letters, upper case
};

}  // namespace centrova
