/*
 * Reads and changes single keys of ini files, parsing the whole file anew on each call, with
 * nothing cached in between. The getters load without taking the lock; writes go through
 * UpdatePrivateProfile, which holds it from load to save so that two programs' changes are merged,
 * not lost.
 */
#include "PrivateProfile.h"

#include <cstdlib>

#include "ConfigText.h"
#include "FileLock.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

bool LoadIni(const std::string& path, IniFile& file) {
  std::string text;
  if (!LoadConfigText(path, text)) return false;
  file.Parse(text);
  return true;
}

}  // namespace

std::string PrivateProfilePath(const std::string& fileName) {
  // A name such as "sub/a.ini" is returned as it stands, so it is relative to the current
  // directory.
  if (fileName.find('/') != std::string::npos) return fileName;
  return ConfigFolder() + "/" + fileName;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& fileName) {
  IniFile file;
  std::string value;
  if (LoadIni(PrivateProfilePath(fileName), file) && file.Get(section, key, value)) return value;
  return def;
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int def, const std::string& fileName) {
  IniFile file;
  std::string value;
  if (!LoadIni(PrivateProfilePath(fileName), file) || !file.Get(section, key, value)) return def;
  // "12abc" gives 12; a value that is present but does not start with a number gives 0, not the
  // default.
  return std::atoi(value.c_str());
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const char* value,
                               const std::string& fileName) {
  return UpdatePrivateProfile(fileName, [&](IniFile& file) {
    if (value) {
      file.Set(section, key, value);
    } else {
      file.Remove(section, key);
    }
    return true;
  });
}

bool UpdatePrivateProfile(const std::string& fileName, const std::function<bool(IniFile& file)>& change) {
  const std::string path = PrivateProfilePath(fileName);
  FileLock lock(path);
  if (!lock.Locked()) return false;
  IniFile file;
  // A failed load ends here, so a file that could not be read is not replaced by one holding just
  // the new key.
  if (!LoadIni(path, file) || !change(file)) return false;
  // "kermadel.ini" holds the current patient: private to the user like the per-user hive.
  return SaveConfigText(path, file.Format(), 0600);
}

}  // namespace torvi::sys
