// The process-wide table of the registered analysis programs, one row per program of the
// registered application list in its order (row i is registered program i): the executable's
// registered file name, its icon at two sizes, the name it shows and the extension of its
// documents, all read from the program's own executable without running it.
#pragma once

#include <string>

#include "IconPicture.h"

namespace roamix {

struct BrowserProgram {
  static constexpr int kRows = 32;
  // Programs beyond this count are not indexed.
  static constexpr int kMaxPrograms = 31;
  // The icons' sizes in pixels.
  static constexpr int kSmallIcon = 16;
  static constexpr int kLargeIcon = 32;

  std::string executable;                  // registered file name, no folder ("Timbrix.EXE")
  torvi::ui::IconPicture smallIcon;        // 16 x 16
  torvi::ui::IconPicture largeIcon;        // 32 x 32
  std::string displayName;                 // before the template string's first line end
  std::string documentExtension;           // three letters, upper case; empty: no documents

  // Fills the table from the registry and the programs' files: a program whose file cannot be
  // opened keeps its executable name and an empty rest, so row numbers stay registry indexes.
  static void BuildTable();
  static int GetCount();
  // Null outside the table.
  static const BrowserProgram* GetRow(int row);
  // The row whose document extension is `extension` (with or without its dot, any case), -1
  // when no program makes such documents.
  static int FindExtension(const std::string& extension);
};

}  // namespace roamix
