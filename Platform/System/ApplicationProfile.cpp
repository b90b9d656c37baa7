/*
 * Builds the path of a profile section from two process-wide names, the registry key and the
 * application name, and reads or writes entries under it in the user hive. Every access gets its
 * path from SectionKey at the time of the call, so changing either name redirects later calls and
 * moves nothing already stored. Both names should therefore be set before the first read or write.
 * One mutex guards them.
 */
#include "ApplicationProfile.h"

#include <mutex>

#include "Process.h"
#include "Registry.h"
#include "RegistrySettings.h"

namespace torvi::sys {
namespace {

std::mutex g_mutex;
std::string g_registryKey = "Torvi";
std::string g_applicationName;

constexpr const char* kRecentFiles = "Recent File List";

std::string CurrentApplicationName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_applicationName.empty() ? torvi::sys::ApplicationName() : g_applicationName;
}

}  // namespace

RegistryPath ApplicationProfile::SectionKey(const std::string& section) {
  // The name is fetched before the lock is taken, because CurrentApplicationName locks the same
  // non-recursive mutex and would deadlock inside it.
  const std::string application = CurrentApplicationName();
  std::lock_guard<std::mutex> lock(g_mutex);
  return {"Software", g_registryKey, application, section};
}

void ApplicationProfile::SetRegistryKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_registryKey = key;
}

void ApplicationProfile::SetApplicationName(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_applicationName = name;
}

std::string ApplicationProfile::ApplicationName() { return CurrentApplicationName(); }

std::string ApplicationProfile::GetString(const std::string& section, const std::string& entry, const std::string& def) {
  std::string text;
  return RegistrySettings(RegistryHive::User, SectionKey(section)).ReadString(entry, text) ? text : def;
}

int ApplicationProfile::GetInt(const std::string& section, const std::string& entry, int def) {
  int value = 0;
  return RegistrySettings(RegistryHive::User, SectionKey(section)).ReadInt(entry, value) ? value : def;
}

bool ApplicationProfile::WriteString(const std::string& section, const std::string& entry, const char* value) {
  // Only null deletes; an empty string is stored as an empty value.
  if (!value) return Registry::DeleteValue(RegistryHive::User, SectionKey(section), entry);
  return Registry::Set(RegistryHive::User, SectionKey(section), entry, RegistryValue::String(value));
}

bool ApplicationProfile::WriteInt(const std::string& section, const std::string& entry, int value) {
  return Registry::Set(RegistryHive::User, SectionKey(section), entry,
                       RegistryValue::Dword(static_cast<std::uint32_t>(value)));
}

std::vector<std::string> ApplicationProfile::ReadRecentFiles(int count) {
  std::vector<std::string> files;
  Registry::Look(RegistryHive::User, [&](const RegistryKey& root) {
    const RegistryKey* key = root.FindPath(SectionKey(kRecentFiles));
    // Each place gets a text even when the section or entry is missing, so positions hold: with
    // File2 absent, a count of 3 gives File1, an empty text and File3.
    for (int i = 1; i <= count; ++i) {
      const RegistryValue* value = key ? key->Value("File" + std::to_string(i)) : nullptr;
      files.push_back(value && value->type == RegistryType::String ? value->text : std::string());
    }
  });
  return files;
}

bool ApplicationProfile::WriteRecentFiles(const std::vector<std::string>& files) {
  const RegistryPath path = SectionKey(kRecentFiles);
  return Registry::Update(RegistryHive::User, [&](RegistryKey& root) {
    RegistryKey* key = root.CreatePath(path);
    if (!key) return false;
    // Only the places passed in are touched. Writing two files over a stored four leaves File3 and
    // File4, so a caller shortening the list must pass empty texts for the rest.
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string entry = "File" + std::to_string(i + 1);
      if (files[i].empty()) {
        key->RemoveValue(entry);
      } else {
        key->SetValue(entry, RegistryValue::String(files[i]));
      }
    }
    return true;
  });
}

}  // namespace torvi::sys
