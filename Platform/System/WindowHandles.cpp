/*
 * Gives out window handles and finds, tests and addresses the sockets named after them. A handle
 * comes from a counter file under a lock; its decimal form is the socket's file name in the "w" or
 * "c" subfolder, so the file system serves as the directory of windows shared by the programs. A
 * file alone does not prove a live window: IsWindow connects to it and SendToWindow sends to it,
 * and both remove the file when the connection is refused. Ownership is read from /proc by
 * matching socket inodes.
 */
#include "WindowHandles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "Clock.h"
#include "FileIo.h"
#include "LockFile.h"
#include "Process.h"
#include "RuntimeNames.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

// Numbers that never name a single window: none, the broadcast, and those that would be negative
// as 32-bit signed values.
bool IsReserved(HWND hwnd) { return hwnd == 0 || hwnd == HWND_BROADCAST || hwnd > 0x7FFFFFFFu; }

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must leave room for its nul: its length has to stay below the size of sun_path.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// One unbound sending socket for the process; datagrams are atomic, so threads may share it.
// Non-blocking: the caller decides how long a full receiver is waited for.
int SenderSocket() {
  static const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return fd;
}

bool ParseHandle(const char* text, HWND& hwnd) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  // strtoul alone would take blanks, signs and leading zeros. Testing the first character refuses
  // " 7", "-7" and "007", as well as "." and ".." from a folder listing.
  if (errno != 0 || *end != '\0' || text[0] < '1' || text[0] > '9' || value > 0x7FFFFFFFul) return false;
  hwnd = static_cast<HWND>(value);
  return true;
}

