/*
 * Checks how the editor's path class splits a text into server, drive, folder, name and extension,
 * changes those parts and lists folders. The split tests also run the suite's path class on the
 * same texts and expect equal parts. The listing tests build a small folder tree in the test's
 * home before each test, with names chosen to be hard to match or split. File and folder lists are
 * built on demand, can be freed, and are built again at the next access by index.
 */
#include "LibPath.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FileIo.h"
#include "LibFilePath.h"
#include "SuiteFolders.h"
#include "TestHome.h"

using chunkel::LibPath;

namespace {

// The editor's path and the suite's path are two faces of one set of rules: every split gives
// the same parts through both.
TEST(LibPath, SplitsTheSameWayAsTheSuitesPath) {
  // The folder column includes the server: "\\srv\share\x.txt" gives server "//srv" and folder
  // "//srv/share/". Just the last point starts the extension, so "a.b.p01" splits into "a.b" and
  // ".p01".
  struct Case {
    const char* text;
    const char* folder;  // server or drive, then folder
    const char* name;
    const char* ext;
    const char* full;
    const char* server;
  } cases[] = {
      {"C:\\data\\a.wav", "C:/data/", "a", ".wav", "C:/data/a.wav", ""},
      {"/home/u/a.wav", "/home/u/", "a", ".wav", "/home/u/a.wav", ""},
      {"\\\\srv\\share\\x.txt", "//srv/share/", "x", ".txt", "//srv/share/x.txt", "//srv"},
      {"rec", "", "rec", "", "rec", ""},
      {"a.b.p01", "", "a.b", ".p01", "a.b.p01", ""},
      {"/x\\\\y/a", "/x//y/", "a", "", "/x//y/a", ""},  // two separators inside: no server
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LibPath path(c.text);
    const LibFilePath suite(c.text);
    EXPECT_EQ(path.GetFolder(), c.folder);
    EXPECT_EQ(path.GetName(), c.name);
    EXPECT_EQ(path.GetExt(true), c.ext);
    EXPECT_EQ(path.GetFileName(), std::string(c.name) + c.ext);
    EXPECT_EQ(path.GetFullPath(), c.full);
    EXPECT_EQ(path.GetServer(), c.server);
    EXPECT_EQ(path.IsNetwork(), *c.server != '\0');
    EXPECT_STREQ(suite.GetFolder(), c.folder);
    EXPECT_STREQ(suite.GetName(), c.name);
    EXPECT_STREQ(suite.GetFullPath(), c.full);
    EXPECT_EQ(LibPath(path.GetFullPath().c_str()).GetFullPath(), c.full) << "the written form reads back the same";
  }
}

TEST(LibPath, SettersChangeOnlyTheirPart) {
  // One path is changed step by step, so each expected text builds on the setters before it.
  LibPath path("C:\\data\\a.wav");
  for (const char* ext : {"txt", ".txt"}) {
    path.SetExt(ext);
    EXPECT_EQ(path.GetFullPath(), "C:/data/a.txt") << ext;
  }
  path.SetExt(".p01");
  EXPECT_EQ(path.GetExt(false), "p01");
  EXPECT_EQ(path.GetExt(true), ".p01");
  path.SetFolder("/home/u");
  EXPECT_EQ(path.GetFullPath(), "/home/u/a.p01") << "the folder replaces drive and folder only";
  path.SetFileName("D:\\elsewhere\\b.WAV");
  EXPECT_EQ(path.GetFullPath(), "/home/u/b.WAV") << "the file name replaces name and extension only";
  path.SetExt("");
  EXPECT_EQ(path.GetFullPath(), "/home/u/b") << "an empty extension removes it, not a lone point";
  path.SetName("c");
  // By now the path is "/home/u/c"; the backslash is accepted as a separator and the closing one
  // is supplied.
  path.SetDir("\\rec");
  EXPECT_EQ(path.GetFullPath(), "/rec/c");

  LibPath empty;
  // Appending to an empty folder gives a rooted one, "/sub/", and separators already around the
  // appended text are not doubled.
  empty.AppendDir("sub");
  EXPECT_EQ(empty.GetFolder(), "/sub/");
  empty.AppendDir("\\deeper\\");
  EXPECT_EQ(empty.GetFolder(), "/sub/deeper/");

  LibPath unc("\\\\srv\\share\\x.txt");
  // The share counts as part of the folder, so "/share/" is what gets replaced, while "//srv" is
  // kept.
  unc.SetFolder("/other");
  EXPECT_EQ(unc.GetFullPath(), "//srv/other/x.txt") << "the server stays";
  LibPath copy(unc);
  EXPECT_EQ(copy.GetFullPath(), "//srv/other/x.txt");
  EXPECT_TRUE(copy.IsNetwork());
  // Assigning a text splits it afresh, so the server of the old value is gone and the path is no
  // longer a network one.
  copy = "rec.wav";
  EXPECT_EQ(copy.GetFullPath(), "rec.wav");
  EXPECT_FALSE(copy.IsNetwork());
  copy = unc;
  EXPECT_EQ(copy.GetFullPath(), "//srv/other/x.txt");

  // Paths are strings: a long one keeps every character, since a cut one names another file.
  const std::string longPath = "/" + std::string(300, 'f') + "/" + std::string(200, 'n') + ".wav";
  EXPECT_EQ(LibPath(longPath.c_str()).GetFullPath(), longPath);
}

class LibPathListing : public ::testing::Test {
 protected:
  // The names are traps: "c.p04" is a folder that fits the file pattern, "a.P01" differs in case,
  // ".h.p03" is a dot file, and "d\e" and "x\y.wav" hold a backslash that is a plain character on
  // disk.
  void SetUp() override {
    root_ = torvi::test::Home() + "/listing";
    for (const char* folder : {"/c.p04", "/d\\e"}) ASSERT_TRUE(torvi::sys::EnsureFolder(root_ + folder));
    for (const char* file : {"/a.P01", "/b.p02", "/.h.p03", "/x\\y.wav", "/z.txt"}) {
      ASSERT_TRUE(torvi::io::WriteAllAtomic(root_ + file, "x"));
    }
  }
  std::string root_;
};

TEST_F(LibPathListing, FilesMatchThePatternWithoutRegardToCase) {
  LibPath pattern((root_ + "/*.p*").c_str());
  ASSERT_EQ(pattern.ListFiles(), 2) << "neither the dot file nor the folder";
  std::set<std::string> names;
  // Collected into a set, because the order of the listing is not part of what is checked.
  for (int i = 0; i < 2; ++i) names.insert(pattern.GetFileAt(i)->GetFileName());
  EXPECT_EQ(names, (std::set<std::string>{"a.P01", "b.p02"}));
  EXPECT_EQ(pattern.GetFileAt(-1), nullptr);
  EXPECT_EQ(pattern.GetFileAt(2), nullptr);
  pattern.FreeFiles();
  EXPECT_NE(pattern.GetFileAt(1), nullptr) << "the list is built again on demand";

  LibPath copy(pattern);
  EXPECT_EQ(copy.GetFullPath(), pattern.GetFullPath());
  // A folder that does not exist lists as zero files rather than as an error.
  LibPath missing((root_ + "/none/*.*").c_str());
  EXPECT_EQ(missing.ListFiles(), 0);
  EXPECT_EQ(missing.GetFileAt(0), nullptr);
}

TEST_F(LibPathListing, AListedNameIsNeverSplitAgain) {
  LibPath pattern((root_ + "/*.wav").c_str());
  ASSERT_EQ(pattern.ListFiles(), 1);
  const LibPath* entry = pattern.GetFileAt(0);
  // Splitting the listed name again would turn "x\y.wav" into folder "x" and name "y", and the
  // path would no longer open the file.
  EXPECT_EQ(entry->GetName(), "x\\y") << "a backslash in a listed name is an ordinary character";
  EXPECT_EQ(entry->GetExt(true), ".wav");
  EXPECT_EQ(entry->GetFolder(), root_ + "/");
  EXPECT_TRUE(entry->Exists());
  EXPECT_TRUE(entry->IsAccessible(4));
  EXPECT_NE(torvi::io::File::Open(entry->GetFullPath(), torvi::io::OpenMode::Read), nullptr);
}

TEST_F(LibPathListing, FoldersIncludeTheFolderItselfAndItsParent) {
  LibPath folder((root_ + "/").c_str());
  std::set<std::string> folders;
  // The first null pointer ends the loop. No ListFolders call comes before it, so the first access
  // by index has to build the list.
  for (int i = 0; folder.GetFolderAt(i); ++i) folders.insert(folder.GetFolderAt(i)->GetFolder());
  EXPECT_EQ(folders, (std::set<std::string>{root_ + "/./", root_ + "/../", root_ + "/c.p04/", root_ + "/d\\e/"}));
  EXPECT_EQ(folder.ListFolders(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(folder.GetFolderAt(i)->Access(0)) << folder.GetFolderAt(i)->GetFolder();
  folder.FreeFolders();
  // The list was just freed, so this index is checked against a rebuilt list of four entries,
  // where 4 is one past the end.
  EXPECT_EQ(folder.GetFolderAt(4), nullptr);
}

TEST_F(LibPathListing, AccessTakesTheLibraryModes) {
  const LibPath file((root_ + "/Z.TXT").c_str());  // found whatever its case
  // These are the modes of the C run-time access call: 0 for existence, 2 for writing, 4 for
  // reading and 6 for both.
  for (int mode : {0, 2, 4, 6}) EXPECT_TRUE(file.Access(mode)) << mode;
  EXPECT_FALSE(file.Access(1)) << "no such mode";
  EXPECT_FALSE(file.Access(-1));
  const LibPath missing((root_ + "/none.txt").c_str());
  for (int mode : {0, 4}) EXPECT_FALSE(missing.IsAccessible(mode)) << mode;
  EXPECT_TRUE(file.Exists());
  EXPECT_FALSE(missing.Exists());
  // A path that ends in a separator has an empty file name and stands for the folder itself, hence
  // the different answers of Exists and IsAccessible.
  EXPECT_FALSE(LibPath((root_ + "/").c_str()).Exists()) << "a folder is no file";
  EXPECT_TRUE(LibPath((root_ + "/").c_str()).IsAccessible(0)) << "but it is there";
}

}  // namespace
