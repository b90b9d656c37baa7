/*
 * Builds a mutex between programs out of two lock files: the presence file held shared makes the
 * name exist, and the exclusive lock on the owner file is ownership. Create and Open both go
 * through Acquire, which sets the starting count; Wait and Release then move that count, and the
 * owner lock changes only as it leaves or reaches 0.
 */
#include "NamedMutex.h"

#include "RuntimeNames.h"

namespace torvi::sys {

NamedMutex::NamedMutex(std::unique_ptr<LockFile> presence, std::unique_ptr<LockFile> owner)
    : presence_(std::move(presence)), owner_(std::move(owner)) {}

NamedMutex::~NamedMutex() = default;  // closing the lock files drops both locks

std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name, bool initiallyOwned, bool* alreadyExisted) {
  return Acquire(name, true, initiallyOwned, alreadyExisted);
}

std::unique_ptr<NamedMutex> NamedMutex::Open(const std::string& name) { return Acquire(name, false, false, nullptr); }

std::unique_ptr<NamedMutex> NamedMutex::Acquire(const std::string& name, bool create, bool initiallyOwned,
                                                bool* alreadyExisted) {
  if (alreadyExisted) *alreadyExisted = false;
  const std::string base = NamedObjectBase("mutex", name);
  if (base.empty()) return nullptr;
  auto owner = std::make_unique<LockFile>(base + ".own");
  if (!owner->IsOpen()) return nullptr;
  // A mutex created owned is owned before any other program can open it.
  bool owned = false;
  auto presence = JoinNamedObject(base, create, alreadyExisted, [&](bool existed) {
    // Runs while the gate is held. Trying without waiting keeps the gate from being blocked by an
    // owner elsewhere.
    owned = !existed && initiallyOwned && owner->TryLockExclusive();
    return true;
  });
  if (!presence) return nullptr;
  std::unique_ptr<NamedMutex> mutex(new NamedMutex(std::move(presence), std::move(owner)));
  mutex->ownCount_ = owned ? 1 : 0;
  return mutex;
}

WaitResult NamedMutex::Wait(unsigned timeoutMs) {
  // Nested waits are only counted: after Wait, Wait, Release the count is 1 and the file is still
  // locked.
  if (ownCount_ > 0) {
    ++ownCount_;
    return WaitResult::Acquired;
  }
  if (!owner_->IsOpen()) return WaitResult::Failed;
  if (!owner_->LockExclusiveWithin(timeoutMs)) return WaitResult::Timeout;
  ownCount_ = 1;
  return WaitResult::Acquired;
}

bool NamedMutex::Release() {
  if (ownCount_ == 0) return false;
  if (--ownCount_ == 0) owner_->Unlock();
  return true;
}

}  // namespace torvi::sys
