/*
 * Checks how the editor's error messages obtain a code, turn it into text and put that text in a
 * box. Failing file operations set a last-error code that belongs to the calling thread, and a
 * LibErrorMsg built without a code picks it up, so it has to be built on the same thread and
 * before another call changes that code. The fixture swaps the user message presenter for a
 * recorder, and the tests compare texts, captions, styles and answers with what it collected.
 * Debugger lines are checked through a trace capture.
 */
#include "LibErrorMsg.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileIo.h"
#include "LastError.h"
#include "ProgramName.h"
#include "TestHome.h"
#include "Trace.h"
#include "UserMessage.h"

using chunkel::LibErrorMsg;
namespace io = torvi::io;

namespace {

// Records every box instead of showing it, and answers No to questions.
class LibErrorMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      // Boxes can be raised from threads a test starts, so the list is changed and read under the
      // lock.
      std::lock_guard<std::mutex> lock(mutex_);
      shown_.push_back(message);
      // The low four bits of a box style hold its button set; masking them keeps icon and
      // foreground flags from hiding a question. MB_YESNO | MB_ICONQUESTION still answers IDNO.
      return (message.style & 0xF) == torvi::MB_YESNO ? torvi::IDNO : torvi::IDOK;
    });
  }
  void TearDown() override { torvi::SetUserMessagePresenter(previous_); }

  // Returns a copy made under the lock, so the caller can inspect it without holding the mutex.
  std::vector<torvi::UserMessage> Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

 private:
  torvi::UserMessagePresenter previous_;
  std::mutex mutex_;
  std::vector<torvi::UserMessage> shown_;
};

TEST_F(LibErrorMsgTest, EachThreadReadsTheErrorOfItsOwnFailedOpen) {
  const std::string missing = torvi::test::Home() + "/absent/file.wav";
  const std::string notAFolder = torvi::test::Home() + "/plain";
  ASSERT_TRUE(io::WriteAllAtomic(notAFolder, "x"));
  // Each thread writes its own element and the elements are read after both joins, so the array
  // needs no lock.
  unsigned codes[2] = {};
  std::thread first([&] {
    EXPECT_FALSE(io::File::Open(torvi::test::Home() + "/nothing.wav", io::OpenMode::Read));
    codes[0] = LibErrorMsg(false).GetCode();
  });
  std::thread second([&] {
    // The parent in this path is a plain file, which gives "path not found" where the other thread
    // gets "file not found". Two different codes are what show that neither thread sees the
    // other's error.
    EXPECT_FALSE(io::File::Open(notAFolder + "/file.wav", io::OpenMode::Read));
    LibErrorMsg message(torvi::ERROR_INVALID_DATA, false);
    // Setting code 0 makes the message take the calling thread's last error, replacing the
    // ERROR_INVALID_DATA it was built with.
    message.SetCode(0);
    codes[1] = message.GetCode();
  });
  first.join();
  second.join();
  EXPECT_EQ(codes[0], torvi::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(codes[1], torvi::ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(Shown().empty()) << "formatted only";
}

TEST_F(LibErrorMsgTest, TheFileSeamSetsTheLastErrorOnEveryFailure) {
  const std::string path = torvi::test::Home() + "/full.bin";
  torvi::SetLastError(0);
  {
    // The limit lets 2 of the 4 bytes through before the disk counts as full. Those 2 bytes stay
    // in the file, and the reads further down depend on them.
    io::ScopedFaults faults({.pathContains = "full.bin", .writeLimit = 2});
    auto file = io::File::Open(path, io::OpenMode::CreateAlways);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->WriteAll("abcd", 4));
    EXPECT_EQ(torvi::GetLastError(), torvi::ERROR_DISK_FULL);
  }
  {
    io::ScopedFaults faults({.pathContains = "denied", .failCreate = true});
    EXPECT_FALSE(io::File::Open(torvi::test::Home() + "/denied.bin", io::OpenMode::CreateAlways));
    EXPECT_EQ(torvi::GetLastError(), torvi::ERROR_ACCESS_DENIED);
  }
  auto file = io::File::Open(path, io::OpenMode::Read);
  ASSERT_TRUE(file);
  char buffer[8];
  // Cleared first, so that a code set by the short read would show.
  torvi::SetLastError(0);
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 2u) << "a short read is no failure";
  EXPECT_EQ(torvi::GetLastError(), 0u);
  ASSERT_TRUE(file->Seek(0));
  // Unlike Read, ReadExact treats 2 bytes out of 8 as a failure and reports the end of the file.
  EXPECT_FALSE(file->ReadExact(buffer, sizeof buffer));
  EXPECT_EQ(torvi::GetLastError(), torvi::ERROR_HANDLE_EOF);
  EXPECT_FALSE(io::Remove(torvi::test::Home() + "/never"));
  EXPECT_EQ(torvi::GetLastError(), torvi::ERROR_FILE_NOT_FOUND);
}

