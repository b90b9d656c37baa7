/*
 * Checks how version strings are read from a program file's version block, using helper programs
 * as samples. A SystemAppVersion is built either from a path or, without one, from the
 * applications folder and the program's name, which must both be set first. The getters then
 * answer from that block, and give empty strings when it could not be used.
 */
#include "SystemAppVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ApplicationProfile.h"
#include "LibVersionInfo.h"
#include "Process.h"
#include "TestHome.h"

using chunkel::SystemAppVersion;
namespace sys = torvi::sys;

namespace {

// The helper programs are built beside this test program, in the folder the test main names.
std::string Bin(const std::string& program) { return std::string(std::getenv("TORVI_BIN")) + "/" + program; }

TEST(SystemAppVersion, ReadsTheEditorsBlock) {
  SystemAppVersion version(Bin("torvi-version-chunkel").c_str());
  ASSERT_EQ(version.IsValid(), 1);
  EXPECT_EQ(version.GetTranslation(), 0x040c04b0u) << "French, Unicode";
  struct Case {
    int depth;
    const char* text;
  } cases[] = {{1, "2"}, {2, "2. 0"}, {3, "2. 0. 4"}, {4, "2. 0. 4. 1"}, {0, ""}};
  // The depth is the number of parts kept: 2 cuts before the second dot. Depth 4 has no fourth dot
  // to cut at and gives the whole text, and depth 0 gives nothing.
  for (const auto& c : cases) EXPECT_EQ(version.GetProductVersion(c.depth), c.text) << c.depth;
  EXPECT_EQ(version.GetCompanyName(), "Torvi");
  EXPECT_EQ(version.GetLegalCopyright(), "Copyright \xA9 Torvi");
  EXPECT_STREQ(version.GetValue("InternalName"), "Chunkel");
  EXPECT_STREQ(version.GetValue("ProductName"), "Application Chunkel");
  EXPECT_STREQ(version.GetValue("FileDescription"), "Application MFC Chunkel");
  EXPECT_STREQ(version.GetValue("OriginalFilename"), "Chunkel.EXE");
  EXPECT_STREQ(version.GetValue("FileVersion"), "2, 0, 4, 1");
  // An absent value must be an empty string and not null: EXPECT_STREQ treats the two as
  // different.
  for (const char* empty : {"Comments", "LegalTrademarks", "PrivateBuild", "SpecialBuild", "Missing"}) {
    EXPECT_STREQ(version.GetValue(empty), "") << empty;
  }
  // The suite's face reads the same block the same way, with its wider value buffer.
  LibVersionInfo suite(Bin("torvi-version-chunkel").c_str());
  EXPECT_EQ(suite.GetTranslation(), version.GetTranslation());
  EXPECT_EQ(suite.GetProductVersion(3), version.GetProductVersion(3));
}

TEST(SystemAppVersion, ValuesAreCutToTheDialogsField) {
  SystemAppVersion version(Bin("torvi-version-a").c_str());
  ASSERT_EQ(version.IsValid(), 1);
  EXPECT_EQ(std::string(version.GetValue("Comments")), std::string(63, 'x'));
  // Asking for more parts than there are can therefore return fewer: once a search finds no dot,
  // the next one begins at the front again.
  EXPECT_EQ(version.GetProductVersion(3), "1") << "the third search starts over and finds the first dot";
}

TEST(SystemAppVersion, ABlockWithoutTranslationIsInvalid) {
  for (const std::string& path : {Bin("torvi-version-b"), torvi::test::Home() + "/absent", std::string()}) {
    SystemAppVersion version(path.c_str());
    EXPECT_EQ(version.IsValid(), 0) << path;
    EXPECT_EQ(version.GetProductVersion(4), "") << path;
    EXPECT_EQ(version.GetCompanyName(), "") << path;
    EXPECT_EQ(version.GetLegalCopyright(), "") << path;
    EXPECT_STREQ(version.GetValue("ProductVersion"), "") << path;
  }
}

// The editor reads "<program's name>.exe" from the applications folder: its block is found only
// while the executable carries the program's name.
TEST(SystemAppVersion, TheProgramsOwnFileIsFoundByItsName) {
  const std::string apps = torvi::test::Home() + "/apps";
  std::filesystem::create_directories(apps);
  // copy_file throws if the target exists, so the home folder must not already hold this file; the
  // rename below frees the name again.
  std::filesystem::copy_file(Bin("torvi-version-chunkel"), apps + "/Chunkel");
  sys::SetApplicationsFolder(apps);
  sys::ApplicationProfile::SetApplicationName("Chunkel");
  {
    SystemAppVersion version;
    EXPECT_EQ(version.IsValid(), 1);
    EXPECT_EQ(version.GetProductVersion(2), "2. 0");
  }
  std::filesystem::rename(apps + "/Chunkel", apps + "/ChunkelOld");
  {
    // A new object is needed here, so that the lookup takes place after the rename.
    SystemAppVersion version;
    EXPECT_EQ(version.IsValid(), 0) << "a renamed executable carries no version for the program";
    EXPECT_EQ(version.GetCompanyName(), "");
  }
  // Both settings outlive this test, so they are cleared for the tests that follow. The checks
  // above are EXPECTs, which let a failing run still get here.
  sys::ApplicationProfile::SetApplicationName({});
  sys::SetApplicationsFolder({});
}

}  // namespace
