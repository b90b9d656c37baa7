// A program's resources as stored in its executable's ".torvi_rsrc" section: typed entries, each
// a name and its bytes. The version block is the entries of type kVersion, named by their query
// path ("\VarFileInfo\Translation", "\StringFileInfo\040904b0\ProductVersion"); the string
// tables, menus, dialogs, icons and bitmaps that programs add take further types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvi::sys {

class ResourceTable {
 public:
  static constexpr std::uint32_t kVersion = 16;  // the system's number for version resources
  static constexpr std::uint32_t kBitmap = 2;    // entries named by the bitmap id, the image file's bytes
  static constexpr std::uint32_t kIcon = 3;      // entries named by the icon id, the image file's bytes
  static constexpr std::uint32_t kString = 6;    // entries named by the string id, CP1252 text
  static constexpr const char* kSectionName = ".torvi_rsrc";

  struct Entry {
    std::uint32_t type = 0;
    std::string name;
    std::string data;
  };

  // Reads the resources of an executable file; false when it carries none.
  bool ReadFromFile(const std::string& path);

  // Stored form: "TVRSRC01", a 32-bit entry count, then per entry its type, name length and
  // data length (32-bit little-endian) followed by the name and data bytes.
  bool Parse(std::string_view bytes);
  std::string Format() const;

  void Add(std::uint32_t type, std::string name, std::string data);
  // The entry of that type whose name matches without regard to case; null when none.
  const Entry* Find(std::uint32_t type, std::string_view name) const;
  bool HasType(std::uint32_t type) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace torvi::sys
