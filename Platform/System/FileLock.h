// An exclusive lock that serialises the read-merge-write of one shared configuration file (a
// registry hive, an ini file) between every program of the user. It is an flock on a hidden
// companion file beside the guarded one, so a program that dies releases it at once.
#pragma once

#include <string>

namespace torvi::sys {

class FileLock {
 public:
  // Waits for the lock on the companion of `guardedFile` ("folder/.name.lock") at most
  // `timeoutMs`; Locked() tells whether it was obtained.
  explicit FileLock(const std::string& guardedFile, int timeoutMs = 20000);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Locked() const { return locked_; }
  static std::string CompanionPath(const std::string& guardedFile);

 private:
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace torvi::sys
