/*
 * Loads a version resource, remembers its first translation and uses that number to build the path
 * of each string looked up later. Load must succeed before Value finds anything. CutVersion is
 * independent of the loaded block and works on text alone.
 */
#include "VersionBlock.h"

#include <cstdio>

#include "FileLookup.h"
#include "Process.h"
#include "ResourceTable.h"

namespace torvi::sys {
namespace {

// The file a path names, whatever its case; a program's Windows file name finds its executable.
std::string ResolveFile(const std::string& path) {
  std::string found = FindFileNoCase(path);
  if (!found.empty()) return found;
  return ResolveProgram(path);
}

}  // namespace

VersionBlock::VersionBlock() = default;

VersionBlock::~VersionBlock() = default;

bool VersionBlock::Load(const std::string& path) {
  // Cleared first, so a failed load leaves nothing of an earlier block behind.
  translation_ = 0;
  table_.reset();
  const std::string file = path.empty() ? std::string() : ResolveFile(path);
  auto table = std::make_unique<ResourceTable>();
  if (file.empty() || !table->ReadFromFile(file) || !table->HasType(ResourceTable::kVersion)) return false;
  const auto* translation = table->Find(ResourceTable::kVersion, "\\VarFileInfo\\Translation");
  if (!translation || translation->data.size() < 4) return false;
  auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(translation->data[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(translation->data[at + 1])) << 8);
  };
  // The words are stored low byte first: bytes 0C 04 B0 04 give 0x040c and 0x04b0, hence
  // 0x040c04b0.
  translation_ = (word(0) << 16) | word(2);
  table_ = std::move(table);
  return true;
}

std::string VersionBlock::Value(std::string_view name) const {
  if (!table_) return {};
  char table[32];
  // The prefix takes 16 characters, the number 8 and the last backslash 1: 25 and a nul fit in 32.
  std::snprintf(table, sizeof table, "\\StringFileInfo\\%08x\\", static_cast<unsigned>(translation_));
  const auto* entry = table_->Find(ResourceTable::kVersion, table + std::string(name));
  return entry ? entry->data.substr(0, entry->data.find('\0')) : std::string();
}

std::string VersionBlock::CutVersion(std::string text, int depth) {
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  if (depth >= 4) return text;
  std::string::size_type position = std::string::npos;
  for (int i = 0; i < depth; ++i) {
    // "2, 0, 4, 1" with depth 2 finds points at 1 and 4 and gives "2. 0". "5.1" with depth 2 fails
    // on the second search and gives an empty text.
    position = text.find('.', position == std::string::npos ? 0 : position + 1);
  }
  return position == std::string::npos ? std::string() : text.substr(0, position);
}

}  // namespace torvi::sys
