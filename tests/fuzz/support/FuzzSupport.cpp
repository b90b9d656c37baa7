/*
 * Makes the process's private folders on first use and removes them at exit. FuzzHome creates a
 * temporary folder and exports it as TORVI_HOME, so it must run before code that reads that
 * variable. ScratchFolder prefers memory and falls back to FuzzHome, while WriteInputFile rewrites
 * one file per extension there.
 */
#include "FuzzSupport.h"

#include <stdlib.h>

#include <cstdlib>

#include "FileIo.h"
#include "TestHome.h"

namespace torvi::fuzz {
namespace {

std::string& HomePath() {
  static std::string path;
  return path;
}

void RemoveHome() {
  if (!HomePath().empty()) torvi::test::RemoveTree(HomePath());
}

std::string& MemoryFolderPath() {
  static std::string path;
  return path;
}

void RemoveMemoryFolder() {
  if (!MemoryFolderPath().empty()) torvi::test::RemoveTree(MemoryFolderPath());
}

}  // namespace

const std::string& FuzzHome() {
  static const bool made = [] {
    HomePath() = torvi::test::MakeTempFolder();
    if (HomePath().empty()) std::abort();
    ::setenv("TORVI_HOME", HomePath().c_str(), 1);
    // The path string was constructed before this registration, and exit work runs in reverse
    // order, so the handler still finds it alive.
    std::atexit(RemoveHome);
    return true;
  }();
  (void)made;
  return HomePath();
}

const std::string& ScratchFolder() {
  static const std::string& folder = []() -> const std::string& {
    char name[] = "/dev/shm/tvfuzzXXXXXX";
    if (!torvi::io::IsDirectory("/dev/shm") || !::mkdtemp(name)) return FuzzHome();
    MemoryFolderPath() = name;
    std::atexit(RemoveMemoryFolder);
    return MemoryFolderPath();
  }();
  return folder;
}

const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size, std::string_view extension) {
  // Callers get a reference to this string, so the next call changes the path they hold.
  static std::string path;
  path = FuzzHome() + "/input" + std::string(extension);
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::CreateAlways);
  if (!file || (size && !file->WriteAll(data, size))) std::abort();
  return path;
}

}  // namespace torvi::fuzz
