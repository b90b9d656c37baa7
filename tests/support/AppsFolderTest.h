// Tests of the programs that find and start the suite's other programs: each test in a fresh home
// whose machine hive names an applications folder of the test's own, where the test installs
// programs (built ones, or the stand-ins that note how they were started) under the names it
// registers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Process.h"
#include "Registry.h"
#include "TestHome.h"

namespace torvi::test {

// A program built beside the test executable.
inline std::string BuiltBeside(const std::string& program) {
  const std::string self = torvi::sys::ModulePath();
  return self.substr(0, self.find_last_of('/') + 1) + program;
}

// What a stand-in noted when it started: its current folder, then its arguments.
struct StandInStart {
  std::string folder;
  std::vector<std::string> arguments;
};

// The notes the stand-ins left in the home ("started-<name>-*.txt") when started under `name`.
inline std::vector<StandInStart> StandInStarts(const std::string& name) {
  std::vector<StandInStart> starts;
  for (const auto& file : std::filesystem::directory_iterator(Home())) {
    const std::string fileName = file.path().filename().string();
    if (fileName.rfind("started-" + name + "-", 0) != 0 || file.path().extension() != ".txt") continue;
    std::ifstream in(file.path());
    StandInStart start;
    std::getline(in, start.folder);
    for (std::string line; std::getline(in, line);) start.arguments.push_back(line);
    starts.push_back(start);
  }
  return starts;
}

class AppsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { apps_ = MakeAppsFolder(home_); }
  // The registry made the test's folder the process's applications folder: the module's again.
  void TearDown() override { torvi::sys::SetApplicationsFolder(""); }
  // A value of the suite's key in the machine hive, as an installer writes it.
  static void Machine(const std::string& name, const torvi::sys::RegistryValue& value) {
    ASSERT_TRUE(torvi::sys::Registry::Set(torvi::sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"}, name,
                                          value));
  }
  // The applications folder of a home ("<home>/apps/"), made and named in the machine hive.
  static std::string MakeAppsFolder(const ScopedTorviHome& home) {
    const std::string apps = home.Path() + "/apps/";
    std::filesystem::create_directories(apps);
    Machine("PathApplications", torvi::sys::RegistryValue::String(apps));
    return apps;
  }
  // The program file `name` in the applications folder, standing for the built one `built`.
  void Install(const std::string& name, const std::string& built) {
    std::filesystem::create_symlink(BuiltBeside(built), apps_ + name);
  }

  ScopedTorviHome home_;
  std::string apps_;
};

}  // namespace torvi::test
