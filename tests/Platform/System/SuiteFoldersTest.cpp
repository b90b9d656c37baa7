/*
 * Checks that the suite's folders are derived from the test home, that the temporary folder exists
 * with owner-only access, and that a private folder is refused when a link stands in its place.
 */
#include "SuiteFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestHome.h"

namespace {

TEST(SuiteFolders, LieUnderTorviHomeAndExchangeFoldersArePrivate) {
  const std::string home = torvi::test::Home();
  EXPECT_EQ(torvi::sys::ConfigFolder(), home + "/config");
  EXPECT_EQ(torvi::sys::RuntimeFolder(), home + "/run");
  EXPECT_EQ(torvi::sys::TemporaryFolder(), home + "/run/tmp");
  EXPECT_EQ(torvi::sys::DriveRoot(), home + "/home");
  struct stat st {};
  ASSERT_EQ(::stat(torvi::sys::TemporaryFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SuiteFolders, RefusesASymbolicLinkInPlaceOfAPrivateFolder) {
  const std::string home = torvi::test::Home();
  // The link points to an existing directory, so the refusal cannot come from a missing target.
  ASSERT_EQ(::symlink("/tmp", (home + "/planted").c_str()), 0);
  EXPECT_FALSE(torvi::sys::EnsurePrivateFolder(home + "/planted"));
  EXPECT_TRUE(torvi::sys::EnsurePrivateFolder(home + "/fresh/private"));
}

}  // namespace
