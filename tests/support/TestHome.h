// Test homes: every test runs with its own short TORVI_HOME (socket paths are limited to 108
// bytes), made with mkdtemp("/tmp/tvXXXXXX") when it starts and removed when it ends, whether
// CTest runs it alone or the executable runs all its tests in one process.
#pragma once

#include <functional>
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

// From now on, each test of the process runs in a fresh TORVI_HOME of its own (the process's
// comes back between tests), prepared by `prepare` when given (false fails the test). Call once,
// after InitGoogleTest.
void GiveEachTestAHome(std::function<bool()> prepare = {});

// The current TORVI_HOME.
std::string Home();
// The path of the file `name` in the current TORVI_HOME.
std::string PathInHome(const std::string& name);

// Names an empty applications folder ("<home>/no-programs/") in the current home's machine hive.
// Without one, the suite's programs look for the recorder, the playback server and the other
// programs in their own folder, and a test executable's folder holds the built ones: a test that
// needs them to be missing says so with this. Every GUI test process's home starts this way (the
// others stay without the registry's layer unless they link TestNoPrograms); tests that need
// programs name a folder of their own (AppsFolderTest.h). False when it cannot be written.
bool RegisterEmptyApplicationsFolder();

}  // namespace torvi::test
