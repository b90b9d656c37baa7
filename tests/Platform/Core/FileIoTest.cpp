#include "FileIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "FileStatus.h"

#include "TestHome.h"

namespace io = torvi::io;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = torvi::test::Home() + "/file.bin"; }
  void TearDown() override { io::ClearFaults(); }
  std::string path_;
};

TEST_F(FileIoTest, AtomicSaveReplacesTheFileOnlyWhenComplete) {
  ASSERT_TRUE(io::WriteAllAtomic(path_, "old contents"));
  struct Case {
    const char* name;
    io::Faults faults;
  } cases[] = {
      {"failed create", {"", true, -1, 28, false, false}},
      {"disk full", {"", false, 5, 28, false, false}},
      {"short write", {"", false, 3, 5, false, false}},
      {"failed close", {"", false, -1, 28, true, false}},
      {"failed rename", {"", false, -1, 28, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    io::ScopedFaults faults(c.faults);
    EXPECT_FALSE(io::WriteAllAtomic(path_, "new contents, longer than the old"));
    std::string contents;
    ASSERT_TRUE(io::ReadAll(path_, contents));
    EXPECT_EQ(contents, "old contents");
  }
  ASSERT_TRUE(io::WriteAllAtomic(path_, "new"));
  std::string contents;
  ASSERT_TRUE(io::ReadAll(path_, contents));
  EXPECT_EQ(contents, "new");
}

TEST_F(FileIoTest, MoveRenamesOrCopiesAcrossFileSystemsAndNeverLosesTheDestination) {
  const std::string from = torvi::test::Home() + "/moving.tmp";
  const std::string to = torvi::test::Home() + "/moved.bin";
  // Big enough for several copy buffers.
  std::string payload(200000, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 300);
  ASSERT_TRUE(io::WriteAllAtomic(to, "older destination"));

  // A plain rename, over the older file.
  ASSERT_TRUE(io::WriteAllAtomic(from, payload));
  ASSERT_TRUE(io::Move(from, to));
  EXPECT_FALSE(io::Exists(from));
  std::string contents;
  ASSERT_TRUE(io::ReadAll(to, contents));
  EXPECT_EQ(contents, payload);

  // The rename crosses file systems: the copy takes its place and the source goes.
  ASSERT_TRUE(io::WriteAllAtomic(to, "older destination"));
  ASSERT_TRUE(io::WriteAllAtomic(from, payload));
  {
    io::Faults faults;
    faults.pathContains = "moving.tmp";
    faults.failRename = true;
    io::ScopedFaults scoped(faults);
    ASSERT_TRUE(io::Move(from, to));
  }
  EXPECT_FALSE(io::Exists(from));
  ASSERT_TRUE(io::ReadAll(to, contents));
  EXPECT_EQ(contents, payload);

  // The copy fails (the disk fills up, or its final rename fails): the source and the older
  // destination both stay, and no partial copy is left.
  struct Case {
    const char* name;
    std::int64_t writeLimit;
    bool failRename;
  } cases[] = {{"disk full", 1000, false}, {"final rename", -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(io::WriteAllAtomic(to, "older destination"));
    ASSERT_TRUE(io::WriteAllAtomic(from, payload));
    io::Faults faults;
    faults.pathContains = c.failRename ? "" : "moved.bin";
    faults.writeLimit = c.writeLimit;
    faults.failRename = true;
    io::ScopedFaults scoped(faults);
    EXPECT_FALSE(io::Move(from, to));
    io::ClearFaults();
    ASSERT_TRUE(io::ReadAll(to, contents));
    EXPECT_EQ(contents, "older destination");
    ASSERT_TRUE(io::ReadAll(from, contents));
    EXPECT_EQ(contents, payload);
    for (const auto& entry : std::filesystem::directory_iterator(torvi::test::Home()))
      EXPECT_EQ(entry.path().filename().string().find(".~tv"), std::string::npos) << entry.path();
  }
  // A missing source is no move.
  EXPECT_FALSE(io::Move(torvi::test::Home() + "/absent", to));
  io::Remove(from);
  io::Remove(to);
}

TEST_F(FileIoTest, AbandonedSaveLeavesNoTemporaryBehind) {
  {
    auto file = io::AtomicFile::Create(path_);
    ASSERT_TRUE(file);
    file->Write("x", 1);
  }
  EXPECT_FALSE(io::Exists(path_));
  for (const auto& entry : std::filesystem::directory_iterator(torvi::test::Home())) {
    EXPECT_EQ(entry.path().string().find("file.bin"), std::string::npos) << entry.path();
  }
}

TEST_F(FileIoTest, FaultsApplyOnlyToMatchingPaths) {
  io::ScopedFaults faults({"other", true});
  auto file = io::File::Open(path_, io::OpenMode::CreateAlways);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write("abcd", 4), 4u);
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(io::FileSize(path_), 4);
  int error = 0;
  EXPECT_FALSE(io::File::Open(torvi::test::Home() + "/other", io::OpenMode::CreateAlways, &error));
  EXPECT_NE(error, 0);
}

TEST_F(FileIoTest, ReadStopsAtTheEndAndSeekRepositions) {
  ASSERT_TRUE(io::WriteAllAtomic(path_, "0123456789"));
  auto file = io::File::Open(path_, io::OpenMode::Read);
  ASSERT_TRUE(file);
  char buffer[16] = {};
  EXPECT_TRUE(file->Seek(6));
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->Size(), 10);
  EXPECT_FALSE(io::File::Open(torvi::test::Home(), io::OpenMode::Read));  // a folder is no file
}

}  // namespace

// The creation time a listing shows is the birth time (or, without one, the modification time):
// changing the file's mode, as a backup or a permissions fix does, leaves it alone.
TEST_F(FileIoTest, CreationTimeIgnoresModeChanges) {
  const std::string path = torvi::test::Home() + "/created.kul";
  ASSERT_TRUE(io::WriteAllAtomic(path, "TORVI Experiment File\n"));
  // Moved into the past, so a status change now would show as a different second.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(path, past);
  io::FileStatus before;
  ASSERT_TRUE(io::GetFileStatus(path, &before));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  io::FileStatus after;
  ASSERT_TRUE(io::GetFileStatus(path, &after));
  EXPECT_EQ(after.created, before.created);
  EXPECT_NE(after.attribute & io::FileStatus::kReadOnly, 0);
}
