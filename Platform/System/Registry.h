// The two registry hives of the suite, machine-wide and per user, each one text file in the
// configuration folder ("machine.reg", "user.reg"). Every read takes the file as it stands (only
// the parsed keys of a text read before are kept, for when it reads the same again), and every
// change is a read-merge-write under the hive's lock, saved atomically, so programs that change
// different values at the same moment lose none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "RegistryKey.h"

namespace torvi::sys {

enum class RegistryHive { Machine, User };

class Registry {
 public:
  static std::string HiveFile(RegistryHive hive);

  // The hive as it stands on disk (a missing file is an empty hive); false when it cannot be
  // read or is no hive, and then `root` is empty.
  static bool Load(RegistryHive hive, RegistryKey& root);
  // `look` over the hive as this thread sees it, without copying it (an empty key when it
  // cannot be read; false then). For reads of several values of one key or of a whole subtree.
  static bool Look(RegistryHive hive, const std::function<void(const RegistryKey& root)>& look);
  // Under the hive's lock: reads the hive, lets `change` alter it, and saves it when `change`
  // answers true. False when the hive could not be locked, read or saved (or `change` refused).
  static bool Update(RegistryHive hive, const std::function<bool(RegistryKey& root)>& change);

  // Single operations on a key path.
  static bool KeyExists(RegistryHive hive, const RegistryPath& key);
  static bool CreateKey(RegistryHive hive, const RegistryPath& key);  // with its parents
  static bool DeleteKey(RegistryHive hive, const RegistryPath& key);  // with its subkeys
  static bool Query(RegistryHive hive, const RegistryPath& key, std::string_view name, RegistryValue& out);
  static bool Set(RegistryHive hive, const RegistryPath& key, std::string_view name, const RegistryValue& value);
  static bool DeleteValue(RegistryHive hive, const RegistryPath& key, std::string_view name);
  // The index-th subkey name or value of a key, in stored order; false past the end.
  static bool EnumKey(RegistryHive hive, const RegistryPath& key, int index, std::string& name);
  static bool EnumValue(RegistryHive hive, const RegistryPath& key, int index, std::string& name, RegistryValue& value);
  static int SubkeyCount(RegistryHive hive, const RegistryPath& key);

  // The hive files this process has written.
  static int SaveCount();

  // For a process that does one job and ends, such as a print from the command line: each hive
  // is read from its file once, and later reads take it as then read, with the process's own
  // changes (which still read, merge and save the file as it stands, under its lock). A program
  // that stays open reads the file each time, and sees what other programs change.
  static void ReadOnceForTheJob(bool on = true);

  // While one lives on a thread, that thread's single values set and removed (Set, DeleteValue)
  // are kept and written together in one change when it ends (or before any other change), so
  // a program that writes many settings at start saves its hive once. Reads on the thread see
  // the kept values.
  class DeferredWrites {
   public:
    DeferredWrites();
    ~DeferredWrites();
    DeferredWrites(const DeferredWrites&) = delete;
    DeferredWrites& operator=(const DeferredWrites&) = delete;
    // Writes what is kept; false when a hive could not be saved.
    bool Flush();

   private:
    friend class Registry;
    struct Pending {
      RegistryHive hive;
      std::function<bool(RegistryKey& root)> change;
      // The value it sets or removes, for reads while it is kept.
      RegistryPath key;
      std::string name;
      bool removes = false;
      RegistryValue value;
    };
    // What every scope of the thread keeps, taken out of them.
    static std::vector<Pending> TakeAll();
    std::vector<Pending> pending_;
    DeferredWrites* outer_ = nullptr;
  };

 private:
  // One save of the kept writes of that hive (none when there are none).
  static bool ApplyKept(const std::vector<DeferredWrites::Pending>& kept, RegistryHive hive);
  template <typename Visit>
  static void VisitKept(RegistryHive hive, Visit&& visit);
  // `look` over the hive as this thread sees it (an empty key when it cannot be read).
  template <typename Reader>
  static auto Read(RegistryHive hive, Reader&& look);
};

}  // namespace torvi::sys
