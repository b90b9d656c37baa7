#include "Registry.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "ConfigText.h"
#include "FileIo.h"
#include "FileLock.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

std::atomic<int> g_saves{0};
thread_local Registry::DeferredWrites* t_deferred = nullptr;

// The text of a hive file as last read, with its keys parsed. Every read still takes the file as
// it stands; a text that reads the same as last time is not parsed again (a program's start-up
// asks for dozens of values, each of them a whole read). A file whose identity has not moved
// since it was read is not even read again, but only when its last change was well before that
// read: a change made within the file system's time step of the read could leave the same
// times behind, so such a file is read each time until it has been still for a while.
struct ParsedHive {
  std::string file;
  std::string text;
  std::shared_ptr<const RegistryKey> root;
  io::FileIdentity identity;
  bool settled = false;  // the identity alone tells whether the file is still the text above
};
constexpr std::int64_t kSettledNs = 2000000000;
const RegistryKey kEmptyHive;
std::atomic<bool> g_readOnce{false};  // a one-job process: each hive read from its file once
std::mutex g_parsedLock;
std::vector<ParsedHive> g_parsed;  // the two hives (of the configuration folder in use)

// The hive in `file` (a missing file is an empty hive), or null with a trace when it cannot be
// read or is no hive. A one-job process takes the hive as it first read it, or as it last saved
// it, unless `fresh` asks for the file as it stands (a change to it).
std::shared_ptr<const RegistryKey> ReadHive(const std::string& file, bool fresh = false) {
  if (g_readOnce && !fresh) {
    std::lock_guard<std::mutex> lock(g_parsedLock);
    for (const ParsedHive& p : g_parsed)
      if (p.file == file && p.root != nullptr) return p.root;
  }
  io::FileIdentity identity;
  const bool exists = io::GetFileIdentity(file, &identity);
  const std::int64_t readAt = io::FileClockNowNs();
  if (exists) {
    std::lock_guard<std::mutex> lock(g_parsedLock);
    for (const ParsedHive& p : g_parsed)
      if (p.file == file && p.settled && p.identity == identity) return p.root;
  }
  const bool settled = exists && identity.changedNs < readAt - kSettledNs && identity.modifiedNs < readAt - kSettledNs;
  std::string text;
  const bool read = LoadConfigText(file, text);
  if (read) {
    std::lock_guard<std::mutex> lock(g_parsedLock);
    for (ParsedHive& p : g_parsed)
      if (p.file == file && p.text == text) {
        p.identity = identity;
        p.settled = settled;
        return p.root;
      }
  }
  auto root = std::make_shared<RegistryKey>();
  if (!read || !root->ParseHive(text)) {
    TraceFormat("Registry, %s is not a readable registry hive\n", file.c_str());
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_parsedLock);
  auto same = std::find_if(g_parsed.begin(), g_parsed.end(), [&](const ParsedHive& p) { return p.file == file; });
  if (same == g_parsed.end()) {
    if (g_parsed.size() >= 2) g_parsed.erase(g_parsed.begin());
    same = g_parsed.insert(g_parsed.end(), ParsedHive{file, {}, {}, {}, false});
  }
  same->text = std::move(text);
  same->root = root;
  same->identity = identity;
  same->settled = settled;
  return root;
}

bool LoadFile(const std::string& file, RegistryKey& root, bool fresh = false) {
  root.ParseHive({});
  const std::shared_ptr<const RegistryKey> parsed = ReadHive(file, fresh);
  if (parsed == nullptr) return false;
  root.MergeFrom(*parsed);
  return true;
}

}  // namespace

std::string Registry::HiveFile(RegistryHive hive) {
  return ConfigFolder() + (hive == RegistryHive::Machine ? "/machine.reg" : "/user.reg");
}

// The thread's kept writes in the order they will be saved: the outermost scope's first.
template <typename Visit>
void Registry::VisitKept(RegistryHive hive, Visit&& visit) {
  std::vector<const DeferredWrites*> scopes;
  for (const DeferredWrites* d = t_deferred; d != nullptr; d = d->outer_) scopes.insert(scopes.begin(), d);
  for (const DeferredWrites* d : scopes)
    for (const DeferredWrites::Pending& p : d->pending_)
      if (p.hive == hive) visit(p);
}

bool Registry::Load(RegistryHive hive, RegistryKey& root) {
  const bool read = LoadFile(HiveFile(hive), root);
  if (read) VisitKept(hive, [&](const DeferredWrites::Pending& p) { p.change(root); });
  return read;
}

