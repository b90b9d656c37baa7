// A fresh home for the browser's tests: an applications folder of the test's own where stand-ins
// for analysis programs are installed and registered, and sessions whose data folders the test
// fills with documents.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "IpcTestSupport.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"
#include "Registry.h"
#include "TestHome.h"

namespace roamix::test {

namespace fs = std::filesystem;
namespace sys = torvi::sys;

inline const sys::RegistryPath kSuite{"Software", "Torvi", "Kalimo"};
// Stand-ins: ".kul" and ".kta" documents; the plain one has a template string without extension.
constexpr const char* kKul = "torvi-roamix-kul";
constexpr const char* kKta = "torvi-roamix-kta";
constexpr const char* kPlain = "torvi-program-plain";

inline std::string Bin(const std::string& program) {
  const std::string self = sys::ModulePath();
  return self.substr(0, self.find_last_of('/') + 1) + program;
}

class RoamixHome : public ::testing::Test {
 protected:
  void SetUp() override {
    torvi::test::EnsureApplication();
    apps_ = home_.Path() + "/apps/";
    fs::create_directories(apps_);
    ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::Machine, kSuite, "PathApplications", sys::RegistryValue::String(apps_)));
    registry_ = std::make_unique<LibRegistry>("Kalimo");
  }
  void TearDown() override { sys::SetApplicationsFolder(""); }

  // Installs the built stand-ins and registers them, in that order ("<name>.EXE").
  void InstallPrograms(const std::vector<std::string>& programs) {
    for (const std::string& program : programs) {
      if (fs::exists(Bin(program))) fs::create_symlink(Bin(program), apps_ + program);
      registry_->AddApplication((program + ".EXE").c_str(), program.c_str());
    }
  }
  // The program's data folder in the session, made and stored as the session dialog does.
  std::string DataFolder(const std::string& session, const std::string& program) {
    const std::string folder = home_.Path() + "/data/" + session + "/" + program + "/";
    fs::create_directories(folder);
    LibFilePath path;
    path.SetFolder(folder.c_str());
    registry_->SetSessionPath(session.c_str(), (program + ".EXE").c_str(), &path);
    return folder;
  }
  // A document whose patient line holds the patient (none for a null name).
  static std::string Document(const std::string& path, const char* name, const char* firstName = "",
                              const char* comment = "") {
    std::ofstream out(path);
    out << "TORVI Experiment File\n";
    out << "VERSION=1\n";
    if (name != nullptr) {
      LibPatientInfo patient(name, firstName, 1, 40, "", comment, "");
      out << "SUBJECT=" << patient.ToString() << "\n";
    }
    out << "ZONE=0.5\n";
    return path;
  }

  torvi::test::ScopedTorviHome home_;
  std::string apps_;
  std::unique_ptr<LibRegistry> registry_;
};

}  // namespace roamix::test
