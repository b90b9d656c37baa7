// One registry key read the way the programs' configuration objects read it (the suite's
// LibRegistry, the editor's LibToolsRegistry): every getter takes a default, which it stores when
// the value is missing, so the key shows what the program goes by. Texts come back whole.
#pragma once

#include <string>
#include <string_view>

#include "Registry.h"

namespace torvi::sys {

class RegistrySettings {
 public:
  RegistrySettings(RegistryHive hive, RegistryPath key) : hive_(hive), key_(std::move(key)) {}
  // A section of the running program's profile (ApplicationProfile), in the per-user hive.
  static RegistrySettings Profile(const std::string& section);

  // Read only: false when the value is missing or of the other type.
  bool ReadString(std::string_view name, std::string& out) const;
  bool ReadInt(std::string_view name, int& out) const;
  bool IsMissing(std::string_view name) const;
  // False when the hive cannot be written.
  bool SetString(std::string_view name, std::string_view text) const;
  bool SetInt(std::string_view name, int value) const;

  // A missing value gives `def` and stores it (a string only when `def` is not null); a value of
  // the other type gives `def` and stays as it is. A failed store is a logged check.
  std::string GetString(std::string_view name, const char* def) const;
  int GetInt(std::string_view name, int def) const;

  // The profile's rules: an empty stored text reads as missing and takes a non-empty default; a
  // stored integer -32768 (or a text) reads as missing and is overwritten by the default; a float
  // is its "%f" text in the C locale, whatever the program's locale.
  std::string GetProfileString(std::string_view name, const char* def) const;
  int GetProfileInt(std::string_view name, int def) const;
  float GetProfileFloat(std::string_view name, float def) const;
  static std::string FormatFloat(float value);
  // The leading number of a text, as atof reads it in the C locale; 0 when there is none.
  static double ParseFloat(std::string_view text);

 private:
  RegistryHive hive_;
  RegistryPath key_;
};

}  // namespace torvi::sys
