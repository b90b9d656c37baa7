#include "FileMapping.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIo.h"
#include "RuntimeNames.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

// The largest mapping the suite makes is 0x40000 bytes; a bound keeps a damaged entry from
// asking for the whole address space.
constexpr std::size_t kMaxMapping = 64u << 20;

struct Entry {
  std::size_t size = 0;
  std::string path;
};

// The entry: the size in decimal, a line feed, the backing file's path, a line feed.
bool WriteEntry(const std::string& entryPath, const Entry& entry) {
  const std::string text = std::to_string(entry.size) + '\n' + entry.path + '\n';
  auto file = io::AtomicFile::Create(entryPath, nullptr, 0600);
  return file && file->Write(text.data(), text.size()) == text.size() && file->Commit();
}

bool ReadEntry(const std::string& entryPath, Entry& entry) {
  auto file = io::File::Open(entryPath, io::OpenMode::Read, nullptr, {.noFollow = true});
  if (!file) return false;
  const std::int64_t length = file->Size();
  if (length <= 0 || length > 8192) return false;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!file->ReadExact(text.data(), text.size())) return false;
  const auto first = text.find('\n');
  if (first == std::string::npos || first == 0 || text.back() != '\n') return false;
  char* end = nullptr;
  const unsigned long long size = std::strtoull(text.c_str(), &end, 10);
  if (end != text.c_str() + first || size == 0 || size > kMaxMapping) return false;
  entry.size = static_cast<std::size_t>(size);
  entry.path = text.substr(first + 1, text.size() - first - 2);
  return !entry.path.empty() && entry.path.find('\n') == std::string::npos;
}

}  // namespace

FileMapping::FileMapping(std::unique_ptr<LockFile> presence, unsigned char* data, std::size_t size, bool writable)
    : presence_(std::move(presence)), data_(data), size_(size), writable_(writable) {}

FileMapping::~FileMapping() { ::munmap(data_, size_); }

std::unique_ptr<FileMapping> FileMapping::Create(const std::string& name, const std::string& backingPath,
                                                 std::size_t size, bool* alreadyExisted) {
  if (alreadyExisted) *alreadyExisted = false;
  if (size == 0 || size > kMaxMapping || backingPath.empty() || backingPath.find('\n') != std::string::npos) {
    TraceFormat("FileMapping::Create, bad parameters for \"%s\"\n", name.c_str());
    return nullptr;
  }
  const std::string base = NamedObjectBase("map", name);
  if (base.empty()) return nullptr;
  Entry entry{size, backingPath};
  bool existed = false;
  // A mapping left behind by a program that died is held by nobody: its entry is replaced.
  auto presence = JoinNamedObject(base, true, &existed, [&](bool found) {
    if (found ? ReadEntry(base, entry) : WriteEntry(base, entry)) return true;
    TraceFormat("FileMapping::Create, cannot %s the entry of \"%s\"\n", found ? "read" : "write", name.c_str());
    return false;
  });
  if (!presence) return nullptr;
  if (alreadyExisted) *alreadyExisted = existed;
  return Map(std::move(presence), entry.path, entry.size, true, !existed);
}

std::unique_ptr<FileMapping> FileMapping::Open(const std::string& name, bool writable) {
  const std::string base = NamedObjectBase("map", name);
  if (base.empty()) return nullptr;
  Entry entry;
  auto presence = JoinNamedObject(base, false, nullptr, [&](bool) {
    if (ReadEntry(base, entry)) return true;
    TraceFormat("FileMapping::Open, the entry of \"%s\" is damaged\n", name.c_str());
    return false;
  });
  if (!presence) return nullptr;
  return Map(std::move(presence), entry.path, entry.size, writable, false);
}

std::unique_ptr<FileMapping> FileMapping::Map(std::unique_ptr<LockFile> presence, const std::string& backingPath,
                                              std::size_t size, bool writable, bool grow) {
  // The backing file is an exchange file of the private temporary folder: 0600, and a symbolic
  // link planted in its place is refused rather than followed.
  const int flags = (writable ? O_RDWR : O_RDONLY) | (grow ? O_CREAT : 0) | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::open(backingPath.c_str(), flags, 0600);
  if (fd < 0) {
    TraceFormat("FileMapping, cannot open %s (errno %d)\n", backingPath.c_str(), errno);
    return nullptr;
  }
  struct stat st {};
  bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (usable && grow && static_cast<std::size_t>(st.st_size) < size) {
    usable = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    st.st_size = static_cast<off_t>(size);
  }
  // Pages beyond the end of the file would fault when touched: the view stops at the end.
  const std::size_t view = usable ? std::min(size, static_cast<std::size_t>(st.st_size)) : 0;
  void* data = view == 0 ? MAP_FAILED
                         : ::mmap(nullptr, view, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) {
    TraceFormat("FileMapping, cannot map %s\n", backingPath.c_str());
    return nullptr;
  }
  return std::unique_ptr<FileMapping>(
      new FileMapping(std::move(presence), static_cast<unsigned char*>(data), view, writable));
}

}  // namespace torvi::sys
