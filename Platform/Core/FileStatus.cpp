#include "FileStatus.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace torvi::io {

bool GetFileStatus(const std::string& path, FileStatus* status) {
  struct stat st {};
  if (!status || ::stat(path.c_str(), &st) != 0) return false;
  FileStatus s;
  s.created = st.st_ctime;
  s.modified = st.st_mtime;
  s.accessed = st.st_atime;
  s.size = st.st_size;
  if (S_ISDIR(st.st_mode)) s.attribute |= FileStatus::kDirectory;
  if ((st.st_mode & 0222) == 0) s.attribute |= FileStatus::kReadOnly;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!name.empty() && name[0] == '.') s.attribute |= FileStatus::kHidden;
  char resolved[PATH_MAX];
  s.fullPath = ::realpath(path.c_str(), resolved) ? resolved : path;
  *status = s;
  return true;
}

}  // namespace torvi::io
