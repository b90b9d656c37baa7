/*
 * Reads version blocks out of program files through LibVersionInfo: the running test's own, that
 * of a helper program built beside it, and files that have none. Loading happens in the
 * constructor or in Load, IsValid tells whether a block was found, and a failed load gives empty
 * texts.
 */
#include "LibVersionInfo.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "FileIo.h"
#include "Process.h"
#include "TestHome.h"

namespace {

// The helper programs are built beside this test program.
std::string Bin(const std::string& program) {
  const std::string self = torvi::sys::ModulePath();
  // Keeps the part up to and including the last slash. Without a slash find_last_of gives npos,
  // npos + 1 wraps to 0, and the bare program name is returned.
  return self.substr(0, self.find_last_of('/') + 1) + program;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

TEST(LibVersionInfo, ReadsTheRunningProgramsOwnBlock) {
  LibVersionInfo version;
  ASSERT_EQ(version.IsValid(), 1);
  EXPECT_EQ(Hex(version.GetTranslation()), "040904b0");
  EXPECT_STREQ(version.GetValue("ProductVersion"), "3, 3, 3, 0");
  EXPECT_STREQ(version.GetValue("companyname"), "Torvi");
  EXPECT_STREQ(version.GetValue("LegalCopyright"), "Copyright \xA9 Torvi");
  EXPECT_STREQ(version.GetValue("Missing"), "");
  struct Case {
    int parts;
    const char* text;
  } cases[] = {{4, "3. 3. 3. 0"}, {5, "3. 3. 3. 0"}, {3, "3. 3. 3"}, {2, "3. 3"}, {1, "3"}, {0, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(version.GetProductVersion(c.parts), c.text) << c.parts;
}

TEST(LibVersionInfo, ReadsAnotherProgramsBlockWithoutRunningIt) {
  LibVersionInfo version(Bin("TORVI-VERSION-A.exe").c_str());  // the Windows form finds the executable
  ASSERT_EQ(version.IsValid(), 1);
  EXPECT_EQ(Hex(version.GetTranslation()), "040c04e4");
  EXPECT_STREQ(version.GetValue("CompanyName"), "Soci\xE9t\xE9 \"A\"");
  EXPECT_EQ(std::string(version.GetValue("Comments")), std::string(511, 'x')) << "cut to the value buffer";
  EXPECT_EQ(version.GetProductVersion(4), "1.2");
  EXPECT_EQ(version.GetProductVersion(3), "1") << "the third search starts over and finds the first dot";
  EXPECT_EQ(version.GetProductVersion(2), "");
}

TEST(LibVersionInfo, AFileWithoutABlockOrTranslationLoadsNothing) {
  const std::string text = torvi::test::Home() + "/notes.txt";
  ASSERT_TRUE(torvi::io::WriteAllAtomic(text, "just text"));
  for (const std::string& path : {Bin("torvi-version-b"), Bin("torvi-rc"), text, torvi::test::Home() + "/absent"}) {
    LibVersionInfo version(path.c_str());
    EXPECT_EQ(version.IsValid(), 0) << path;
    EXPECT_EQ(version.GetProductVersion(4), "") << path;
  }
  // The same object is loaded twice more: a failed load returns 0 and does not prevent the next
  // one from succeeding.
  LibVersionInfo reused;
  EXPECT_EQ(reused.Load(Bin("torvi-rc").c_str()), 0);
  EXPECT_EQ(reused.Load(Bin("torvi-version-a").c_str()), 1);
}

}  // namespace
