#include "LockFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "Trace.h"

namespace torvi::sys {

LockFile::LockFile(const std::string& path) {
  // O_CLOEXEC: a started program must not inherit (and so keep alive) our locks.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) TraceFormat("LockFile, cannot open %s (errno %d)\n", path.c_str(), errno);
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
bool Flock(int fd, int operation) {
  if (fd < 0) return false;
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}
}  // namespace

bool LockFile::LockShared() { return Flock(fd_, LOCK_SH); }
bool LockFile::LockExclusive() { return Flock(fd_, LOCK_EX); }
bool LockFile::TryLockExclusive() { return Flock(fd_, LOCK_EX | LOCK_NB); }
void LockFile::Unlock() { Flock(fd_, LOCK_UN); }

bool LockFile::LockExclusiveWithin(unsigned timeoutMs) {
  if (TryLockExclusive()) return true;
  if (fd_ < 0 || timeoutMs == 0) return false;
  // flock has no timed form: poll, starting fine so a released lock is taken within a
  // millisecond or two, backing off so a long wait costs little.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::microseconds(500);
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) return TryLockExclusive();
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    if (TryLockExclusive()) return true;
    if (pause < std::chrono::milliseconds(10)) pause *= 2;
  }
}

std::unique_ptr<LockFile> JoinNamedObject(const std::string& base, bool create, bool* existed,
                                          const std::function<bool(bool existed)>& underGate) {
  LockFile gate(base + ".gate");
  if (!gate.LockExclusive()) return nullptr;
  auto presence = std::make_unique<LockFile>(base + ".open");
  if (!presence->IsOpen()) return nullptr;
  // Nobody holds a shared lock on the presence file exactly when no handle is open anywhere.
  const bool found = !presence->TryLockExclusive();
  if (!found && !create) return nullptr;
  if (underGate && !underGate(found)) return nullptr;
  if (!presence->LockShared()) return nullptr;
  if (existed) *existed = found;
  return presence;
}

}  // namespace torvi::sys
