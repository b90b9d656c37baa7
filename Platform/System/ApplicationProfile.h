// The running program's own profile in the per-user hive: "Software\<registry key>\<application
// name>\<section>", the registry key being "Torvi" unless the program sets another. Integers are
// stored as 32-bit numbers, texts as strings; the recent-file list lives in its own section.
#pragma once

#include <string>
#include <vector>

#include "RegistryKey.h"

namespace torvi::sys {

class ApplicationProfile {
 public:
  static void SetRegistryKey(const std::string& key);
  // The application name defaults to the running program's application name.
  static void SetApplicationName(const std::string& name);
  static std::string ApplicationName();
  // The key of a section: "Software", the registry key, the application name, the section.
  static RegistryPath SectionKey(const std::string& section);

  static std::string GetString(const std::string& section, const std::string& entry, const std::string& def);
  // A missing entry, or one that holds no number, gives `def`.
  static int GetInt(const std::string& section, const std::string& entry, int def);
  // A null value removes the entry.
  static bool WriteString(const std::string& section, const std::string& entry, const char* value);
  static bool WriteInt(const std::string& section, const std::string& entry, int value);

  // Entries "File1" ... of the section "Recent File List"; an empty text is a free place.
  static std::vector<std::string> ReadRecentFiles(int count);
  static bool WriteRecentFiles(const std::vector<std::string>& files);
};

}  // namespace torvi::sys
