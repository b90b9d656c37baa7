/*
 * Wraps POSIX file calls so that a failure passed to Failed leaves its reason both in errno and as
 * the thread's last error. File owns one descriptor and remembers a failed write until Close;
 * AtomicFile writes a temporary file beside the destination and renames it into place on Commit,
 * or deletes it on Abandon. Free functions build on these, up to Move, which copies when a rename
 * cannot cross file systems. Global fault settings, guarded by g_faultMutex, can make chosen
 * operations fail on matching paths.
 */
#include "FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "LastError.h"

namespace torvi::io {
namespace {

std::mutex g_faultMutex;
Faults g_faults;
bool g_faultsActive = false;
// Bytes Write has let through under a write limit, summed over all matching files since the faults
// were last set or cleared.
std::int64_t g_written = 0;

// Call with g_faultMutex held. An empty pattern matches every path.
bool FaultApplies(const std::string& path) {
  return g_faultsActive && (g_faults.pathContains.empty() || path.find(g_faults.pathContains) != std::string::npos);
}

// Every failed call leaves its error as the thread's last error (and in errno): false.
bool Failed(int error) {
  // Move tests errno after a failed Rename, so an injected error has to be put here as well.
  errno = error;
  SetLastErrorFromErrno(error);
  return false;
}

}  // namespace

void InjectFaults(const Faults& faults) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_faults = faults;
  g_faultsActive = true;
  g_written = 0;
}

bool ListingFails(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  if (!FaultApplies(folder) || !g_faults.failList) return false;
  Failed(EACCES);
  return true;
}

void ClearFaults() {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_faults = Faults{};
  g_faultsActive = false;
  g_written = 0;
}

File::File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<File> File::Open(const std::string& path, OpenMode mode, int* error, OpenOptions options) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateAlways: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::OpenAlways: flags |= O_RDWR | O_CREAT; break;
  }
  if (options.noFollow) flags |= O_NOFOLLOW;
  // O_EXCL has a defined meaning only together with O_CREAT, which Read and ReadWrite do not set.
  if (options.exclusive && mode != OpenMode::Read && mode != OpenMode::ReadWrite) flags |= O_EXCL;
  if (mode != OpenMode::Read) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (FaultApplies(path) && g_faults.failCreate) {
      if (error) *error = EACCES;
      Failed(EACCES);
      return nullptr;
    }
  }
  const int fd = ::open(path.c_str(), flags, options.mode);
  if (fd < 0) {
    if (error) *error = errno;
    Failed(errno);
    return nullptr;
  }
  struct stat st {};
  // POSIX lets a directory be opened read-only, so it is turned away here rather than at the first
  // read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = EISDIR;
    Failed(EISDIR);
    return nullptr;
  }
  if (error) *error = 0;
  return std::unique_ptr<File>(new File(fd, path));
}

// Loops over short reads and interrupted calls, so a count below the request means end of file,
// with readReachedEnd_ set, or an error, with lastError_ set. A later good read does not clear
// lastError_.
std::size_t File::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  readReachedEnd_ = false;
  char* out = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      Failed(errno);
      break;
    }
    if (n == 0) {
      readReachedEnd_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool File::ReadExact(void* buffer, std::size_t count) {
  if (Read(buffer, count) == count) return true;
  if (readReachedEnd_) SetLastError(ERROR_HANDLE_EOF);
  return false;
}

std::size_t File::Write(const void* buffer, std::size_t count) {
  std::size_t allowed = count;
  int injected = 0;
  {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (FaultApplies(path_) && g_faults.writeLimit >= 0) {
      // With a limit of 100 and 80 bytes already let through, a write of 50 puts 20 in the file,
      // then fails with writeError and returns 20.
      const std::int64_t room = g_faults.writeLimit - g_written;
      if (room < static_cast<std::int64_t>(count)) {
        allowed = room > 0 ? static_cast<std::size_t>(room) : 0;
        injected = g_faults.writeError;
      }
      g_written += static_cast<std::int64_t>(allowed);
    }
  }
  std::size_t done = 0;
  const char* in = static_cast<const char*>(buffer);
  while (done < allowed) {
    const ssize_t n = ::write(fd_, in + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      writeFailed_ = true;
      Failed(errno);
      return done;
    }
    done += static_cast<std::size_t>(n);
  }
  if (injected) {
    lastError_ = injected;
    writeFailed_ = true;
    Failed(injected);
  }
  return done;
}

bool File::Seek(std::int64_t position) {
  const std::int64_t reached = ::lseek(fd_, position, SEEK_SET);
  return reached == position || Failed(reached < 0 ? errno : EINVAL);
}

bool File::Skip(std::int64_t delta) { return ::lseek(fd_, delta, SEEK_CUR) >= 0 || Failed(errno); }

std::int64_t File::Tell() const {
  const std::int64_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0) Failed(errno);
  return position;
}

