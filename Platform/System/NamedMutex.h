// Named mutexes between the programs of one user. A mutex exists while any program has a handle
// to it open; ownership is exclusive; a program that dies loses its handles and its ownership,
// so the next wait acquires and a server can start again after a crash.
//
// Realisation: three lock files per name in the runtime folder, held with flock: a shared lock
// on the presence file for each open handle ("already exists" is whether anyone holds one), an
// exclusive lock on the owner file for ownership, and a gate that makes create-or-open atomic.
// Ownership belongs to the handle (the programs own a mutex from one thread only).
#pragma once

#include <memory>
#include <string>

#include "LockFile.h"

namespace torvi::sys {

enum class WaitResult { Acquired, Timeout, Failed };

class NamedMutex {
 public:
  // Opens the mutex, creating it when absent; *alreadyExisted (when given) says which. With
  // initiallyOwned the handle owns a mutex it created; an existing mutex is not taken, as on
  // Windows. Null when the runtime folder is unusable or the name is empty or too long.
  static std::unique_ptr<NamedMutex> Create(const std::string& name, bool initiallyOwned,
                                            bool* alreadyExisted = nullptr);
  // Null when no program has the mutex open.
  static std::unique_ptr<NamedMutex> Open(const std::string& name);
  // Closes the handle, giving up ownership held through it.
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits at most timeoutMs (0: a test) for ownership. The owner acquires again at once (each
  // acquisition needs its release).
  WaitResult Wait(unsigned timeoutMs);
  // False (and nothing changes) when this handle does not own the mutex.
  bool Release();
  bool IsOwned() const { return ownCount_ > 0; }

 private:
  NamedMutex(std::unique_ptr<LockFile> presence, std::unique_ptr<LockFile> owner);
  static std::unique_ptr<NamedMutex> Acquire(const std::string& name, bool create, bool initiallyOwned,
                                             bool* alreadyExisted);
  std::unique_ptr<LockFile> presence_;
  std::unique_ptr<LockFile> owner_;
  int ownCount_ = 0;
};

}  // namespace torvi::sys
