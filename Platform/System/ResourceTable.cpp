/*
 * Converts between a list of typed, named entries and the byte form stored in an executable.
 * ReadFromFile fetches the section and hands it to Parse, which consumes the bytes from the front
 * through TakeU32 and TakeBytes; Format writes the same layout with PutU32. A change to the order
 * of fields must be made in both Parse and Format.
 */
#include "ResourceTable.h"

#include <algorithm>

#include "Cp1252.h"
#include "ElfSection.h"

namespace torvi::sys {
namespace {

constexpr std::string_view kTableMagic = "TVRSRC01";

bool TakeU32(std::string_view& bytes, std::uint32_t& value) {
  if (bytes.size() < 4) return false;
  value = 0;
  // Starts at the highest byte, so 10 00 00 00 (hex) gives 16. The unsigned cast keeps bytes from
  // 0x80 up from extending their sign.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  bytes.remove_prefix(4);
  return true;
}

bool TakeBytes(std::string_view& bytes, std::uint32_t count, std::string& out) {
  // The length comes from the data itself and must be checked against what is left before copying.
  if (bytes.size() < count) return false;
  out.assign(bytes.substr(0, count));
  bytes.remove_prefix(count);
  return true;
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool ResourceTable::ReadFromFile(const std::string& path) {
  entries_.clear();
  std::string bytes;
  return ReadElfSection(path, kSectionName, bytes) && Parse(bytes);
}

bool ResourceTable::Parse(std::string_view bytes) {
  entries_.clear();
  if (bytes.substr(0, kTableMagic.size()) != kTableMagic) return false;
  bytes.remove_prefix(kTableMagic.size());
  std::uint32_t count = 0;
  if (!TakeU32(bytes, count)) return false;
  // The count is not used to reserve memory: one that is too large simply fails at the first entry
  // that is not there.
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry entry;
    std::uint32_t nameLength = 0, dataLength = 0;
    if (!TakeU32(bytes, entry.type) || !TakeU32(bytes, nameLength) || !TakeU32(bytes, dataLength) ||
        !TakeBytes(bytes, nameLength, entry.name) || !TakeBytes(bytes, dataLength, entry.data)) {
      // A table cut short yields no entries at all, not the ones read so far.
      entries_.clear();
      return false;
    }
    entries_.push_back(std::move(entry));
  }
  return true;
}

std::string ResourceTable::Format() const {
  std::string out(kTableMagic);
  PutU32(out, static_cast<std::uint32_t>(entries_.size()));
  for (const Entry& entry : entries_) {
    PutU32(out, entry.type);
    PutU32(out, static_cast<std::uint32_t>(entry.name.size()));
    PutU32(out, static_cast<std::uint32_t>(entry.data.size()));
    out += entry.name;
    out += entry.data;
  }
  return out;
}

// Duplicates are not checked; Find returns the entry added first.
void ResourceTable::Add(std::uint32_t type, std::string name, std::string data) {
  entries_.push_back({type, std::move(name), std::move(data)});
}

// The pointer leads into entries_ and holds only until the table is changed.
const ResourceTable::Entry* ResourceTable::Find(std::uint32_t type, std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (entry.type == type && Cp1252CompareNoCase(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

bool ResourceTable::HasType(std::uint32_t type) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.type == type; });
}

}  // namespace torvi::sys
