// The editor's configuration object, one per process: values of its own key
// "Software\<company>\<application>" for the current user and for the machine, and of its
// program profile, section "Settings". Every getter takes a default, which it stores when the
// value is missing. It shares no key with the suite's LibRegistry; the getter rules are the same
// (Platform/System's RegistrySettings).
#pragma once

#include <string>

#include "Object.h"
#include "Registry.h"

namespace chunkel {

class LibToolsRegistry : public CObject {
  DECLARE_RUNTIME_CLASS(LibToolsRegistry, CObject)

 public:
  // Becomes the process's instance (the editor passes "Chunkel" and "Zuvdev"), in place of an
  // earlier one; whoever constructs it owns it.
  LibToolsRegistry();
  LibToolsRegistry(const char* application, const char* company);
  ~LibToolsRegistry() override;
  LibToolsRegistry(const LibToolsRegistry&) = delete;
  LibToolsRegistry& operator=(const LibToolsRegistry&) = delete;
  // The instance; one with empty names is made (with a warning trace) when none exists.
  static LibToolsRegistry* GetInstance();

  void SetNames(const char* application, const char* company);

  // Every operation that returns text returns the object's one result text, whole, overwritten
  // by the next such call.

  // Program profile, section "Settings": an empty text and an integer -32768 read as missing;
  // floats are "%f" texts in the C locale.
  const char* GetProfileString(const char* key, const char* def);
  int GetProfileInt(const char* key, int def);
  float GetProfileFloat(const char* key, float def);
  void WriteProfileString(const char* key, const char* value);
  void WriteProfileInt(const char* key, int value);
  void WriteProfileFloat(const char* key, float value);

  // The user's and the machine's key. A missing value takes the default and stores it (a string
  // only when the default is not null); a value of the other type gives the default and stays.
  // A value the machine hive cannot take is a logged check, never written to the user's.
  const char* GetUserString(const char* name, const char* def);
  void SetUserString(const char* name, const char* value);
  int GetUserInt(const char* name, int def);
  void SetUserInt(const char* name, int value);
  const char* GetMachineString(const char* name, const char* def);
  void SetMachineString(const char* name, const char* value);
  int GetMachineInt(const char* name, int def);
  void SetMachineInt(const char* name, int value);

  // Open (creating it when missing) and close the key; every value operation does both.
  void OpenUserKey();
  void CloseUserKey();
  void OpenMachineKey();
  void CloseMachineKey();

  // Any key's value, read only: empty, or 0, when it cannot be read. `subKey` is a key path
  // ("Software\Zuvdev\Chunkel").
  const char* ReadString(torvi::sys::RegistryHive root, const char* subKey, const char* name);
  unsigned ReadDword(torvi::sys::RegistryHive root, const char* subKey, const char* name);

 private:
  torvi::sys::RegistryPath Key() const;
  const char* GetString(torvi::sys::RegistryHive hive, const char* name, const char* def);
  void SetString(torvi::sys::RegistryHive hive, const char* name, const char* value);
  int GetInt(torvi::sys::RegistryHive hive, const char* name, int def);
  void SetInt(torvi::sys::RegistryHive hive, const char* name, int value);
  void OpenKey(torvi::sys::RegistryHive hive);
  void CloseKey(torvi::sys::RegistryHive hive);
  const char* Result(std::string text);

  std::string application_;
  std::string company_;
  std::string result_;
  bool userKeyOpen_ = false;
  bool machineKeyOpen_ = false;
};

}  // namespace chunkel
