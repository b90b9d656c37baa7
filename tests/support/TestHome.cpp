#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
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

namespace {

class HomePerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit HomePerTest(std::function<bool()> prepare) : prepare_(std::move(prepare)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    home_ = std::make_unique<ScopedTorviHome>();
    if (prepare_ && !prepare_()) ADD_FAILURE() << "the test home " << Home() << " could not be prepared";
  }
  void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }

 private:
  std::function<bool()> prepare_;
  std::unique_ptr<ScopedTorviHome> home_;
};

}  // namespace

void GiveEachTestAHome(std::function<bool()> prepare) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HomePerTest(std::move(prepare)));
}

std::string Home() {
  const char* home = std::getenv("TORVI_HOME");
  return home ? home : "";
}

std::string PathInHome(const std::string& name) { return Home() + "/" + name; }

}  // namespace torvi::test
