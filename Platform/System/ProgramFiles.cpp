/*
 * Maps stored program file names to executables on disk and back, and finds the running program's
 * own path through /proc.
 */
#include "ProgramFiles.h"

#include <climits>
#include <unistd.h>

#include "Cp1252.h"
#include "FileLookup.h"

namespace torvi::sys {

std::string ExecutableName(std::string_view programFile) {
  constexpr std::string_view kExe = ".exe";
  // The strict comparison leaves a bare ".exe" whole, so stripping never yields an empty name.
  if (programFile.size() > kExe.size() &&
      Cp1252CompareNoCase(programFile.substr(programFile.size() - kExe.size()), kExe) == 0) {
    programFile.remove_suffix(kExe.size());
  }
  return std::string(programFile);
}

std::string ProgramFileName(std::string_view executable) { return std::string(executable) + ".EXE"; }

std::string FindProgramExecutable(const std::string& folder, std::string_view programFile) {
  if (programFile.empty()) return {};
  // An empty folder gets no slash, which would turn the name into a path from the root.
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::string found = FindFileNoCase(prefix + ExecutableName(programFile));
  // A file that kept its extension on disk is the second choice, after the stripped name.
  if (found.empty()) found = FindFileNoCase(prefix + std::string(programFile));
  return found;
}

std::string OwnExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating null, so its count sets the length; failure gives an empty path.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string OwnExecutableName() {
  const std::string path = OwnExecutablePath();
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace torvi::sys
