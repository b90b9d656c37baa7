/*
 * Takes an exclusive flock on a hidden companion file, polling until a deadline. The constructor
 * does the whole wait and reports failure only through Locked() and a trace, so callers must ask
 * Locked() before touching the guarded file. A lock obtained lasts as long as the object.
 */
#include "FileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "Trace.h"

namespace torvi::sys {

std::string FileLock::CompanionPath(const std::string& guardedFile) {
  const auto slash = guardedFile.find_last_of('/');
  if (slash == std::string::npos) return "." + guardedFile + ".lock";
  return guardedFile.substr(0, slash + 1) + "." + guardedFile.substr(slash + 1) + ".lock";
}

FileLock::FileLock(const std::string& guardedFile, int timeoutMs) {
  const std::string path = CompanionPath(guardedFile);
  // Read-only suffices for flock, so a lock file that another user created still serves.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) {
    TraceFormat("FileLock, cannot open %s (errno %d)\n", path.c_str(), errno);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      locked_ = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    // The pause doubles from 200 microseconds and settles at 6.4 milliseconds, as 3.2 is still
    // below the limit.
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
  TraceFormat("FileLock, %s stays locked\n", path.c_str());
}

// The companion stays on disk: were it removed, two programs could lock different files of the
// same name.
FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

}  // namespace torvi::sys
