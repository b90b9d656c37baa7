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
  ASSERT(!userKeyOpen_ && !machineKeyOpen_);
}

LibToolsRegistry* LibToolsRegistry::GetInstance() {
  return Instance::Get([] { new LibToolsRegistry(); });
}

void LibToolsRegistry::SetNames(const char* application, const char* company) {
  application_ = Text(application);
  company_ = Text(company);
}

// Each name is one key name, whatever it holds. Empty names name no key: every operation on
// it is then a logged check and the getters give their defaults.
torvi::sys::RegistryPath LibToolsRegistry::Key() const { return {"Software", company_, application_}; }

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
  VERIFY(RegistrySettings::Profile(kSettings).SetString(Text(key), Text(value)));
}

void LibToolsRegistry::WriteProfileInt(const char* key, int value) {
  VERIFY(RegistrySettings::Profile(kSettings).SetInt(Text(key), value));
}

void LibToolsRegistry::WriteProfileFloat(const char* key, float value) {
  WriteProfileString(key, RegistrySettings::FormatFloat(value).c_str());
}

// The user's and the machine's key.

const char* LibToolsRegistry::GetUserString(const char* name, const char* def) {
  OpenUserKey();
  std::string text = RegistrySettings(RegistryHive::User, Key()).GetString(Text(name), def);
  CloseUserKey();
  return Result(std::move(text));
}

void LibToolsRegistry::SetUserString(const char* name, const char* value) {
  OpenUserKey();
  VERIFY(RegistrySettings(RegistryHive::User, Key()).SetString(Text(name), Text(value)));
  CloseUserKey();
}

int LibToolsRegistry::GetUserInt(const char* name, int def) {
  OpenUserKey();
  const int value = RegistrySettings(RegistryHive::User, Key()).GetInt(Text(name), def);
  CloseUserKey();
  return value;
}

void LibToolsRegistry::SetUserInt(const char* name, int value) {
  OpenUserKey();
  VERIFY(RegistrySettings(RegistryHive::User, Key()).SetInt(Text(name), value));
  CloseUserKey();
}

const char* LibToolsRegistry::GetMachineString(const char* name, const char* def) {
  OpenMachineKey();
  std::string text = RegistrySettings(RegistryHive::Machine, Key()).GetString(Text(name), def);
  CloseMachineKey();
  return Result(std::move(text));
}

void LibToolsRegistry::SetMachineString(const char* name, const char* value) {
  OpenMachineKey();
  VERIFY(RegistrySettings(RegistryHive::Machine, Key()).SetString(Text(name), Text(value)));
  CloseMachineKey();
}

int LibToolsRegistry::GetMachineInt(const char* name, int def) {
  OpenMachineKey();
  const int value = RegistrySettings(RegistryHive::Machine, Key()).GetInt(Text(name), def);
  CloseMachineKey();
  return value;
}

void LibToolsRegistry::SetMachineInt(const char* name, int value) {
  OpenMachineKey();
  VERIFY(RegistrySettings(RegistryHive::Machine, Key()).SetInt(Text(name), value));
  CloseMachineKey();
}

void LibToolsRegistry::OpenUserKey() {
  ASSERT(!userKeyOpen_);
  VERIFY(Registry::CreateKey(RegistryHive::User, Key()));
  userKeyOpen_ = true;
}

void LibToolsRegistry::CloseUserKey() {
  ASSERT(userKeyOpen_);
  userKeyOpen_ = false;
}

void LibToolsRegistry::OpenMachineKey() {
  ASSERT(!machineKeyOpen_);
  VERIFY(Registry::CreateKey(RegistryHive::Machine, Key()));
  machineKeyOpen_ = true;
}

void LibToolsRegistry::CloseMachineKey() {
  ASSERT(machineKeyOpen_);
  machineKeyOpen_ = false;
}

// Any key.

const char* LibToolsRegistry::ReadString(RegistryHive root, const char* subKey, const char* name) {
  std::string text;
  RegistrySettings(root, torvi::sys::SplitKeyPath(Text(subKey))).ReadString(Text(name), text);
  return Result(std::move(text));
}

unsigned LibToolsRegistry::ReadDword(RegistryHive root, const char* subKey, const char* name) {
  int value = 0;
  RegistrySettings(root, torvi::sys::SplitKeyPath(Text(subKey))).ReadInt(Text(name), value);
  return static_cast<unsigned>(value);
}

}  // namespace chunkel
