/*
 * Reads and writes configuration values through RegistrySettings, in the program profile or under
 * one key per hive built from the company and application names. A getter or setter on the user or
 * machine key runs OpenKey, the value call and CloseKey in that order, and one flag per hive
 * checks that the calls pair up. Texts go back to the caller through Result, which holds them in a
 * single member. Construction registers the object as the process's instance and destruction
 * withdraws it.
 */
#include "LibToolsRegistry.h"

#include "DebugAssert.h"
#include "RegistryInstance.h"
#include "RegistrySettings.h"

using torvi::sys::Registry;
using torvi::sys::RegistryHive;
using torvi::sys::RegistrySettings;

namespace chunkel {
namespace {

using Instance = torvi::sys::RegistryInstance<LibToolsRegistry>;

constexpr const char* kSettings = "Settings";

// A null argument trips the check and is then treated as empty, since a std::string must not be
// built from null.
std::string Text(const char* text) {
  ASSERT(text != nullptr);
  return text ? text : "";
}

}  // namespace

LibToolsRegistry::LibToolsRegistry() : LibToolsRegistry("", "") {}

LibToolsRegistry::LibToolsRegistry(const char* application, const char* company) {
  Instance::Adopt(this);
  SetNames(application, company);
}

LibToolsRegistry::~LibToolsRegistry() {
  Instance::Release(this);
  // Each explicit OpenUserKey or OpenMachineKey needs its closing call before the object goes
  // away.
  ASSERT(!userKeyOpen_ && !machineKeyOpen_);
}

LibToolsRegistry* LibToolsRegistry::GetInstance() {
  // The new object's pointer is not returned by the lambda: its constructor registers it through
  // Adopt.
  return Instance::Get([] { new LibToolsRegistry(); });
}

void LibToolsRegistry::SetNames(const char* application, const char* company) {
  application_ = Text(application);
  company_ = Text(company);
}

// Each name is one key name, whatever it holds. Empty names name no key: every operation on
// it is then a logged check and the getters give their defaults.
torvi::sys::RegistryPath LibToolsRegistry::Key() const { return {"Software", company_, application_}; }

// The text arrives by value, so a default that points into result_ from an earlier getter is
// copied before result_ is overwritten.
const char* LibToolsRegistry::Result(std::string text) {
  result_ = std::move(text);
  return result_.c_str();
}

// Program profile.

const char* LibToolsRegistry::GetProfileString(const char* key, const char* def) {
  ASSERT(def != nullptr);
  return Result(RegistrySettings::Profile(kSettings).GetProfileString(Text(key), def));
}

int LibToolsRegistry::GetProfileInt(const char* key, int def) {
  return RegistrySettings::Profile(kSettings).GetProfileInt(Text(key), def);
}

float LibToolsRegistry::GetProfileFloat(const char* key, float def) {
  return RegistrySettings::Profile(kSettings).GetProfileFloat(Text(key), def);
}

void LibToolsRegistry::WriteProfileString(const char* key, const char* value) {
  // The write sits in VERIFY, not ASSERT, because an ASSERT expression may be dropped from release
  // builds.
  VERIFY(RegistrySettings::Profile(kSettings).SetString(Text(key), Text(value)));
}

void LibToolsRegistry::WriteProfileInt(const char* key, int value) {
  VERIFY(RegistrySettings::Profile(kSettings).SetInt(Text(key), value));
}

void LibToolsRegistry::WriteProfileFloat(const char* key, float value) {
  // Stored as text with six decimals, so 1.23456789 is kept as "1.234568".
  WriteProfileString(key, RegistrySettings::FormatFloat(value).c_str());
}

// The user's and the machine's key.

const char* LibToolsRegistry::GetUserString(const char* name, const char* def) { return GetString(RegistryHive::User, name, def); }

void LibToolsRegistry::SetUserString(const char* name, const char* value) { SetString(RegistryHive::User, name, value); }

int LibToolsRegistry::GetUserInt(const char* name, int def) { return GetInt(RegistryHive::User, name, def); }

void LibToolsRegistry::SetUserInt(const char* name, int value) { SetInt(RegistryHive::User, name, value); }

const char* LibToolsRegistry::GetMachineString(const char* name, const char* def) {
  return GetString(RegistryHive::Machine, name, def);
}

void LibToolsRegistry::SetMachineString(const char* name, const char* value) {
  SetString(RegistryHive::Machine, name, value);
}

int LibToolsRegistry::GetMachineInt(const char* name, int def) { return GetInt(RegistryHive::Machine, name, def); }

void LibToolsRegistry::SetMachineInt(const char* name, int value) { SetInt(RegistryHive::Machine, name, value); }

// Every value operation opens its key, works and closes it again.

const char* LibToolsRegistry::GetString(RegistryHive hive, const char* name, const char* def) {
  OpenKey(hive);
  // The default is passed on without Text, because null has its own meaning here: nothing is
  // stored for a missing value.
  std::string text = RegistrySettings(hive, Key()).GetString(Text(name), def);
  CloseKey(hive);
  return Result(std::move(text));
}

void LibToolsRegistry::SetString(RegistryHive hive, const char* name, const char* value) {
  OpenKey(hive);
  VERIFY(RegistrySettings(hive, Key()).SetString(Text(name), Text(value)));
  CloseKey(hive);
}

int LibToolsRegistry::GetInt(RegistryHive hive, const char* name, int def) {
  OpenKey(hive);
  const int value = RegistrySettings(hive, Key()).GetInt(Text(name), def);
  CloseKey(hive);
  return value;
}

void LibToolsRegistry::SetInt(RegistryHive hive, const char* name, int value) {
  OpenKey(hive);
  VERIFY(RegistrySettings(hive, Key()).SetInt(Text(name), value));
  CloseKey(hive);
}

// Makes sure the key exists and marks its hive as open; no handle is kept, as RegistrySettings is
// given hive and path itself. The flag does not nest: a user value call between OpenUserKey and
// CloseUserKey trips the check here, and its own CloseKey then clears the flag.
void LibToolsRegistry::OpenKey(RegistryHive hive) {
  bool& open = hive == RegistryHive::User ? userKeyOpen_ : machineKeyOpen_;
  ASSERT(!open);
  VERIFY(Registry::CreateKey(hive, Key()));
  open = true;
}

void LibToolsRegistry::CloseKey(RegistryHive hive) {
  bool& open = hive == RegistryHive::User ? userKeyOpen_ : machineKeyOpen_;
  ASSERT(open);
  open = false;
}

void LibToolsRegistry::OpenUserKey() { OpenKey(RegistryHive::User); }

void LibToolsRegistry::CloseUserKey() { CloseKey(RegistryHive::User); }

void LibToolsRegistry::OpenMachineKey() { OpenKey(RegistryHive::Machine); }

void LibToolsRegistry::CloseMachineKey() { CloseKey(RegistryHive::Machine); }

// Any key.

const char* LibToolsRegistry::ReadString(RegistryHive root, const char* subKey, const char* name) {
  std::string text;
  // The path is split into its key names here, whereas Key() takes each name whole.
  RegistrySettings(root, torvi::sys::SplitKeyPath(Text(subKey))).ReadString(Text(name), text);
  return Result(std::move(text));
}

unsigned LibToolsRegistry::ReadDword(RegistryHive root, const char* subKey, const char* name) {
  int value = 0;
  RegistrySettings(root, torvi::sys::SplitKeyPath(Text(subKey))).ReadInt(Text(name), value);
  // The value is read as an int and its bits are kept, so -1 comes back as 4294967295.
  return static_cast<unsigned>(value);
}

}  // namespace chunkel
