#include "TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace torvi::test {

std::string MakeTempFolder() {
  std::vector<char> pattern{'/', 't', 'm', 'p', '/', 't', 'v', 'X', 'X', 'X', 'X', 'X', 'X', '\0'};
  const char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

ScopedTorviHome::ScopedTorviHome() : path_(MakeTempFolder()) {
  if (const char* old = std::getenv("TORVI_HOME")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  ::setenv("TORVI_HOME", path_.c_str(), 1);
}

ScopedTorviHome::~ScopedTorviHome() {
  if (hadPrevious_) {
    ::setenv("TORVI_HOME", previous_.c_str(), 1);
  } else {
    ::unsetenv("TORVI_HOME");
  }
  RemoveTree(path_);
}

void SetTestEnvironmentDefaults() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) ::setenv("TORVI_BIN", self.parent_path().c_str(), 0);
}

std::string Home() {
  const char* home = std::getenv("TORVI_HOME");
  return home ? home : "";
}

std::string PathInHome(const std::string& name) { return Home() + "/" + name; }

}  // namespace torvi::test
