/*
 * Works out the suite's folders from the environment and creates them on the way. TORVI_HOME is
 * looked up again on each call and decides between one common root and the user's usual places.
 * Configuration and drive folders go through EnsureFolder; runtime and temporary ones go through
 * EnsurePrivateFolder, which also checks owner and mode.
 */
#include "SuiteFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "Trace.h"

namespace torvi::sys {
namespace {

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

std::string TorviHome() { return EnvOr("TORVI_HOME", ""); }

}  // namespace

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const auto slash = path.find_last_of('/');
  // Parents come first, since mkdir makes one level only. A slash at position 0 is the root and
  // ends the recursion: "/a/b" recurses to "/a" and no further.
  if (slash != std::string::npos && slash > 0) EnsureFolder(path.substr(0, slash));
  // EEXIST covers another program creating the folder between the stat and this call.
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool EnsurePrivateFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // Parents get the default mode; only the last folder is made private.
  if (slash != std::string::npos && slash > 0) EnsureFolder(path.substr(0, slash));
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat: a symbolic link planted in place of the folder is refused, not followed.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    TraceFormat("SuiteFolders, %s is not a private folder of this user\n", path.c_str());
    return false;
  }
  // An existing folder of ours loses its group and other bits: 0755 & 0077 is 0055, so it becomes
  // 0700.
  if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string ConfigFolder() {
  const std::string home = TorviHome();
  std::string folder;
  if (!home.empty()) {
    folder = home + "/config";
  } else {
    folder = EnvOr("XDG_CONFIG_HOME", Home() + "/.config") + "/torvi";
  }
  EnsureFolder(folder);
  return folder;
}

std::string RuntimeFolder() {
  const std::string home = TorviHome();
  std::string folder;
  if (!home.empty()) {
    folder = home + "/run";
  } else {
    const std::string xdg = EnvOr("XDG_RUNTIME_DIR", "");
    folder = xdg.empty() ? "/tmp/torvi-" + std::to_string(::getuid()) : xdg + "/torvi";
  }
  EnsurePrivateFolder(folder);
  return folder;
}

std::string TemporaryFolder() {
  const std::string folder = RuntimeFolder() + "/tmp";
  EnsurePrivateFolder(folder);
  return folder;
}

std::string DriveRoot() {
  const std::string home = TorviHome();
  if (home.empty()) return Home();
  const std::string folder = home + "/home";
  EnsureFolder(folder);
  return folder;
}

}  // namespace torvi::sys
