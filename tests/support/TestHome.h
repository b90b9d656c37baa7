// Test homes: every test process runs with its own short TORVI_HOME (socket paths are limited to
// 108 bytes), made with mkdtemp("/tmp/tvXXXXXX").
#pragma once

#include <string>

namespace torvi::test {

// Makes a fresh folder "/tmp/tvXXXXXX"; empty on failure.
std::string MakeTempFolder();
// Removes a folder and everything below it.
void RemoveTree(const std::string& path);

// A fresh TORVI_HOME for the lifetime of the object; the previous value comes back after.
class ScopedTorviHome {
 public:
  ScopedTorviHome();
  ~ScopedTorviHome();
  ScopedTorviHome(const ScopedTorviHome&) = delete;
  ScopedTorviHome& operator=(const ScopedTorviHome&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// Defaults every test process needs: QT_QPA_PLATFORM=offscreen and TORVI_BIN (the folder of
// the built programs, which is the test executable's own) unless already set.
void SetTestEnvironmentDefaults();

// The current TORVI_HOME.
std::string Home();

}  // namespace torvi::test
