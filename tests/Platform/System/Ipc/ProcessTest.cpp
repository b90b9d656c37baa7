// Starting programs from the applications folder with a Windows command line, never a shell.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "FileIo.h"
#include "IpcTestSupport.h"
#include "TestHome.h"
#include "Process.h"

using namespace torvi::sys;

namespace {

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string helper = torvi::test::HelperPath();
    SetApplicationsFolder(helper.substr(0, helper.find_last_of('/')));
  }
  void TearDown() override { SetApplicationsFolder({}); }
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(Process, WindowsProgramNamesMapToExecutables) {
  const std::pair<const char*, const char*> cases[] = {
      {"Prosody.EXE", "Prosody"}, {"prosody.exe", "prosody"},         {"Tapiro", "Tapiro"},
      {"C:\\Torvi\\Roamix.exe", "Roamix"}, {"/opt/torvi/Centrova.Exe", "Centrova"}, {".exe", ".exe"},
  };
  for (const auto& [windows, executable] : cases) EXPECT_EQ(ExecutableName(windows), executable) << windows;
}

TEST_F(ProcessTest, StartsFromTheApplicationsFolderWithArgumentsSplitTheWindowsWay) {
  const std::string out = torvi::test::Home() + "/args.txt";
  const std::string folder = torvi::test::Home();
  // A bare Windows-style name in any case, quotes, an absolute path, and text a shell would
  // have expanded.
  const std::string line = "\"TORVI_IPC_HELPER.EXE\" args " + out +
                           R"( "two words" /home/x.kta a\"b "" "$(touch pwned); echo")";
  int pid = 0;
  ASSERT_EQ(StartProgram({}, line, folder, &pid), 0);
  EXPECT_GT(pid, 0);
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return torvi::io::Exists(out); }));
  const std::vector<std::string> expected = {folder, "two words", "/home/x.kta", "a\"b", "", "$(touch pwned); echo"};
  EXPECT_EQ(ReadLines(out), expected);
  EXPECT_FALSE(torvi::io::Exists(folder + "/pwned"));
}

TEST_F(ProcessTest, AStartedProgramsStandardStreamsLeadToTheNullDeviceNotTheCallers) {
  // A caller reading this program's output through a pipe must see it end when this program
  // ends, whatever the programs it started still do.
  const std::string out = torvi::test::Home() + "/streams.txt";
  ASSERT_EQ(StartProgram({}, "TORVI_IPC_HELPER.EXE streams " + out), 0);
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return torvi::io::Exists(out); }));
  EXPECT_EQ(ReadLines(out), (std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"}));
}

TEST_F(ProcessTest, BareNamesResolveInTheApplicationsFolderOnly) {
  EXPECT_EQ(StartProgram("sh.exe", "sh -c true"), ENOENT) << "never along the search path";
  EXPECT_EQ(StartProgram("NoSuchProgram.exe", ""), ENOENT);
  EXPECT_EQ(StartProgram("", ""), ENOENT);
  EXPECT_FALSE(ResolveProgram("torvi_ipc_helper.exe").empty());
  EXPECT_EQ(ResolveProgram("/nowhere/torvi_ipc_helper.exe"), "") << "a path is not looked up elsewhere";
}
