// The folders of a running suite: configuration, runtime (sockets, locks, atoms, mapping table),
// temporary (exchange files) and the drive root that stands for "C:\". With TORVI_HOME set,
// everything lies under it, so tests and side-by-side installations never meet.
#pragma once

#include <string>

namespace torvi::sys {

// Each answer has no trailing '/'. The folders are created on first use; the runtime and
// temporary folders are private to the user (0700, owner checked, never a symbolic link).
std::string ConfigFolder();
std::string RuntimeFolder();
std::string TemporaryFolder();
std::string DriveRoot();

// Creates a folder (with its parents) private to the user; false when it exists but is not a
// folder of ours with mode 0700.
bool EnsurePrivateFolder(const std::string& path);
// Creates a folder and its parents with the default mode.
bool EnsureFolder(const std::string& path);

}  // namespace torvi::sys
