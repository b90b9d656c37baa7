// One key of a registry hive held in memory: typed values and subkeys, names compared without
// regard to case and kept in the case first written. The root key of a hive also reads and
// writes the hive's text file format ("REGEDIT4").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace torvi::sys {

enum class RegistryType { String, Dword };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::string text;          // String: the bytes as the program gave them (CP1252)
  std::uint32_t number = 0;  // Dword

  static RegistryValue String(std::string text) { return {RegistryType::String, std::move(text), 0}; }
  static RegistryValue Dword(std::uint32_t number) { return {RegistryType::Dword, {}, number}; }
  bool operator==(const RegistryValue&) const = default;
};

// A key path from the hive's root, one element per key name. A name is one key whatever it
// holds ('\', "..", '/'), so a name that comes from a user never reaches another key.
using RegistryPath = std::vector<std::string>;
// Splits a fixed key path of the programs ("Software\Torvi\Kalimo") on '\'.
RegistryPath SplitKeyPath(std::string_view text);

class RegistryKey {
 public:
  // Keys nest at most this deep below a hive's root: far above any real hive, and it keeps the
  // hive's file (which names every key by its whole path) and its walks small.
  static constexpr std::size_t kMaxDepth = 512;

  explicit RegistryKey(std::string name = {}) : name_(std::move(name)) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  const std::string& Name() const { return name_; }

  // Whether two key or value names are one (names match without regard to case), and two paths.
  static bool SameName(std::string_view a, std::string_view b);
  static bool SamePath(const RegistryPath& a, const RegistryPath& b);
  // Whether CreatePath can make the path: at most kMaxDepth names, none of them empty.
  static bool IsCreatable(const RegistryPath& path);

  // Subkeys.
  RegistryKey* Find(std::string_view name);
  const RegistryKey* Find(std::string_view name) const;
  // Null for an empty name: a key always has a name.
  RegistryKey* FindOrCreate(std::string_view name);
  RegistryKey* FindPath(const RegistryPath& path);
  const RegistryKey* FindPath(const RegistryPath& path) const;
  // Null (with a trace) for a path longer than kMaxDepth or holding an empty name.
  RegistryKey* CreatePath(const RegistryPath& path);
  bool RemoveChild(std::string_view name);
  std::size_t ChildCount() const { return children_.size(); }
  const RegistryKey& Child(std::size_t index) const { return *children_[index]; }

  // Values; the empty name is the key's default value.
  const RegistryValue* Value(std::string_view name) const;
  void SetValue(std::string_view name, const RegistryValue& value);
  bool RemoveValue(std::string_view name);
  std::size_t ValueCount() const { return values_.size(); }
  const std::string& ValueName(std::size_t index) const { return values_[index].first; }
  const RegistryValue& ValueAt(std::size_t index) const { return values_[index].second; }

  // Copies every value and subkey of `from` into this key (existing ones are overwritten).
  void MergeFrom(const RegistryKey& from);

  // The hive file: "REGEDIT4", then one "[path]" section per key with its values, CRLF.
  std::string FormatHive() const;
  // Replaces this key's contents by the hive text; false when the text is no hive (an empty
  // text is an empty hive). Lines it cannot read are skipped with a trace.
  bool ParseHive(std::string_view text);

 private:
  void FormatValues(std::string& out) const;
  // A name as every spelling of it folds, the key of the indexes below.
  static std::string Folded(std::string_view name);
  void IndexValuesFrom(std::size_t first);

  std::string name_;
  std::vector<std::pair<std::string, RegistryValue>> values_;
  std::vector<std::unique_ptr<RegistryKey>> children_;
  // Lookups by folded name, so that finding one key among tens of thousands of siblings (the
  // sessions or patients of a busy workstation) does not scan them all; the vectors keep the
  // stored order.
  std::unordered_map<std::string, RegistryKey*> childIndex_;
  std::unordered_map<std::string, std::size_t> valueIndex_;
};

}  // namespace torvi::sys
