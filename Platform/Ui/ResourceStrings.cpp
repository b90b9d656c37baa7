/*
 * Looks up the program's strings by id, through a registered loader or else a table read from the
 * executable on first use. ResourceString, ProgramTitle and ReportFailure all build on
 * LoadResourceString, so a loader also changes the caption of failure boxes.
 */
#include "ResourceStrings.h"

#include "Process.h"
#include "ResourceTable.h"
#include "Trace.h"
#include "UserMessage.h"

namespace torvi::ui {
namespace {

StringTableLoader& Loader() {
  static StringTableLoader loader;
  return loader;
}

// Read once: the executable does not change while it runs.
const torvi::sys::ResourceTable& ModuleTable() {
  static const torvi::sys::ResourceTable table = [] {
    torvi::sys::ResourceTable read;
    if (!read.ReadFromFile(torvi::sys::ModulePath())) return torvi::sys::ResourceTable();
    return read;
  }();
  return table;
}

}  // namespace

bool LoadResourceString(UINT id, std::string& out) {
  out.clear();
  // A registered loader decides alone: when it fails, the executable's table is not tried.
  if (const StringTableLoader& loader = Loader()) return loader(id, out);
  const auto* entry = ModuleTable().Find(torvi::sys::ResourceTable::kString, std::to_string(id));
  if (entry == nullptr) return false;
  out = entry->data;
  return true;
}

std::string ResourceString(UINT id) {
  std::string text;
  if (!LoadResourceString(id, text)) text.clear();
  return text;
}

void SetStringTableLoader(StringTableLoader loader) { Loader() = std::move(loader); }

std::string ProgramTitle() {
  const std::string text = ResourceString(128);
  // Without a line end, find gives npos and the whole string is kept.
  return text.substr(0, text.find('\n'));
}

void ReportFailure(const std::string& text) {
  TraceFormat("%s\n", text.c_str());
  ShowUserMessage(text, ProgramTitle(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace torvi::ui
