// Finding files the way the programs name them: names from the registry or a document
// ("record.WA1", "Prosody.EXE") find the file whatever its case, and listings take the system's
// wildcard patterns ("*.KTA", "name.*"). Listings come in the file system's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvi::sys {

struct FolderEntry {
  std::string name;
  bool isDirectory = false;
  bool isHidden = false;  // a dot file
};

// '*' and '?' wildcards, compared without regard to case; "*.*" takes every name, and a
// pattern ending in ".*" also takes the name without any extension.
bool MatchesPattern(std::string_view name, std::string_view pattern);
// The entries of `folder` (the current folder when empty) whose names match, "." and ".."
// included; false (the reason as the thread's last error) when the folder cannot be read.
bool ListFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& entries);
// The path itself when it exists, else the path whose last component matches it without regard
// to case; empty when there is none.
std::string FindFileNoCase(const std::string& path);

}  // namespace torvi::sys
