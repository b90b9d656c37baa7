/*
 * Reads and writes named values of one key through Registry, with two sets of rules for defaults.
 * ReadString, ReadInt and IsMissing only query; the Get functions build on them and store the
 * default through SetString or SetInt. GetString and GetInt leave a value of the other type alone,
 * while the profile getters overwrite it when they store their default. Floats pass through
 * GetProfileString as text.
 */
#include "RegistrySettings.h"

#include <cctype>
#include <charconv>

#include "ApplicationProfile.h"
#include "DebugAssert.h"

namespace torvi::sys {
namespace {

constexpr int kProfileIntMissing = -32768;

}  // namespace

RegistrySettings RegistrySettings::Profile(const std::string& section) {
  return {RegistryHive::User, ApplicationProfile::SectionKey(section)};
}

bool RegistrySettings::ReadString(std::string_view name, std::string& out) const {
  RegistryValue value;
  if (!Registry::Query(hive_, key_, name, value) || value.type != RegistryType::String) return false;
  out = value.text;
  return true;
}

bool RegistrySettings::ReadInt(std::string_view name, int& out) const {
  RegistryValue value;
  if (!Registry::Query(hive_, key_, name, value) || value.type != RegistryType::Dword) return false;
  // The bits are kept both ways: SetInt(-1) stores 0xFFFFFFFF, which comes back here as -1.
  out = static_cast<int>(value.number);
  return true;
}

bool RegistrySettings::IsMissing(std::string_view name) const {
  RegistryValue value;
  return !Registry::Query(hive_, key_, name, value);
}

bool RegistrySettings::SetString(std::string_view name, std::string_view text) const {
  return Registry::Set(hive_, key_, name, RegistryValue::String(std::string(text)));
}

bool RegistrySettings::SetInt(std::string_view name, int value) const {
  return Registry::Set(hive_, key_, name, RegistryValue::Dword(static_cast<std::uint32_t>(value)));
}

std::string RegistrySettings::GetString(std::string_view name, const char* def) const {
  std::string text;
  if (ReadString(name, text)) return text;
  // ReadString also fails on a Dword, so the second query is needed to keep an existing number
  // from being overwritten.
  if (def && IsMissing(name)) VERIFY(SetString(name, def));
  return def ? def : "";
}

int RegistrySettings::GetInt(std::string_view name, int def) const {
  int value = 0;
  if (ReadInt(name, value)) return value;
  if (IsMissing(name)) VERIFY(SetInt(name, def));
  return def;
}

std::string RegistrySettings::GetProfileString(std::string_view name, const char* def) const {
  std::string text;
  ReadString(name, text);
  // A Dword leaves the text empty too, so it is replaced by a non-empty default.
  if (text.empty() && def && *def) {
    text = def;
    VERIFY(SetString(name, text));
  }
  return text;
}

int RegistrySettings::GetProfileInt(std::string_view name, int def) const {
  int value = kProfileIntMissing;
  // The result can be ignored because ReadInt leaves `value` at the marker when it fails.
  ReadInt(name, value);
  if (value != kProfileIntMissing) return value;
  VERIFY(SetInt(name, def));
  return def;
}

float RegistrySettings::GetProfileFloat(std::string_view name, float def) const {
  // A default that gets stored also comes back through its text, rounded to six decimals:
  // 0.1234567f returns as 0.123457.
  return static_cast<float>(ParseFloat(GetProfileString(name, FormatFloat(def).c_str())));
}

std::string RegistrySettings::FormatFloat(float value) {
  // The largest float needs a sign, 39 digits, the point and 6 decimals, 47 characters.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.000000");
}

double RegistrySettings::ParseFloat(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
  if (at < text.size() && text[at] == '+') ++at;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0.0;
}

}  // namespace torvi::sys