TEST_F(LibErrorMsgTest, ErrnoValuesMapToWindowsCodesWithTheirTexts) {
  struct Case {
    int error;
    unsigned code;
    const char* text;
  } cases[] = {
      {0, 0, "The operation completed successfully."},
      {ENOENT, 2, "The system cannot find the file specified."},
      {ENOTDIR, 3, "The system cannot find the path specified."},
      {EACCES, 5, "Access is denied."},
      {ENOMEM, 8, "Not enough memory resources are available to process this command."},
      {EBUSY, 32, "The process cannot access the file because it is being used by another process."},
      {ENOSPC, 112, "There is not enough space on the disk."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(torvi::ErrorFromErrno(c.error), c.code);
    EXPECT_EQ(torvi::SystemErrorText(c.code), c.text);
    // The code is set right before the message is built, since a message built without a code
    // reads it at that point. Code 0 goes the same way and gives the success text.
    torvi::SetLastError(c.code);
    EXPECT_EQ(LibErrorMsg(false).GetText(), c.text);
  }
  EXPECT_EQ(torvi::SystemErrorText(torvi::ERROR_HANDLE_EOF), "Reached the end of the file.");
  EXPECT_EQ(LibErrorMsg(torvi::ERROR_INVALID_DATA, false).GetText(), "The data is invalid.");
  EXPECT_EQ(LibErrorMsg(12345u, false).GetText(), "Error 12345 occurred (no further info)");
  // The number EPROTO maps to is left open; finding "Error " at position 0 shows that the text is
  // the general one for codes without their own.
  EXPECT_EQ(LibErrorMsg(torvi::ErrorFromErrno(EPROTO), false).GetText().rfind("Error ", 0), 0u);
}

TEST_F(LibErrorMsgTest, ShowPutsTheTextBetweenPrefixAndSuffix) {
  torvi::TraceCapture trace;
  LibErrorMsg message(torvi::ERROR_INVALID_DATA, false);
  // A null prefix or suffix adds no line, so the box holds the bare error text.
  EXPECT_EQ(message.Show(nullptr, nullptr, torvi::MB_OK), torvi::IDOK);
  EXPECT_EQ(message.Show("Reading rec.wav", "The file is left as it was.", torvi::MB_OK), torvi::IDOK);
  // With true the constructor shows the box itself, which makes this the third recorded box
  // without a call to Show.
  LibErrorMsg shownAtOnce(torvi::ERROR_DISK_FULL, true);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "The data is invalid.");
  EXPECT_EQ(shown[0].caption, torvi::ProgramName());
  EXPECT_EQ(shown[0].style, torvi::MB_OK);
  EXPECT_EQ(shown[1].text, "Reading rec.wav\nThe data is invalid.\nThe file is left as it was.");
  EXPECT_EQ(shown[2].text, "There is not enough space on the disk.");
  EXPECT_TRUE(trace.Contains(" >>>>>>>>>>>>>>>>> The data is invalid.\n"));
}

TEST_F(LibErrorMsgTest, ErrorAndQuestionFormatIntoBoundedBoxes) {
  torvi::TraceCapture trace;
  // The argument itself contains "%s". It has to come out unchanged, which shows that the
  // formatted text is not used as a format a second time.
  LibErrorMsg::Error("Chunkel", "Unable to open %s (%d)", "rec%s.wav", 3);
  EXPECT_EQ(LibErrorMsg::Question("Chunkel", "Replace %s?", "out.wav"), torvi::IDNO);
  // Longer than the 511 characters a box text keeps. In the question, "Replace " takes 8 of them,
  // which leaves 503 for the name and cuts off the question mark.
  const std::string longName(600, 'x');
  LibErrorMsg::Error("Chunkel", "%s", longName.c_str());
  EXPECT_EQ(LibErrorMsg::Question("Chunkel", "Replace %s?", longName.c_str()), torvi::IDNO);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "Unable to open rec%s.wav (3)");
  EXPECT_EQ(shown[0].caption, "Chunkel");
  EXPECT_EQ(shown[0].style, torvi::MB_OK | torvi::MB_ICONHAND | torvi::MB_SETFOREGROUND);
  EXPECT_EQ(shown[1].text, "Replace out.wav?");
  EXPECT_EQ(shown[1].style, torvi::MB_YESNO | torvi::MB_ICONQUESTION | torvi::MB_SETFOREGROUND);
  EXPECT_EQ(shown[2].text, std::string(511, 'x'));
  EXPECT_EQ(shown[3].text, std::string("Replace ").append(503, 'x'));
  EXPECT_TRUE(trace.Contains(" >>>>>>>>>>>>>>>>> Unable to open rec%s.wav (3)\n"));
  EXPECT_FALSE(trace.Contains("Replace out.wav?")) << "questions leave no debugger line";
}

}  // namespace
