/*
 * Matches names against wildcard patterns, lists a folder through such a pattern, and finds a file
 * whose case differs from the name given. MatchesPattern puts the special cases around Match, and
 * ListFolder filters the directory entries with it. FindFileNoCase uses no wildcards and compares
 * whole names.
 */
#include "FileLookup.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "Cp1252.h"
#include "FileIo.h"
#include "LastError.h"

namespace torvi::sys {
namespace {

bool Match(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one backtracking point for the last '*'.
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || Cp1252ToUpper(pattern[p]) == Cp1252ToUpper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Lets the last '*' take one more character and tries again. With "abac" and "*ac", the 'c'
      // fails against 'b', so the star grows until "ac" lines up at the end.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (Match(name, pattern)) return true;
  const bool endsWithAnyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
  // "name.*" is tried as "name" here, but only for names with no dot at all.
  return endsWithAnyExtension && name.find('.') == std::string_view::npos &&
         Match(name, pattern.substr(0, pattern.size() - 2));
}

bool ListFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& entries) {
  entries.clear();
  const std::string where = folder.empty() ? "." : folder;
  if (io::ListingFails(where)) return false;
  DIR* dir = ::opendir(where.c_str());
  if (!dir) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!MatchesPattern(name, pattern)) continue;
    FolderEntry found{name, false, name[0] == '.' && name != "." && name != ".."};
    if (entry->d_type == DT_DIR) {
      found.isDirectory = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // d_type does not tell what a link leads to, and some file systems leave it unknown, so the
      // path itself is asked.
      found.isDirectory = io::IsDirectory(where + "/" + name);
    }
    entries.push_back(std::move(found));
  }
  ::closedir(dir);
  return true;
}

std::string FindFileNoCase(const std::string& path) {
  if (path.empty()) return {};
  if (io::Exists(path)) return path;
  const auto slash = path.find_last_of('/');
  // For a file in the root the folder keeps its slash: "/a.txt" gives "/", not an empty text that
  // would mean the current folder.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (Cp1252CompareNoCase(entry->d_name, name) == 0) {
      // Only the last component takes its case from the disk; the folder part stays as given. Of
      // several matches, the first in directory order wins.
      found = slash == std::string::npos ? std::string(entry->d_name) : path.substr(0, slash + 1) + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace torvi::sys
