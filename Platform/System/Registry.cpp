#include "Registry.h"

#include "ConfigText.h"
#include "FileLock.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

bool LoadFile(const std::string& file, RegistryKey& root) {
  std::string text;
  if (LoadConfigText(file, text) && root.ParseHive(text)) return true;
  TraceFormat("Registry, %s is not a readable registry hive\n", file.c_str());
  root.ParseHive({});
  return false;
}

}  // namespace

std::string Registry::HiveFile(RegistryHive hive) {
  return ConfigFolder() + (hive == RegistryHive::Machine ? "/machine.reg" : "/user.reg");
}

bool Registry::Load(RegistryHive hive, RegistryKey& root) { return LoadFile(HiveFile(hive), root); }

bool Registry::Update(RegistryHive hive, const std::function<bool(RegistryKey& root)>& change) {
  const std::string file = HiveFile(hive);
  FileLock lock(file);
  if (!lock.Locked()) return false;
  RegistryKey root;
  // A hive that cannot be read is never overwritten: the change is refused instead.
  if (!LoadFile(file, root)) return false;
  if (!change(root)) return false;
  // The per-user hive holds patients' names (session patients): private to the user.
  return SaveConfigText(file, root.FormatHive(), hive == RegistryHive::User ? 0600 : 0644);
}

bool Registry::KeyExists(RegistryHive hive, const RegistryPath& key) {
  RegistryKey root;
  Load(hive, root);
  return root.FindPath(key) != nullptr;
}

bool Registry::CreateKey(RegistryHive hive, const RegistryPath& key) {
  if (KeyExists(hive, key)) return true;
  return Update(hive, [&](RegistryKey& root) { return root.CreatePath(key) != nullptr; });
}

bool Registry::DeleteKey(RegistryHive hive, const RegistryPath& key) {
  if (key.empty()) return false;
  return Update(hive, [&](RegistryKey& root) {
    RegistryPath parentPath(key.begin(), key.end() - 1);
    RegistryKey* parent = root.FindPath(parentPath);
    return parent && parent->RemoveChild(key.back());
  });
}

bool Registry::Query(RegistryHive hive, const RegistryPath& key, std::string_view name, RegistryValue& out) {
  RegistryKey root;
  Load(hive, root);
  const RegistryKey* found = root.FindPath(key);
  const RegistryValue* value = found ? found->Value(name) : nullptr;
  if (!value) return false;
  out = *value;
  return true;
}

bool Registry::Set(RegistryHive hive, const RegistryPath& key, std::string_view name, const RegistryValue& value) {
  return Update(hive, [&](RegistryKey& root) {
    RegistryKey* target = root.CreatePath(key);
    if (!target) return false;
    target->SetValue(name, value);
    return true;
  });
}

bool Registry::DeleteValue(RegistryHive hive, const RegistryPath& key, std::string_view name) {
  return Update(hive, [&](RegistryKey& root) {
    RegistryKey* target = root.FindPath(key);
    return target && target->RemoveValue(name);
  });
}

bool Registry::EnumKey(RegistryHive hive, const RegistryPath& key, int index, std::string& name) {
  RegistryKey root;
  Load(hive, root);
  const RegistryKey* found = root.FindPath(key);
  if (!found || index < 0 || static_cast<std::size_t>(index) >= found->ChildCount()) return false;
  name = found->Child(static_cast<std::size_t>(index)).Name();
  return true;
}

bool Registry::EnumValue(RegistryHive hive, const RegistryPath& key, int index, std::string& name, RegistryValue& value) {
  RegistryKey root;
  Load(hive, root);
  const RegistryKey* found = root.FindPath(key);
  if (!found || index < 0 || static_cast<std::size_t>(index) >= found->ValueCount()) return false;
  name = found->ValueName(static_cast<std::size_t>(index));
  value = found->ValueAt(static_cast<std::size_t>(index));
  return true;
}

int Registry::SubkeyCount(RegistryHive hive, const RegistryPath& key) {
  RegistryKey root;
  Load(hive, root);
  const RegistryKey* found = root.FindPath(key);
  return found ? static_cast<int>(found->ChildCount()) : 0;
}

}  // namespace torvi::sys
