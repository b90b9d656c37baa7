#include "FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace torvi::io {

bool GetFileStatus(const std::string& path, FileStatus* status) {
  struct stat st {};
  if (!status || ::stat(path.c_str(), &st) != 0) return false;
  FileStatus s;
  // The birth time where the file system keeps it; else the last modification, which (unlike
  // the status change time) a change of mode or owner leaves alone.
  s.created = st.st_mtime;
  struct statx birth {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &birth) == 0 && (birth.stx_mask & STATX_BTIME) != 0)
    s.created = birth.stx_btime.tv_sec;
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