std::string ExistingSocketPath(HWND hwnd) {
  // The caller knows only the number, not the kind of window, so both folders are tried.
  for (const bool topLevel : {true, false}) {
    std::string path = WindowSocketPath(hwnd, topLevel);
    if (!path.empty() && ::access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

}  // namespace

HWND AllocateWindowHandle() {
  const std::string folder = RuntimeFolder();
  // The lock spans reading, counting and writing; without it two programs could read the same last
  // handle and both take the next one.
  LockFile lock(folder + "/handles.lock");
  if (!lock.LockExclusive()) return 0;
  const std::string path = folder + "/handles";
  int error = 0;
  auto file = io::File::Open(path, io::OpenMode::OpenAlways, &error, {.noFollow = true, .mode = 0600});
  if (!file) {
    TraceFormat("AllocateWindowHandle, cannot open %s (errno %d)\n", path.c_str(), error);
    return 0;
  }
  // The last handle given, as ten digits and a line feed, rewritten in place.
  char text[12] = {};
  const std::size_t got = file->Read(text, 11);
  unsigned long last = 0;
  // An empty file is a new counter, and the first handle is 1. Any other unexpected content is
  // refused, since counting from 1 again could repeat handles already given.
  if (got != 0) {
    if (got != 11 || text[10] != '\n' || std::strspn(text, "0123456789") != 10) {
      TraceFormat("AllocateWindowHandle, %s is damaged\n", path.c_str());
      return 0;
    }
    last = std::strtoul(text, nullptr, 10);
  }
  unsigned long next = last + 1;
  // The broadcast number is skipped: 65534 is followed by 65536.
  if (next == HWND_BROADCAST) ++next;
  if (next > 0x7FFFFFFFul) {
    TraceText("AllocateWindowHandle, no handle left\n");
    return 0;
  }
  std::snprintf(text, sizeof text, "%010lu\n", next);
  // The fixed width lets the new text cover the old one exactly: "0000000041" becomes
  // "0000000042". The handle is returned only once it is recorded, so a failed write gives 0.
  if (!file->Seek(0) || !file->WriteAll(text, 11) || !file->Close()) {
    TraceFormat("AllocateWindowHandle, cannot write %s\n", path.c_str());
    return 0;
  }
  return static_cast<HWND>(next);
}

std::string WindowSocketPath(HWND hwnd, bool topLevel) {
  if (IsReserved(hwnd)) return {};
  const std::string folder = RuntimeSubfolder(topLevel ? "w" : "c");
  if (folder.empty()) return {};
  std::string path = folder + "/" + std::to_string(hwnd);
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    TraceFormat("WindowSocketPath, %s is too long for a socket (keep TORVI_HOME short)\n", path.c_str());
    return {};
  }
  return path;
}

BOOL IsWindow(HWND hwnd) {
  // A reserved handle or a missing file gives an empty path, which FillAddress refuses.
  const std::string path = ExistingSocketPath(hwnd);
  sockaddr_un address{};
  if (!FillAddress(path, address)) return FALSE;
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return FALSE;
  // Connecting a datagram socket sends nothing, so the owner does not notice the probe. It fails
  // when the file outlived its socket.
  const bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Kept now, because close may change errno.
  const int error = errno;
  ::close(probe);
  // Handles are never reused, so a socket nobody reads will never be read again.
  if (!live && error == ECONNREFUSED) ::unlink(path.c_str());
  return live ? TRUE : FALSE;
}

bool WindowOwnerOrClosed(HWND hwnd, unsigned pid) {
  // IsWindow is also false for reserved numbers, so these are ruled out first; otherwise 0 would
  // pass as a closed window.
  return WindowBelongsToProcess(hwnd, pid) || (!IsReserved(hwnd) && !IsWindow(hwnd));
}

bool WindowBelongsToProcess(HWND hwnd, unsigned pid) {
  if (pid == 0 || IsReserved(hwnd)) return false;
  const std::string path = ExistingSocketPath(hwnd);
  if (path.empty()) return false;
  // The kernel's table of bound sockets names the socket's inode; the owner holds a descriptor
  // of that inode.
  std::FILE* table = std::fopen("/proc/net/unix", "re");
  if (!table) return false;
  unsigned long inode = 0;
  char line[512];
  while (inode == 0 && std::fgets(line, sizeof line, table)) {
    const std::size_t length = std::strcspn(line, "\n");
    line[length] = '\0';
    // The path must be the whole last field: it ends the line and a blank stands before it, so a
    // longer path with the same ending does not match. The length test comes first and keeps the
    // index of that blank from going below zero.
    if (length <= path.size() || std::strcmp(line + length - path.size(), path.c_str()) != 0 ||
        line[length - path.size() - 1] != ' ') {
      continue;
    }
    unsigned long number = 0;
    // Six fields are skipped; the seventh is the inode.
    if (std::sscanf(line, "%*s %*s %*s %*s %*s %*s %lu", &number) == 1) inode = number;
  }
  std::fclose(table);
  if (inode == 0) return false;
  char folder[64];
  std::snprintf(folder, sizeof folder, "/proc/%u/fd", pid);
  DIR* dir = ::opendir(folder);
  if (!dir) return false;
  char wanted[64];
  // A socket's descriptor link reads like "socket:[12345]", so comparing texts is enough.
  std::snprintf(wanted, sizeof wanted, "socket:[%lu]", inode);
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[64] = {};
    const std::string link = std::string(folder) + "/" + entry->d_name;
    // readlink writes no nul; the zeroed buffer with one byte held back supplies it.
    const ssize_t got = ::readlink(link.c_str(), target, sizeof target - 1);
    if (got > 0 && std::strcmp(target, wanted) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::vector<HWND> TopLevelWindowHandles() {
  std::vector<HWND> handles;
  const std::string folder = RuntimeSubfolder("w");
  if (folder.empty()) return handles;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return handles;
  while (const dirent* entry = ::readdir(dir)) {
    HWND hwnd = 0;
    if (ParseHandle(entry->d_name, hwnd)) handles.push_back(hwnd);
  }
  ::closedir(dir);
  return handles;
}

bool WaitForProcessWindow(int pid, unsigned timeoutMs) {
  const std::uint32_t start = TickCountMs();
  for (;;) {
    for (const HWND window : TopLevelWindowHandles()) {
      if (WindowBelongsToProcess(window, static_cast<unsigned>(pid))) return true;
    }
    // Both tests follow a full look at the windows, so even a timeout of 0 gets one pass.
    if (!IsProcessRunning(pid) || TickCountMs() - start >= timeoutMs) return false;
    SleepMs(20);
  }
}

int SendToWindow(HWND hwnd, const void* data, std::size_t size) {
  const std::string path = ExistingSocketPath(hwnd);
  if (path.empty()) return ENOENT;
  sockaddr_un address{};
  if (!FillAddress(path, address)) return ENAMETOOLONG;
  const int fd = SenderSocket();
  if (fd < 0) return EBADF;
  ssize_t sent;
  do {
    sent = ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (sent < 0 && errno == EINTR);
  if (sent == static_cast<ssize_t>(size)) return 0;
  // A partial send counts as a failure, so 0 means the whole datagram was taken.
  const int error = sent < 0 ? errno : EMSGSIZE;
  // With the file gone, the next send to this handle ends early with ENOENT.
  if (error == ECONNREFUSED) ::unlink(path.c_str());
  return error;
}

}  // namespace torvi::sys