template <typename Reader>
auto Registry::Read(RegistryHive hive, Reader&& look) {
  const std::shared_ptr<const RegistryKey> parsed = ReadHive(HiveFile(hive));
  if (parsed == nullptr) return look(kEmptyHive);
  bool kept = false;
  VisitKept(hive, [&](const DeferredWrites::Pending&) { kept = true; });
  if (!kept) return look(*parsed);
  // The thread's kept writes show in what it reads.
  RegistryKey root;
  root.MergeFrom(*parsed);
  VisitKept(hive, [&](const DeferredWrites::Pending& p) { p.change(root); });
  return look(static_cast<const RegistryKey&>(root));
}

bool Registry::Look(RegistryHive hive, const std::function<void(const RegistryKey& root)>& look) {
  return Read(hive, [&](const RegistryKey& root) {
    look(root);
    return &root != &kEmptyHive;
  });
}

bool Registry::Update(RegistryHive hive, const std::function<bool(RegistryKey& root)>& change) {
  // Kept writes go first, in the same save, so that changes land in the order they were made.
  if (t_deferred != nullptr) {
    std::vector<DeferredWrites::Pending> kept = t_deferred->TakeAll();
    DeferredWrites* scope = t_deferred;
    t_deferred = nullptr;
    // The other hive's kept writes are saved first, on their own.
    const bool ok = ApplyKept(kept, hive == RegistryHive::Machine ? RegistryHive::User : RegistryHive::Machine);
    const bool changed = Update(hive, [&](RegistryKey& root) {
      for (const DeferredWrites::Pending& p : kept)
        if (p.hive == hive) p.change(root);
      return change(root);
    });
    t_deferred = scope;
    return changed && ok;
  }
  const std::string file = HiveFile(hive);
  FileLock lock(file);
  if (!lock.Locked()) return false;
  // Kept as the hive's known keys once saved.
  const auto root = std::make_shared<RegistryKey>();
  // A hive that cannot be read is never overwritten: the change is refused instead.
  if (!LoadFile(file, *root, true)) return false;
  const std::string before = root->FormatHive();
  if (!change(*root)) return false;
  std::string after = root->FormatHive();
  if (after == before) return true;  // nothing changed: the file stays as it is
  ++g_saves;
  // The per-user hive holds patients' names (session patients): private to the user.
  if (!SaveConfigText(file, after, hive == RegistryHive::User ? 0600 : 0644)) return false;
  // What was saved is known without reading it back: the next read finds the same text and
  // keys (a one-job process takes them as they are).
  io::FileIdentity identity;
  if (io::GetFileIdentity(file, &identity)) {
    std::lock_guard<std::mutex> parsedLock(g_parsedLock);
    for (ParsedHive& p : g_parsed)
      if (p.file == file) {
        p.text = std::move(after);
        p.root = root;
        p.identity = identity;
        p.settled = false;
        break;
      }
  }
  return true;
}

void Registry::ReadOnceForTheJob(bool on) { g_readOnce = on; }

int Registry::SaveCount() { return g_saves.load(); }

Registry::DeferredWrites::DeferredWrites() : outer_(t_deferred) { t_deferred = this; }

Registry::DeferredWrites::~DeferredWrites() {
  // A scope inside another hands its writes on: the outermost one saves them.
  if (outer_ != nullptr) {
    for (Pending& p : pending_) outer_->pending_.push_back(std::move(p));
    pending_.clear();
  } else {
    Flush();
  }
  t_deferred = outer_;
}

std::vector<Registry::DeferredWrites::Pending> Registry::DeferredWrites::TakeAll() {
  // Every scope of the thread, the innermost last (it was made last).
  std::vector<DeferredWrites*> scopes;
  for (DeferredWrites* d = t_deferred; d != nullptr; d = d->outer_) scopes.insert(scopes.begin(), d);
  std::vector<Pending> all;
  for (DeferredWrites* d : scopes) {
    for (Pending& p : d->pending_) all.push_back(std::move(p));
    d->pending_.clear();
  }
  return all;
}

bool Registry::ApplyKept(const std::vector<DeferredWrites::Pending>& kept, RegistryHive hive) {
  // A program's start writes back most of its settings as they already are: when every kept
  // write leaves the hive as it stands, the hive is neither locked nor rewritten.
  const std::shared_ptr<const RegistryKey> current = ReadHive(HiveFile(hive), true);
  bool any = false;
  for (const DeferredWrites::Pending& p : kept) {
    if (p.hive != hive) continue;
    const RegistryKey* key = current ? current->FindPath(p.key) : nullptr;
    const RegistryValue* there = key ? key->Value(p.name) : nullptr;
    const bool same = p.removes ? there == nullptr : there != nullptr && *there == p.value;
    any = any || !same;
  }
  if (!any) return true;
  return Update(hive, [&](RegistryKey& root) {
    for (const DeferredWrites::Pending& p : kept)
      if (p.hive == hive) p.change(root);
    return true;
  });
}