std::int64_t File::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) return static_cast<std::int64_t>(st.st_size);
  Failed(errno);
  return -1;
}

bool File::Truncate(std::int64_t size) {
  if (size < 0) return Failed(EINVAL);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    lastError_ = errno;
    return Failed(errno);
  }
  // ftruncate leaves the offset alone. Without this move, a write after shrinking could start
  // beyond the new end and leave a hole.
  return Seek(size);
}

bool File::Flush() {
  // fsync gives EINVAL for descriptors that cannot be synced, such as pipes; that counts as
  // success.
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    lastError_ = errno;
    return Failed(errno);
  }
  return true;
}

bool File::Close() {
  if (fd_ < 0) return !writeFailed_ || Failed(lastError_);
  bool injected = false;
  {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    injected = FaultApplies(path_) && g_faults.failClose;
  }
  const int rc = ::close(fd_);
  // Forgotten even when close failed, so the destructor cannot close a number that has since been
  // given to another file.
  fd_ = -1;
  if (rc != 0 || injected) {
    lastError_ = rc != 0 ? errno : EIO;
    return Failed(lastError_);
  }
  // An earlier write failure fails the close too, so a caller who checks only this result still
  // learns of it.
  return !writeFailed_ || Failed(lastError_);
}

AtomicFile::AtomicFile(std::unique_ptr<File> file, std::string temporary, std::string path)
    : file_(std::move(file)), temporary_(std::move(temporary)), path_(std::move(path)) {}

AtomicFile::~AtomicFile() { Abandon(); }

std::unique_ptr<AtomicFile> AtomicFile::Create(const std::string& path, int* error, unsigned mode) {
  // The temporary name lies in the destination's folder, so the final rename stays on one file
  // system and is atomic.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates processes and the counter separates calls within one: a.wav may
    // become a.wav.~tv4321_0. Exclusive creation reports a name already taken as EEXIST, and the
    // next counter value is tried.
    const std::string temporary = path + ".~tv" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    int err = 0;
    OpenOptions options;
    options.noFollow = true;
    options.exclusive = true;
    options.mode = mode;
    auto file = File::Open(temporary, OpenMode::CreateAlways, &err, options);
    if (!file) {
      if (err == EEXIST) continue;
      if (error) *error = err;
      return nullptr;
    }
    if (error) *error = 0;
    return std::unique_ptr<AtomicFile>(new AtomicFile(std::move(file), temporary, path));
  }
  if (error) *error = EEXIST;
  Failed(EEXIST);
  return nullptr;
}

