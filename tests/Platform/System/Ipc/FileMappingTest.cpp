// The record map: written by one program through its named mapping, read by another.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileMapping.h"
#include "IpcTestSupport.h"
#include "SuiteFolders.h"

using namespace torvi::sys;
using torvi::test::Helper;

TEST(FileMapping, WrittenByOneProgramReadByAnother) {
  const std::string backing = TemporaryFolder() + "/~uvomap.raw";
  Helper recorder({"map-write", "KALIMORECORDMAP", backing, "0x40000", "block-one"});
  ASSERT_EQ(recorder.WaitForLine("written "), "262144 existed 0");

  auto view = FileMapping::Open("KALIMORECORDMAP", false);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->Size(), 0x40000u);
  EXPECT_FALSE(view->IsWritable());
  EXPECT_EQ(std::memcmp(view->Data(), "block-one", 9), 0);
  EXPECT_EQ(std::memcmp(view->Data() + 0x40000 - 9, "block-one", 9), 0);
  // Byte 100 lies between the two copies of the text, at 0 and at 262135, and was never written,
  // so it reads as zero.
  EXPECT_EQ(view->Data()[100], 0);
  struct stat st {};
  ASSERT_EQ(::stat(backing.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the record map holds a patient's signal";

  // Once no program has it open, the mapping is gone.
  view.reset();
  // The helper ends its event loop on closed input and so lets go of the mapping. Its exit must be
  // awaited before the next Open, or the name could still be found.
  recorder.CloseInput();
  ASSERT_TRUE(recorder.WaitForExit());
  EXPECT_EQ(FileMapping::Open("KALIMORECORDMAP", false), nullptr);
}

TEST(FileMapping, SecondCreateOpensTheExistingMapping) {
  const std::string backing = TemporaryFolder() + "/~uvomap.raw";
  bool existed = true;
  // The flag starts out true, so reading false proves that Create set it.
  auto writer = FileMapping::Create("KALIMORECORDMAP", backing, 0x40000, &existed);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(existed);
  std::memcpy(writer->Data() + 4, "wave", 4);
  // While the first writer is alive, the name decides: the other path and the 16 bytes are
  // ignored, and the view has the existing 0x40000 bytes.
  auto again = FileMapping::Create("KALIMORECORDMAP", TemporaryFolder() + "/other.raw", 16, &existed);
  ASSERT_TRUE(again);
  EXPECT_TRUE(existed);
  EXPECT_EQ(again->Size(), 0x40000u);
  EXPECT_EQ(std::memcmp(again->Data() + 4, "wave", 4), 0);
}

TEST(FileMapping, RefusesASymbolicLinkInPlaceOfTheBackingFile) {
  const std::string target = TemporaryFolder() + "/elsewhere";
  const std::string backing = TemporaryFolder() + "/~uvomap.raw";
  ASSERT_EQ(::symlink(target.c_str(), backing.c_str()), 0);
  EXPECT_EQ(FileMapping::Create("KALIMORECORDMAP", backing, 0x40000), nullptr);
  // The target never existed, so a Create that followed the link would have made it appear here.
  EXPECT_NE(::access(target.c_str(), F_OK), 0) << "the link was followed";
}

TEST(FileMapping, ViewNeverReachesPastTheBackingFile) {
  const std::string backing = TemporaryFolder() + "/short.raw";
  auto writer = FileMapping::Create("SHORTMAP", backing, 0x10000);
  ASSERT_TRUE(writer);
  // Shortens the file after it was mapped at 65536 bytes. The reader must take its size from the
  // file as it is now, because touching mapped pages wholly past the end of a file raises SIGBUS.
  ASSERT_EQ(::truncate(backing.c_str(), 100), 0);
  auto reader = FileMapping::Open("SHORTMAP", false);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Size(), 100u);
}
