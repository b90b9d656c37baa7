// A lock file of the runtime folder held with flock. The kernel drops the locks of a process
// that dies, which is what lets a crashed program's mutexes and tables be taken over.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace torvi::sys {

class LockFile {
 public:
  // Opens the lock file, creating it 0600 and never through a symbolic link.
  explicit LockFile(const std::string& path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  bool LockShared();
  bool LockExclusive();
  bool TryLockExclusive();
  // Waits at most timeoutMs for the exclusive lock (0: one attempt).
  bool LockExclusiveWithin(unsigned timeoutMs);
  void Unlock();

 private:
  int fd_ = -1;
};

// Joins the holders of a named object whose lock files start with `base`: under the object's
// gate (so two programs cannot both find it absent), learns whether anyone holds the presence
// file, then holds it shared as long as the answer lives. With create false an absent object is
// not joined (null). `underGate` runs while the gate is still held and may refuse (null).
std::unique_ptr<LockFile> JoinNamedObject(const std::string& base, bool create, bool* existed,
                                          const std::function<bool(bool existed)>& underGate = {});

}  // namespace torvi::sys
