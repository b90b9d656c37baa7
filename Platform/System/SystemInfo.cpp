/*
 * Asks the kernel for its version, the memory size and the free disk space, and turns failures
 * into a fixed text, 0 or nothing. Free space first goes to an installed query, which a mutex
 * guards, and to statvfs when there is none.
 */
#include "SystemInfo.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <mutex>
#include <utility>

namespace torvi::sys {

namespace {

std::mutex& QueryMutex() {
  static std::mutex m;
  return m;
}

FreeDiskQuery& InstalledQuery() {
  static FreeDiskQuery query;
  return query;
}

std::optional<std::uint64_t> SystemFreeDiskBytes(const std::string& folder) {
  struct statvfs fs {};
  if (folder.empty() || ::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  // Both factors fit 64 bits on every file system the suite meets; the product is checked anyway.
  const std::uint64_t blocks = fs.f_bavail;
  // f_bavail counts units of f_frsize; f_bsize stands in when that is zero.
  const std::uint64_t size = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  if (size != 0 && blocks > UINT64_MAX / size) return UINT64_MAX;
  return blocks * size;
}

}  // namespace

std::string SystemVersionText() {
  struct utsname name {};
  if (::uname(&name) != 0) return "Unknown system";
  return std::string(name.sysname) + " " + name.release;
}

std::uint64_t PhysicalMemoryBytes() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  // A zero unit counts as one byte, which also keeps the division below valid.
  const std::uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
  const std::uint64_t total = info.totalram;
  if (total > UINT64_MAX / unit) return UINT64_MAX;
  return total * unit;
}

std::optional<std::uint64_t> FreeDiskBytes(const std::string& folder) {
  FreeDiskQuery query;
  {
    // Only the copy is made under the lock. The query runs outside it, so it may itself call
    // SetFreeDiskQuery without deadlock.
    std::lock_guard<std::mutex> lock(QueryMutex());
    query = InstalledQuery();
  }
  return query ? query(folder) : SystemFreeDiskBytes(folder);
}

FreeDiskQuery SetFreeDiskQuery(FreeDiskQuery query) {
  std::lock_guard<std::mutex> lock(QueryMutex());
  return std::exchange(InstalledQuery(), std::move(query));
}

}  // namespace torvi::sys
