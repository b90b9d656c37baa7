// Profile (ini) files shared between programs ("KalimoBase.ini", "kermadel.ini", "wuvo.ini"). A
// file named without a folder lives in the configuration folder (the programs' "Windows folder");
// a file named with a folder lives there. Every change is a read-merge-write under the file's
// lock, saved atomically.
#pragma once

#include <functional>
#include <string>

#include "IniFile.h"

namespace torvi::sys {

// The file a profile name stands for.
std::string PrivateProfilePath(const std::string& fileName);

// The value, or `def` when the file, the section or the key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& fileName);
// The value's leading decimal number (as the system reads it), or `def` when missing.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int def, const std::string& fileName);
// Stores the value; a null value removes the key. False when the file could not be saved.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const char* value,
                               const std::string& fileName);
// Under the file's lock: reads it, lets `change` alter it, saves it when `change` answers true.
bool UpdatePrivateProfile(const std::string& fileName, const std::function<bool(IniFile& file)>& change);

}  // namespace torvi::sys