bool Registry::DeferredWrites::Flush() {
  std::vector<Pending> all = TakeAll();
  if (all.empty()) return true;
  DeferredWrites* saved = t_deferred;
  t_deferred = nullptr;
  const bool machine = ApplyKept(all, RegistryHive::Machine);
  const bool user = ApplyKept(all, RegistryHive::User);
  t_deferred = saved;
  return machine && user;
}

bool Registry::KeyExists(RegistryHive hive, const RegistryPath& key) {
  return Read(hive, [&](const RegistryKey& root) { return root.FindPath(key) != nullptr; });
}

bool Registry::CreateKey(RegistryHive hive, const RegistryPath& key) {
  if (KeyExists(hive, key)) return true;
  return Update(hive, [&](RegistryKey& root) { return root.CreatePath(key) != nullptr; });
}

bool Registry::DeleteKey(RegistryHive hive, const RegistryPath& key) {
  if (key.empty()) return false;
  return Update(hive, [&](RegistryKey& root) {
    RegistryPath parentPath(key.begin(), key.end() - 1);
    RegistryKey* parent = root.FindPath(parentPath);
    return parent && parent->RemoveChild(key.back());
  });
}

bool Registry::Query(RegistryHive hive, const RegistryPath& key, std::string_view name, RegistryValue& out) {
  const std::shared_ptr<const RegistryKey> parsed = ReadHive(HiveFile(hive));
  if (parsed == nullptr) return false;
  // A value the thread keeps is read from what it keeps, the last write of it winning.
  const DeferredWrites::Pending* last = nullptr;
  VisitKept(hive, [&](const DeferredWrites::Pending& p) {
    if (RegistryKey::SameName(p.name, name) && RegistryKey::SamePath(p.key, key) &&
        (p.removes || RegistryKey::IsCreatable(key)))
      last = &p;
  });
  if (last != nullptr) {
    if (last->removes) return false;
    out = last->value;
    return true;
  }
  const RegistryKey* found = parsed->FindPath(key);
  const RegistryValue* value = found ? found->Value(name) : nullptr;
  if (!value) return false;
  out = *value;
  return true;
}

bool Registry::Set(RegistryHive hive, const RegistryPath& key, std::string_view name, const RegistryValue& value) {
  if (t_deferred != nullptr) {
    t_deferred->pending_.push_back({hive,
                                    [key, name = std::string(name), value](RegistryKey& root) {
                                      RegistryKey* target = root.CreatePath(key);
                                      if (target) target->SetValue(name, value);
                                      return target != nullptr;
                                    },
                                    key, std::string(name), false, value});
    return true;
  }
  RegistryValue there;
  if (RegistryKey::IsCreatable(key) && Query(hive, key, name, there) && there == value) return true;
  return Update(hive, [&](RegistryKey& root) {
    RegistryKey* target = root.CreatePath(key);
    if (!target) return false;
    target->SetValue(name, value);
    return true;
  });
}

bool Registry::DeleteValue(RegistryHive hive, const RegistryPath& key, std::string_view name) {
  if (t_deferred != nullptr) {
    RegistryValue there;
    if (!Query(hive, key, name, there)) return false;  // as without deferring: nothing to remove
    t_deferred->pending_.push_back({hive,
                                    [key, name = std::string(name)](RegistryKey& root) {
                                      RegistryKey* target = root.FindPath(key);
                                      return target && target->RemoveValue(name);
                                    },
                                    key, std::string(name), true, {}});
    return true;
  }
  return Update(hive, [&](RegistryKey& root) {
    RegistryKey* target = root.FindPath(key);
    return target && target->RemoveValue(name);
  });
}

bool Registry::EnumKey(RegistryHive hive, const RegistryPath& key, int index, std::string& name) {
  return Read(hive, [&](const RegistryKey& root) {
    const RegistryKey* found = root.FindPath(key);
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->ChildCount()) return false;
    name = found->Child(static_cast<std::size_t>(index)).Name();
    return true;
  });
}

bool Registry::EnumValue(RegistryHive hive, const RegistryPath& key, int index, std::string& name, RegistryValue& value) {
  return Read(hive, [&](const RegistryKey& root) {
    const RegistryKey* found = root.FindPath(key);
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->ValueCount()) return false;
    name = found->ValueName(static_cast<std::size_t>(index));
    value = found->ValueAt(static_cast<std::size_t>(index));
    return true;
  });
}

int Registry::SubkeyCount(RegistryHive hive, const RegistryPath& key) {
  return Read(hive, [&](const RegistryKey& root) {
    const RegistryKey* found = root.FindPath(key);
    return found ? static_cast<int>(found->ChildCount()) : 0;
  });
}

}  // namespace torvi::sys
