/*
 * Resolves an executable, reads its resources as plain data and keeps the fields found in them.
 * Read first resets the object, so nothing of an earlier program survives a failure, then checks
 * that the file opens and passes its resource table to ReadTable. ReadTable can also be given a
 * table directly and leaves the path as it is.
 */
#include "LibProgramResources.h"

#include <cerrno>

#include "Cp1252.h"
#include "FileIo.h"
#include "LastError.h"
#include "Process.h"
#include "ResourceTable.h"

std::string LibProgramResources::DisplayNameOf(std::string_view templateText) {
  return std::string(templateText.substr(0, templateText.find('\n')));
}

std::string LibProgramResources::DocumentExtensionOf(std::string_view templateText) {
  const auto pattern = templateText.find("*.");
  if (pattern == std::string_view::npos) return {};
  // "Song\nSongs (*.sng)" gives "SNG"; substr stops at the end of the text, so "*.c" gives "C".
  return torvi::Cp1252Upper(templateText.substr(pattern + 2, 3));
}

DWORD LibProgramResources::Read(const std::string& program) {
  *this = LibProgramResources();
  executablePath_ = torvi::sys::ResolveProgram(program);
  if (executablePath_.empty()) return torvi::ErrorFromErrno(ENOENT);
  int error = 0;
  // Opened just for the error code: a failing ReadFromFile below still answers 0.
  if (!torvi::io::File::Open(executablePath_, torvi::io::OpenMode::Read, &error)) return torvi::ErrorFromErrno(error);

  torvi::sys::ResourceTable table;
  if (table.ReadFromFile(executablePath_)) ReadTable(table);
  return 0;
}

void LibProgramResources::ReadTable(const torvi::sys::ResourceTable& table) {
  hasTemplate_ = false;
  displayName_.clear();
  documentExtension_.clear();
  iconData_.clear();
  const std::string id = std::to_string(kResourceId);
  if (const auto* text = table.Find(torvi::sys::ResourceTable::kString, id)) {
    const std::string_view held = std::string_view(text->data).substr(0, kMaxTemplateChars);
    hasTemplate_ = true;
    displayName_ = DisplayNameOf(held);
    documentExtension_ = DocumentExtensionOf(held);
  }
  if (const auto* icon = table.Find(torvi::sys::ResourceTable::kIcon, id)) iconData_ = icon->data;
}
