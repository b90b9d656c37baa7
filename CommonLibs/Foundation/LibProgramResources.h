// What an installed program's executable says about itself, read without running it: the name
// it shows and the extension of its documents (its document template string, 128) and its icon
// (128). The manager lists the programs with them; the browser finds their documents with them.
#pragma once

#include <string>
#include <string_view>

#include "WinTypes.h"

namespace torvi::sys {
class ResourceTable;
}

class LibProgramResources {
 public:
  static constexpr UINT kResourceId = 128;
  // The template string is read as a 260-character buffer holds it.
  static constexpr std::size_t kMaxTemplateChars = 259;

  // Reads the executable of a program: a bare file name ("Prosody.EXE") from the applications
  // folder, a path from its own folder, the name matched without regard to case. Answers 0, or
  // the system's error code when the file cannot be opened (2: there is no such file); a file
  // that carries no resources reads as one without string and icon.
  DWORD Read(const std::string& program);
  // Takes the string and the icon from resources already read.
  void ReadTable(const torvi::sys::ResourceTable& table);

  // The executable file that was read.
  const std::string& GetExecutablePath() const { return executablePath_; }
  BOOL HasTemplateString() const { return hasTemplate_ ? TRUE : FALSE; }
  // The template string's text before its first line end (all of it without one).
  const std::string& GetDisplayName() const { return displayName_; }
  // The (at most) three characters after the string's first "*.", upper case; empty without one.
  const std::string& GetDocumentExtension() const { return documentExtension_; }
  // The icon's file bytes (an ICO holding several sizes, or one PNG); empty without an icon.
  const std::string& GetIconData() const { return iconData_; }

  // The two fields of a template string.
  static std::string DisplayNameOf(std::string_view templateText);
  static std::string DocumentExtensionOf(std::string_view templateText);

 private:
  std::string executablePath_;
  bool hasTemplate_ = false;
  std::string displayName_;
  std::string documentExtension_;
  std::string iconData_;
};
