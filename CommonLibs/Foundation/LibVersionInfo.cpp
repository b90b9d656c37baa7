#include "LibVersionInfo.h"

#include <cstdio>

#include "DebugAssert.h"
#include "FileLookup.h"
#include "Process.h"
#include "ResourceTable.h"

namespace {

constexpr std::size_t kValueBufferBytes = 512;

// The file a path names, whatever its case; a program's Windows file name finds its executable.
std::string ResolveFile(const std::string& path) {
  std::string found = torvi::sys::FindFileNoCase(path);
  if (!found.empty()) return found;
  return torvi::sys::ResolveProgram(path);
}

}  // namespace

LibVersionInfo::LibVersionInfo() { Load(torvi::sys::ModulePath().c_str()); }

LibVersionInfo::LibVersionInfo(const char* path) { Load(path); }

LibVersionInfo::~LibVersionInfo() = default;

int LibVersionInfo::Load(const char* path) {
  translation_ = 0;
  data_.reset();
  value_.clear();
  loaded_ = 0;
  ASSERT(path != nullptr);
  const std::string file = path ? ResolveFile(path) : std::string();
  auto table = std::make_unique<torvi::sys::ResourceTable>();
  if (file.empty() || !table->ReadFromFile(file) || !table->HasType(torvi::sys::ResourceTable::kVersion)) return 0;
  const auto* translation = table->Find(torvi::sys::ResourceTable::kVersion, "\\VarFileInfo\\Translation");
  if (!translation || translation->data.size() < 4) return 0;
  auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(translation->data[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(translation->data[at + 1])) << 8);
  };
  translation_ = (word(0) << 16) | word(2);
  data_ = std::move(table);
  loaded_ = 1;
  return loaded_;
}

const char* LibVersionInfo::GetValue(const char* name) {
  ASSERT(loaded_);
  value_.clear();
  if (!loaded_ || !name) return value_.c_str();
  char query[300];
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%08x\\%s", static_cast<unsigned>(translation_), name);
  if (const auto* entry = data_->Find(torvi::sys::ResourceTable::kVersion, query)) {
    value_ = entry->data.substr(0, entry->data.find('\0'));
    if (value_.size() > kValueBufferBytes - 1) value_.resize(kValueBufferBytes - 1);
  }
  return value_.c_str();
}

std::string LibVersionInfo::GetProductVersion(int parts) {
  std::string text = loaded_ ? GetValue("ProductVersion") : "";
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  if (parts >= 4) return text;
  // Each search starts after the last find; a failed one (-1) makes the next start over.
  std::string::size_type position = std::string::npos;
  for (int i = 0; i < parts; ++i) {
    position = text.find('.', position == std::string::npos ? 0 : position + 1);
  }
  return position == std::string::npos ? std::string() : text.substr(0, position);
}