bool AtomicFile::Commit() {
  if (done_) return false;
  // Set before any work, so the destructor's Abandon does nothing after a Commit, whether that
  // succeeded or not.
  done_ = true;
  // The data is synced before the rename, so that after a power failure the destination name does
  // not stand for contents that were never written out.
  bool ok = !file_->WriteFailed() && file_->Flush();
  // Close stands on the left so that it runs even when ok is already false.
  ok = file_->Close() && ok;
  if (ok) {
    bool injected = false;
    {
      std::lock_guard<std::mutex> lock(g_faultMutex);
      injected = FaultApplies(path_) && g_faults.failRename;
    }
    ok = !injected && ::rename(temporary_.c_str(), path_.c_str()) == 0;
    if (!ok) Failed(injected ? EXDEV : errno);
  }
  if (!ok) {
    // Kept aside so that the caller sees why the commit failed, not the outcome of the cleanup.
    const DWORD error = GetLastError();
    ::unlink(temporary_.c_str());
    SetLastError(error);
  }
  return ok;
}

void AtomicFile::Abandon() {
  if (done_) return;
  done_ = true;
  file_->Close();
  ::unlink(temporary_.c_str());
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link counts as existing; IsDirectory does
  // follow them.
  return ::lstat(path.c_str(), &st) == 0;
}

// Follows symbolic links. The change time is taken as well because it moves on even when a program
// sets the modification time back. On failure the identity is left untouched and Failed is not
// called.
bool GetFileIdentity(const std::string& path, FileIdentity* identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  constexpr std::int64_t kNs = 1000000000;
  *identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec * kNs + st.st_mtim.tv_nsec,
               st.st_ctim.tv_sec * kNs + st.st_ctim.tv_nsec};
  return true;
}

std::int64_t FileClockNowNs() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return static_cast<std::int64_t>(st.st_size);
  Failed(errno);
  return -1;
}

bool Remove(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (FaultApplies(path) && g_faults.failRemove) return Failed(EACCES);
  }
  return ::unlink(path.c_str()) == 0 || Failed(errno);
}

bool Rename(const std::string& from, const std::string& to) {
  {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    // EXDEV is what sends Move down its copying path. A pattern that matches only the source lets
    // that copy be committed; one that matches the destination makes the Commit fail too.
    if ((FaultApplies(from) || FaultApplies(to)) && g_faults.failRename) return Failed(EXDEV);
  }
  return ::rename(from.c_str(), to.c_str()) == 0 || Failed(errno);
}

bool Move(const std::string& from, const std::string& to) {
  if (Rename(from, to)) return true;
  if (errno != EXDEV) return false;
  // Another file system: a complete copy replaces the destination before the source goes.
  auto source = File::Open(from, OpenMode::Read);
  if (!source) return false;
  int error = 0;
  auto copy = AtomicFile::Create(to, &error);
  if (!copy) return Failed(error != 0 ? error : EIO);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const std::size_t got = source->Read(buffer.data(), buffer.size());
    if (got > 0 && copy->Write(buffer.data(), got) != got) {
      const int failure = copy->Stream().LastError();
      copy->Abandon();
      return Failed(failure != 0 ? failure : EIO);
    }
    if (got < buffer.size()) break;
  }
  // A short read ends the loop both at end of file and on an error; after an error the partial
  // copy must not replace the destination.
  if (source->LastError() != 0) {
    const int failure = source->LastError();
    copy->Abandon();
    return Failed(failure);
  }
  source.reset();
  if (!copy->Commit()) return false;
  // The destination is complete; a source that cannot be removed is only left behind.
  Remove(from);
  return true;
}

bool ReadAll(const std::string& path, std::string& contents) {
  auto file = File::Open(path, OpenMode::Read);
  if (!file) return false;
  const std::int64_t size = file->Size();
  if (size < 0) return false;
  contents.resize(static_cast<std::size_t>(size));
  // Trims the string to the bytes actually read, in case the file shrank after Size.
  contents.resize(file->Read(contents.data(), contents.size()));
  return true;
}

bool WriteAllAtomic(const std::string& path, const std::string& contents) {
  auto file = AtomicFile::Create(path);
  if (!file) return false;
  // The result can be ignored: Commit refuses to rename after a failed write, so the destination
  // keeps its old contents.
  file->Write(contents.data(), contents.size());
  return file->Commit();
}

}  // namespace torvi::io
