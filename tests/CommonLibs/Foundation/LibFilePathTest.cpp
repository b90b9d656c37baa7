#include "LibFilePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FileIo.h"
#include "SuiteFolders.h"
#include "TestHome.h"

namespace {

TEST(LibFilePath, SplitsNativeAndWindowsStyleText) {
  struct Case {
    const char* text;
    const char* folder;    // GetFolder: server or drive, then folder
    const char* name;
    const char* fileName;  // GetFileName
    const char* full;      // GetFullPath
  } cases[] = {
      {"C:\\data\\rec.wav", "C:/data/", "rec", "rec.wav", "C:/data/rec.wav"},
      {"C:/data/rec.wav", "C:/data/", "rec", "rec.wav", "C:/data/rec.wav"},
      {"/home/u/a.kta", "/home/u/", "a", "a.kta", "/home/u/a.kta"},
      {"rec", "", "rec", "rec", "rec"},
      {"a.b.wa1", "", "a.b", "a.b.wa1", "a.b.wa1"},
      {"/data/", "/data/", "", "", "/data/"},
      {"\\\\srv\\share\\data\\a.wav", "//srv/share/data/", "a", "a.wav", "//srv/share/data/a.wav"},
      {"//srv/share/a.wav", "//srv/share/", "a", "a.wav", "//srv/share/a.wav"},
      {"/x//y/a.wav", "/x//y/", "a", "a.wav", "/x//y/a.wav"},  // two separators inside: no server
      {"1:/a.wav", "1:/", "a", "a.wav", "1:/a.wav"},          // only a letter makes a drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LibFilePath path(c.text);
    EXPECT_STREQ(path.GetFolder(), c.folder);
    EXPECT_STREQ(path.GetName(), c.name);
    EXPECT_STREQ(path.GetFileName(), c.fileName);
    EXPECT_STREQ(path.GetFullPath(), c.full);
    LibFilePath again(path.GetFullPath());
    EXPECT_STREQ(again.GetFullPath(), c.full) << "the written form reads back the same";
  }
}

TEST(LibFilePath, SettersBuildPathsFromParts) {
  LibFilePath path;
  path.SetExt("wav");
  EXPECT_STREQ(path.GetFileName(), ".wav");
  path.SetExt(".wav");
  EXPECT_STREQ(path.GetFileName(), ".wav");
  path.AppendDir("\\sub");
  EXPECT_STREQ(path.GetFolder(), "/sub/");
  path.SetDir("/a");
  path.AppendDir("sub\\");
  EXPECT_STREQ(path.GetFolder(), "/a/sub/");
  path.SetFolder("C:\\x");
  EXPECT_STREQ(path.GetFolder(), "C:/x/");
  path.SetFileName("D:\\elsewhere\\record.EGG");
  EXPECT_STREQ(path.GetFullPath(), "C:/x/record.EGG");
  path.SetExt("");
  path.SetName("rec");
  EXPECT_STREQ(path.GetQuotedPath(), "\"C:/x/rec\"");

  const char* first = path.GetFolder();
  const std::string kept = first;
  const char* second = path.GetFileName();
  EXPECT_EQ(first, second) << "one result text";
  EXPECT_STREQ(first, "rec");
  EXPECT_EQ(kept, "C:/x/");

  LibFilePath unc("//srv/share/a.wav");
  unc.SetFolder("/other");
  EXPECT_STREQ(unc.GetFullPath(), "//srv/other/a.wav") << "the server stays";
  LibFilePath copy(unc);
  EXPECT_STREQ(copy.GetFullPath(), "//srv/other/a.wav");
  copy = "C:\\b.kta";
  EXPECT_STREQ(copy.GetFullPath(), "C:/b.kta");
  copy.Clear();
  EXPECT_STREQ(copy.GetFullPath(), "");
}

TEST(LibFilePath, ListsSubfoldersAndVisibleFilesOfAFolder) {
  const std::string root = torvi::test::Home() + "/enum";
  for (const char* folder : {"/Session1", "/.cache"}) ASSERT_TRUE(torvi::sys::EnsureFolder(root + folder));
  for (const char* file : {"/a.kta", "/B.KTA", "/c.wa1", "/.hidden.kta", "/back\\slash.kta"}) {
    ASSERT_TRUE(torvi::io::WriteAllAtomic(root + file, "x"));
  }
  ASSERT_TRUE(torvi::sys::EnsureFolder(root + "/folder.kta"));

  LibFilePath pattern((root + "/*.kta").c_str());
  ASSERT_EQ(pattern.EnumFiles(), 3);
  std::set<std::string> files;
  for (int i = 0; i < 3; ++i) files.insert(pattern.GetFile(i)->GetFullPath());
  EXPECT_EQ(files, (std::set<std::string>{root + "/a.kta", root + "/B.KTA", root + "/back\\slash.kta"}));
  EXPECT_EQ(pattern.GetFile(3), nullptr);
  EXPECT_EQ(pattern.GetFile(-1), nullptr);

  std::set<std::string> subdirs;
  for (int i = 0; pattern.GetSubdir(i); ++i) subdirs.insert(pattern.GetSubdir(i)->GetFolder());
  EXPECT_EQ(subdirs, (std::set<std::string>{root + "/./", root + "/../", root + "/Session1/", root + "/.cache/",
                                            root + "/folder.kta/"}));

  LibFilePath empty((root + "/Session1/").c_str());
  EXPECT_EQ(empty.EnumSubdirs(), 2) << "only . and ..";
  EXPECT_EQ(empty.EnumFiles(), 0);
  LibFilePath missing((root + "/none/*.*").c_str());
  EXPECT_EQ(missing.EnumFiles(), 0);
}

TEST(LibFilePath, ExistsFindsAFileWhateverItsCase) {
  const std::string file = torvi::test::Home() + "/record.WA1";
  ASSERT_TRUE(torvi::io::WriteAllAtomic(file, "x"));
  EXPECT_EQ(LibFilePath(file.c_str()).Exists(), 1);
  EXPECT_EQ(LibFilePath((torvi::test::Home() + "/RECORD.wa1").c_str()).Exists(), 1);
  EXPECT_EQ(LibFilePath((torvi::test::Home() + "/record.wa2").c_str()).Exists(), 0);
  EXPECT_EQ(LibFilePath((torvi::test::Home() + "/").c_str()).Exists(), 0) << "a folder is no file";
}

}  // namespace
