/*
 * Builds one static table of registered programs and answers lookups from it. BuildTable must run
 * first; until then the count is 0, so GetRow returns null and FindExtension returns -1. A rebuild
 * overwrites the same rows in place, so a pointer from GetRow then shows the new contents.
 */
#include "BrowserProgram.h"

#include <array>

#include "Cp1252.h"
#include "LibProgramResources.h"
#include "LibRegistry.h"
#include "Trace.h"

namespace roamix {

namespace {

struct Table {
  std::array<BrowserProgram, BrowserProgram::kRows> rows;
  int count = 0;
};

Table& TheTable() {
  static Table table;
  return table;
}

// The registered name without any folder a registry entry might carry.
std::string BareName(const std::string& exe) {
  const std::size_t slash = exe.find_last_of("/\\");
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

}  // namespace

void BrowserProgram::BuildTable() {
  Table& table = TheTable();
  // Clears rows left from an earlier build, since a failed read below sets only the name.
  table.rows.fill(BrowserProgram());
  LibRegistry* registry = LibRegistry::GetInstance();
  int count = registry->GetApplicationCount();
  if (count < 0) count = 0;
  if (count > kMaxPrograms) count = kMaxPrograms;
  table.count = count;
  for (int i = 0; i < count; ++i) {
    BrowserProgram& row = table.rows[static_cast<std::size_t>(i)];
    const char* exe = registry->GetApplicationExe(i);
    row.executable = BareName(exe != nullptr ? exe : "");
    LibProgramResources resources;
    // An empty name is not read at all; it gets 2, the Windows file-not-found code, and is handled
    // like a failed read.
    const DWORD error = row.executable.empty() ? 2 : resources.Read(row.executable);
    if (error != 0) {
      torvi::TraceFormat("registered app not found, erreur = %d\n", static_cast<int>(error));
      continue;
    }
    row.displayName = resources.GetDisplayName();
    row.documentExtension = resources.GetDocumentExtension();
    // Both sizes come from the one image that best fits the large size.
    const std::string& icon = resources.GetIconData();
    if (!icon.empty()) {
      row.largeIcon = torvi::ui::IconPicture::FromResource(icon, kLargeIcon, kLargeIcon);
      row.smallIcon = torvi::ui::IconPicture::FromResource(icon, kLargeIcon, kSmallIcon);
    }
  }
}

int BrowserProgram::GetCount() { return TheTable().count; }

const BrowserProgram* BrowserProgram::GetRow(int row) {
  if (row < 0 || row >= TheTable().count) return nullptr;
  return &TheTable().rows[static_cast<std::size_t>(row)];
}

int BrowserProgram::FindExtension(const std::string& extension) {
  std::string wanted = extension;
  // One leading dot is dropped, so "." alone becomes empty and finds nothing.
  if (!wanted.empty() && wanted.front() == '.') wanted.erase(0, 1);
  if (wanted.empty()) return -1;
  for (int i = 0; i < TheTable().count; ++i) {
    const std::string& own = TheTable().rows[static_cast<std::size_t>(i)].documentExtension;
    // Rows without a document extension are passed over, and the first match in registry order
    // wins.
    if (!own.empty() && torvi::Cp1252CompareNoCase(own, wanted) == 0) return i;
  }
  return -1;
}

}  // namespace roamix
