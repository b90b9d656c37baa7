/*
 * Tests the registry store on three levels: the key tree in memory with its hive text, the
 * Registry functions that load and save hive files, and separate programs that change those files
 * at the same time. Many checks write through one level and read back through another, for
 * instance a Set followed by a look at the file. The later tests cover when a write reaches the
 * disk and when a read notices that the file has changed. Each test runs in a home of its own
 * fixture, where the hives live.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "ConfigText.h"
#include "FileIo.h"
#include "Process.h"
#include "SuiteFolders.h"
#include "TestHome.h"

// POSIX leaves this declaration to the program. Spawn hands it on, so the children run with the
// environment of the test.
extern char** environ;

namespace sys = torvi::sys;
namespace io = torvi::io;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Must be in place before the first registry call, since the hive files are found through the
  // home.
  torvi::test::ScopedTorviHome home_;
};

TEST_F(RegistryTest, HiveTextRoundTripsTypesEscapesAndHostileNames) {
  sys::RegistryKey root;
  // The path is split at the backslashes into three names, and CreatePath makes the keys that are
  // missing.
  sys::RegistryKey* suite = root.CreatePath(sys::SplitKeyPath("Software\\Torvi\\Kalimo"));
  ASSERT_NE(suite, nullptr);
  // Holds what the text form has to escape or carry through: backslashes, quotes, a byte outside
  // ASCII and a line break.
  suite->SetValue("PathApplications", sys::RegistryValue::String("C:\\Suite\\ \"quoted\" \xE9\r\nnext"));
  suite->SetValue("Uvo2Recorder", sys::RegistryValue::Dword(0xFFFFFFFFu));
  // The empty name is allowed for a value, as the default value of its key. A key itself must have
  // a name.
  suite->SetValue("", sys::RegistryValue::String("default value"));
  const char* hostile[] = {"..", "a\\..\\..\\b", "/etc/passwd", "[x]", "100%", "line\nend"};
  sys::RegistryKey* sessions = suite->FindOrCreate("Sessions");
  // Each name is used for a key and for a value inside it. Were the backslashes in "a\..\..\b"
  // read as separators, parsing would build nested keys, which the child counts below would show.
  for (const char* name : hostile) sessions->FindOrCreate(name)->SetValue(name, sys::RegistryValue::Dword(7));

  const std::string text = root.FormatHive();
  EXPECT_EQ(text.rfind("REGEDIT4\r\n", 0), 0u);
  EXPECT_NE(text.find("[Software\\Torvi\\Kalimo]\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Uvo2Recorder\"=dword:ffffffff\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "every line ends with CRLF";

  sys::RegistryKey back;
  ASSERT_TRUE(back.ParseHive(text));
  // Formatting the parsed tree must give the same text byte for byte, so a load followed by a save
  // loses nothing.
  EXPECT_EQ(back.FormatHive(), text);
  // The lookup uses another case than the names were created with.
  const sys::RegistryKey* kalimo = back.FindPath({"SOFTWARE", "torvi", "KALIMO"});
  ASSERT_NE(kalimo, nullptr);
  EXPECT_EQ(kalimo->Value("pathapplications")->text, "C:\\Suite\\ \"quoted\" \xE9\r\nnext");
  EXPECT_EQ(kalimo->Value("UVO2RECORDER")->number, 0xFFFFFFFFu);
  EXPECT_EQ(kalimo->Value("")->text, "default value");
  const sys::RegistryKey* backSessions = kalimo->Find("Sessions");
  ASSERT_EQ(backSessions->ChildCount(), std::size(hostile));
  for (std::size_t i = 0; i < std::size(hostile); ++i) {
    EXPECT_EQ(backSessions->Child(i).Name(), hostile[i]);
    EXPECT_EQ(backSessions->Child(i).ChildCount(), 0u);
  }
  EXPECT_EQ(back.ChildCount(), 1u);
  EXPECT_EQ(back.Child(0).ChildCount(), 1u) << "no name reached another key";
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
  const sys::RegistryPath key{"Software", "Torvi", "Kalimo"};
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "CurrentSession", sys::RegistryValue::String("a")));
  // Same key and value in another case: the text becomes "b", but the name stays as first written.
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, {"SOFTWARE", "TORVI", "KALIMO"}, "CURRENTSESSION",
                                 sys::RegistryValue::String("b")));
  std::string name;
  sys::RegistryValue value;
  ASSERT_TRUE(sys::Registry::EnumValue(sys::RegistryHive::User, key, 0, name, value));
  EXPECT_EQ(name, "CurrentSession");
  EXPECT_EQ(value.text, "b");
  // No value at index 1, so the second write replaced the first instead of adding to it.
  EXPECT_FALSE(sys::Registry::EnumValue(sys::RegistryHive::User, key, 1, name, value));
  ASSERT_TRUE(sys::Registry::EnumKey(sys::RegistryHive::User, {"software"}, 0, name));
  EXPECT_EQ(name, "Torvi");
  EXPECT_FALSE(sys::Registry::Query(sys::RegistryHive::Machine, key, "CurrentSession", value)) << "hives are apart";
  EXPECT_FALSE(sys::Registry::CreateKey(sys::RegistryHive::User, {"Software", ""})) << "a key has a name";
  // Deleting a key takes everything below it, Kalimo included, and leaves the parent.
  EXPECT_TRUE(sys::Registry::DeleteKey(sys::RegistryHive::User, {"software", "TORVI"}));
  EXPECT_FALSE(sys::Registry::KeyExists(sys::RegistryHive::User, key));
  EXPECT_TRUE(sys::Registry::KeyExists(sys::RegistryHive::User, {"Software"}));
}

// Keys and values are found by name among many siblings, and removing one keeps the others
// findable and in their stored order.
TEST_F(RegistryTest, ManySiblingsAreFoundByNameAndRemovalKeepsTheRest) {
  sys::RegistryKey root;
  sys::RegistryKey* sessions = root.CreatePath({"Software", "Torvi", "Sessions"});
  ASSERT_NE(sessions, nullptr);
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "Session" + std::to_string(i);
    // A key and a value share each name. They are kept apart, so both can be looked up by it.
    sessions->FindOrCreate(name)->SetValue("Path", sys::RegistryValue::String(name));
    sessions->SetValue(name, sys::RegistryValue::Dword(static_cast<std::uint32_t>(i)));
  }
  ASSERT_TRUE(sessions->RemoveChild("SESSION10"));
  ASSERT_TRUE(sessions->RemoveValue("session10"));
  // A second removal finds nothing and says so.
  EXPECT_FALSE(sessions->RemoveValue("Session10"));
  EXPECT_EQ(sessions->Find("session10"), nullptr);
  EXPECT_EQ(sessions->Value("Session10"), nullptr);
  ASSERT_EQ(sessions->ChildCount(), 1999u);
  ASSERT_EQ(sessions->ValueCount(), 1999u);
  // With number 10 taken out, 1999 remain and Session11 moves up from index 11 to index 10.
  EXPECT_EQ(sessions->Child(10).Name(), "Session11");
  EXPECT_EQ(sessions->ValueName(10), "Session11");
  // The first and the last entry and the two beside the gap, where a lookup with outdated
  // positions would go wrong.
  for (const int i : {0, 9, 11, 1999}) {
    const std::string name = "SESSION" + std::to_string(i);
    ASSERT_NE(sessions->Find(name), nullptr) << name;
    EXPECT_EQ(sessions->Find(name)->Value("path")->text, "Session" + std::to_string(i));
    ASSERT_NE(sessions->Value(name), nullptr) << name;
    EXPECT_EQ(sessions->Value(name)->number, static_cast<std::uint32_t>(i));
  }
  sessions->SetValue("Session11", sys::RegistryValue::Dword(7));
  EXPECT_EQ(sessions->Value("session11")->number, 7u) << "set after a removal replaces, not adds";
  EXPECT_EQ(sessions->ValueCount(), 1999u);
  sys::RegistryKey back;
  ASSERT_TRUE(back.ParseHive(root.FormatHive()));
  EXPECT_EQ(back.FormatHive(), root.FormatHive());
}

TEST_F(RegistryTest, AFailedSaveOrAnUnreadableHiveKeepsTheFileAsItWas) {
  const sys::RegistryPath key{"Software", "Torvi"};
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "kept", sys::RegistryValue::Dword(1)));
  const std::string file = sys::Registry::HiveFile(sys::RegistryHive::User);
  std::string before;
  ASSERT_TRUE(io::ReadAll(file, before));
  {
    // The fault lives in this block only, so the file operations after it work again.
    io::ScopedFaults faults({"user.reg", false, 10});  // the disk fills up during the save
    EXPECT_FALSE(sys::Registry::Set(sys::RegistryHive::User, key, "lost", sys::RegistryValue::Dword(2)));
  }
  std::string after;
  ASSERT_TRUE(io::ReadAll(file, after));
  EXPECT_EQ(after, before);

  // Atomic writing replaces the file with text that lacks the hive header, so the next Set cannot
  // load it and has to refuse.
  ASSERT_TRUE(io::WriteAllAtomic(file, "not a hive\r\n"));
  EXPECT_FALSE(sys::Registry::Set(sys::RegistryHive::User, key, "x", sys::RegistryValue::Dword(3)));
  ASSERT_TRUE(io::ReadAll(file, after));
  EXPECT_EQ(after, "not a hive\r\n") << "a file the store cannot read is never overwritten";
}

TEST_F(RegistryTest, UnreadableLinesAreSkippedAndTheRestIsRead) {
  sys::RegistryKey root;
  // Bare LF line ends are accepted too. The hex value and "garbage" are skipped, and "orphan" has
  // no place because the key line above it names nothing.
  ASSERT_TRUE(root.ParseHive("REGEDIT4\n\n[A\\B]\n\"good\"=dword:0000000c\n\"bad\"=hex:01,02\n\"s\"=\"x\\\\y\"\n"
                             "garbage\n[]\n\"orphan\"=\"o\"\n"));
  const sys::RegistryKey* b = root.FindPath({"a", "b"});
  ASSERT_NE(b, nullptr);
  // Just "good" and "s": the orphan was not added to the key that came before it.
  EXPECT_EQ(b->ValueCount(), 2u);
  EXPECT_EQ(b->Value("good")->number, 12u);
  EXPECT_EQ(b->Value("s")->text, "x\\y");
  // Empty text is a valid empty hive, as for a file that holds nothing yet. Text without the
  // REGEDIT4 header is refused.
  EXPECT_TRUE(root.ParseHive(""));
  EXPECT_FALSE(root.ParseHive("[A]\r\n"));
}

TEST_F(RegistryTest, KeysNestAtMostTheDeepestLevelAndDeeperLinesAreSkipped) {
  // The deepest key allowed goes through the hive text and back.
  sys::RegistryPath deepest(sys::RegistryKey::kMaxDepth, "k");
  sys::RegistryKey root;
  ASSERT_NE(root.CreatePath(deepest), nullptr);
  sys::RegistryPath tooDeep(sys::RegistryKey::kMaxDepth + 1, "k");
  EXPECT_EQ(root.CreatePath(tooDeep), nullptr);
  const std::string text = root.FormatHive();
  sys::RegistryKey back;
  ASSERT_TRUE(back.ParseHive(text));
  EXPECT_EQ(back.FormatHive(), text);
  EXPECT_NE(back.FindPath(deepest), nullptr);

  // A hive naming a key 100 000 levels deep (1.2 MB of text) is read without that key.
  std::string hive = "REGEDIT4\r\n\r\n[Software]\r\n\"kept\"=dword:00000001\r\n\r\n[";
  // The first name goes without a backslash, so the key line does not begin with an empty name.
  for (int i = 0; i < 100000; ++i) hive += i ? "\\deep" : "deep";
  // The value under the skipped key has to go with it; it must not end up in Software.
  hive += "]\r\n\"lost\"=dword:00000002\r\n";
  sys::RegistryKey parsed;
  ASSERT_TRUE(parsed.ParseHive(hive));
  ASSERT_EQ(parsed.ChildCount(), 1u);
  EXPECT_EQ(parsed.Child(0).Name(), "Software");
  EXPECT_EQ(parsed.Child(0).Value("kept")->number, 1u);
  // The output is the input without the deep key and its value.
  EXPECT_EQ(parsed.FormatHive(), "REGEDIT4\r\n\r\n[Software]\r\n\"kept\"=dword:00000001\r\n");
}

// Starts the program given by path in args[0], without a search along PATH. The cast is needed
// because posix_spawn takes char* const[]; the strings stay alive in args during the call. Gives
// -1 when the start fails.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The exit status of a child, or -1 when it has not ended within the time-out (it is then killed).
int WaitFor(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // With WNOHANG waitpid answers 0 while the child is still running, so this polls about every 10
  // ms.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // The second waitpid, without WNOHANG, has collected the killed child, so it does not remain
      // as a zombie.
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Helper programs are built beside the test programs.
std::string Bin(const char* program) {
  const std::string self = sys::ModulePath();
  // The + 1 keeps the slash, so the program name can be appended directly.
  return self.substr(0, self.find_last_of('/') + 1) + program;
}

TEST_F(RegistryTest, TwoProgramsWritingDifferentValuesAtOnceLoseNone) {
  constexpr int kCount = 150;
  // Both children write to the same key at once under different prefixes. Each change has to read,
  // alter and save the hive as one step; a save from an outdated copy would drop what the other
  // had just written.
  const pid_t first = Spawn({Bin("torvi-regwriter"), "first", std::to_string(kCount)});
  const pid_t second = Spawn({Bin("torvi-regwriter"), "second", std::to_string(kCount)});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitFor(first, std::chrono::seconds(120)), 0);
  EXPECT_EQ(WaitFor(second, std::chrono::seconds(120)), 0);
  sys::RegistryKey root;
  ASSERT_TRUE(sys::Registry::Load(sys::RegistryHive::User, root));
  const sys::RegistryKey* race = root.FindPath({"Software", "Torvi", "Race"});
  ASSERT_NE(race, nullptr);
  // 2 times 150, so 300 values must be there, each with the number from its name.
  EXPECT_EQ(race->ValueCount(), 2u * kCount);
  for (int i = 0; i < kCount; ++i) {
    for (const char* prefix : {"first", "second"}) {
      const sys::RegistryValue* value = race->Value(prefix + std::to_string(i));
      ASSERT_NE(value, nullptr) << prefix << i;
      EXPECT_EQ(value->number, static_cast<unsigned>(i));
    }
  }
}

TEST_F(RegistryTest, TheInstallerStepWritesOnlyItsOwnHomesMachineHive) {
  // The newer home is the one in force from here on, for this program and for the children it
  // starts.
  torvi::test::ScopedTorviHome other;  // a second installation
  const std::string otherHome = other.Path();
  ASSERT_EQ(WaitFor(Spawn({Bin("torvi-register"), "applications", "/opt/suite/bin"}), std::chrono::seconds(60)), 0);
  // The value exists by now, so this run ends well but leaves the first folder in place.
  ASSERT_EQ(WaitFor(Spawn({Bin("torvi-register"), "applications", "/elsewhere"}), std::chrono::seconds(60)), 0);
  sys::RegistryValue value;
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"}, "PathApplications", value));
  // The step adds the closing slash that the argument lacked.
  EXPECT_EQ(value.text, "/opt/suite/bin/") << "written only when missing";
  EXPECT_FALSE(io::Exists(home_.Path() + "/config/machine.reg"));
  // A build names its own folder every time it runs.
  ASSERT_EQ(WaitFor(Spawn({Bin("torvi-register"), "applications", "/elsewhere", "--replace"}), std::chrono::seconds(60)), 0);
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"}, "PathApplications", value));
  EXPECT_EQ(value.text, "/elsewhere/");
  // An unknown option ends the program with 2.
  EXPECT_EQ(WaitFor(Spawn({Bin("torvi-register"), "applications", "/x", "--other"}), std::chrono::seconds(60)), 2);
}

// An installation's programs join the application list the manager shows (the machine-wide one
// that a first start copies, and the current user's), once each and after what is there; the
// recorder pair and the sound devices are chosen by name.
TEST_F(RegistryTest, TheInstallerStepListsTheInstalledProgramsAndChoosesTheRecorder) {
  const std::string folder = home_.Path() + "/suite";
  std::filesystem::create_directories(folder);
  // Only two of the four end up in the list: Tapiro and NotAProgram are put in the folder to show
  // that a file being there is not enough.
  for (const char* program : {"Timbrix", "Rhinomanometry", "Tapiro", "NotAProgram"}) {
    ASSERT_TRUE(io::WriteAllAtomic(folder + "/" + program, "#!/bin/sh\n"));
  }
  const sys::RegistryPath key{"Software", "Torvi", "Kalimo"};
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Application0", sys::RegistryValue::String("[Prosody.EXE][Prosody]")));
  // Spelled in another case than the file name. It still has to count as the same program, or
  // Timbrix would be listed twice.
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Application1", sys::RegistryValue::String("[TIMBRIX.exe][Timbrix]")));
  // The second run must change nothing, which shows that the step can be repeated.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(WaitFor(Spawn({Bin("torvi-register"), "applications", folder, "--replace"}), std::chrono::seconds(60)), 0);
  }
  const auto listed = [&](sys::RegistryHive hive) {
    std::vector<std::string> entries;
    sys::RegistryValue value;
    // Entries are numbered from 0 without gaps, so the first missing number ends the list.
    for (int i = 0; sys::Registry::Query(hive, key, "Application" + std::to_string(i), value); ++i) entries.push_back(value.text);
    return entries;
  };
  EXPECT_EQ(listed(sys::RegistryHive::Machine),
            (std::vector<std::string>{"[Timbrix.EXE][Timbrix]", "[Rhinomanometry.EXE][Rhinomanometry]"}));
  // The user's two entries keep their places and spelling, and only Rhinomanometry is added behind
  // them.
  EXPECT_EQ(listed(sys::RegistryHive::User),
            (std::vector<std::string>{"[Prosody.EXE][Prosody]", "[TIMBRIX.exe][Timbrix]",
                                      "[Rhinomanometry.EXE][Rhinomanometry]"}));

  // Each recorder choice appears twice because one run sets two values, the recorder and its
  // matching listener.
  const struct {
    std::vector<std::string> arguments;
    const char* name;
    const char* text;
  } choices[] = {
      {{"recorder", "board"}, "AppRecorder", "Capturo.exe"},
      {{"recorder", "board"}, "AppListener", "Audivo.exe"},
      {{"recorder", "sound-card"}, "AppRecorder", "Tapiro.exe"},
      {{"recorder", "sound-card"}, "AppListener", "Listra.exe"},
      {{"audio-input", "tapiro_sample"}, "AudioInputDevice", "tapiro_sample"},
      {{"audio-output", "file:FILE=/tmp/x.raw"}, "AudioOutputDevice", "file:FILE=/tmp/x.raw"},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> command{Bin("torvi-register")};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    ASSERT_EQ(WaitFor(Spawn(command), std::chrono::seconds(60)), 0);
    sys::RegistryValue value;
    ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::Machine, key, c.name, value));
    EXPECT_EQ(value.text, c.text);
  }
  // A choice the program does not know ends with 2, like an unknown option.
  EXPECT_EQ(WaitFor(Spawn({Bin("torvi-register"), "recorder", "both"}), std::chrono::seconds(60)), 2);
}

// Writes kept in a scope: read back at once on the thread, saved together when the scope
// ends, in order with any other change made meanwhile; a hive left as it was is not saved.
TEST_F(RegistryTest, DeferredWritesSaveOnceInOrderAndReadBackAtOnce) {
  const sys::RegistryPath key{"Software", "Torvi", "Test"};
  const std::string file = sys::Registry::HiveFile(sys::RegistryHive::User);
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Old", sys::RegistryValue::Dword(1)));
  // Taken after the first Set, so the save that one made does not enter the comparison below.
  const int before = sys::Registry::SaveCount();
  {
    sys::Registry::DeferredWrites outer;
    {
      // Scopes nest: the end of the inner one saves nothing, and its 41 changes wait for the outer
      // one.
      sys::Registry::DeferredWrites inner;
      for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Value" + std::to_string(i),
                                       sys::RegistryValue::Dword(static_cast<unsigned>(i))));
      EXPECT_TRUE(sys::Registry::DeleteValue(sys::RegistryHive::User, key, "Old"));
      // The answer comes from the present view, kept changes included, although nothing has been
      // written yet.
      EXPECT_FALSE(sys::Registry::DeleteValue(sys::RegistryHive::User, key, "Never"));
    }
    sys::RegistryValue value;
    ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Value39", value)) << "read back before saving";
    EXPECT_EQ(value.number, 39u);
    EXPECT_FALSE(sys::Registry::Query(sys::RegistryHive::User, key, "Old", value));
    EXPECT_EQ(sys::Registry::SaveCount(), before) << "nothing saved yet";
    // Another program's view: the file still holds what it held.
    sys::RegistryKey onDisk;
    std::string text;
    // Reads the file directly, since a Query on this thread would show the kept writes.
    ASSERT_TRUE(sys::LoadConfigText(file, text));
    ASSERT_TRUE(onDisk.ParseHive(text));
    EXPECT_EQ(onDisk.FindPath(key)->Value("Value0"), nullptr);
    // A change of another kind saves what was kept first, with it.
    ASSERT_TRUE(sys::Registry::Update(sys::RegistryHive::User, [&](sys::RegistryKey& root) {
      sys::RegistryKey* k = root.FindPath(key);
      if (k == nullptr || k->Value("Value39") == nullptr) return false;  // the kept writes are there
      // Changes a value that was kept until now. The 390 found at the end shows that the kept 39
      // is not applied a second time over it.
      k->SetValue("Value39", sys::RegistryValue::Dword(390));
      return true;
    }));
    // The kept writes and the update go to disk in a single save.
    EXPECT_EQ(sys::Registry::SaveCount(), before + 1);
    // The outer scope is still open, so this write is kept again until the scope ends, which makes
    // the second save.
    ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Last", sys::RegistryValue::Dword(7)));
  }
  EXPECT_EQ(sys::Registry::SaveCount(), before + 2);
  sys::RegistryValue value;
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Value39", value));
  EXPECT_EQ(value.number, 390u);
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Last", value));
  EXPECT_FALSE(sys::Registry::Query(sys::RegistryHive::User, key, "Old", value));
  // The same value again changes nothing on disk.
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Last", sys::RegistryValue::Dword(7)));
  EXPECT_EQ(sys::Registry::SaveCount(), before + 2);
}

// Reads take the file as it stands, also when another program rewrote it in place with a text of
// the same length; and what the thread keeps is read back by names of any case, the last write
// of a value winning.
TEST_F(RegistryTest, ReadsFollowTheFileAndTheLastKeptWrite) {
  const sys::RegistryPath key{"Software", "Torvi", "Test"};
  const std::string file = sys::Registry::HiveFile(sys::RegistryHive::User);
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Colour", sys::RegistryValue::String("red1")));
  sys::RegistryValue value;
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "red1");
  std::string text;
  ASSERT_TRUE(sys::LoadConfigText(file, text));
  const std::size_t at = text.find("red1");
  ASSERT_NE(at, std::string::npos);
  // Four characters replace four, so the file size stays the same and cannot reveal the change.
  text.replace(at, 4, "red2");
  std::FILE* same = std::fopen(file.c_str(), "r+b");  // in place: the same file, the same size
  ASSERT_NE(same, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), same), text.size());
  std::fclose(same);
  // The file changed only moments ago, so its identity is not relied on yet and the text must be
  // read again.
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "red2");

  // A hive still for a while is read once and then known by its identity; a rewrite in place
  // that even sets the modification time back is still seen (its change time moves).
  // The file settles: its last change falls more than the registry's two seconds behind the file
  // system's clock (read again until then, so a loaded machine waits no longer than it must).
  io::FileIdentity written;
  ASSERT_TRUE(io::GetFileIdentity(file, &written));
  // Takes the later of the two times. The loop below then waits until 2.1 seconds have passed
  // since it, a little more than the two seconds required.
  const std::int64_t lastChange = std::max(written.changedNs, written.modifiedNs);
  while (io::FileClockNowNs() - lastChange <= 2100000000) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // This read lets the registry remember the settled file by its identity; the next rewrite tests
  // that memory.
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "red2");
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  text.replace(at, 4, "red3");
  same = std::fopen(file.c_str(), "r+b");
  ASSERT_NE(same, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), same), text.size());
  std::fclose(same);
  // utimensat expects the access time first and then the modification time. Putting them back
  // still sets the change time to the present.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "red3");

  // Lives to the end of the test, so the changes from here on are read back from what the thread
  // keeps.
  sys::Registry::DeferredWrites kept;
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Shape", sys::RegistryValue::Dword(1)));
  ASSERT_TRUE(sys::Registry::DeleteValue(sys::RegistryHive::User, {"SOFTWARE", "torvi", "test"}, "COLOUR"));
  EXPECT_FALSE(sys::Registry::Query(sys::RegistryHive::User, key, "colour", value)) << "removed while kept";
  // Sets a value whose removal is still being kept; the later of the two changes must win.
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "colour", sys::RegistryValue::String("blue")));
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "SHAPE", sys::RegistryValue::Dword(2)));
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, {"software", "TORVI", "Test"}, "Colour", value));
  EXPECT_EQ(value.text, "blue");
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "shape", value));
  EXPECT_EQ(value.number, 2u);
  std::string name;
  ASSERT_TRUE(sys::Registry::EnumValue(sys::RegistryHive::User, key, 0, name, value)) << "enumeration sees them too";
  // Colour was removed and set again, so it now stands behind Shape. The name keeps the spelling
  // of its first write, not "SHAPE".
  EXPECT_EQ(name, "Shape");
  EXPECT_EQ(value.number, 2u);
  EXPECT_FALSE(sys::Registry::Query(sys::RegistryHive::Machine, key, "Shape", value)) << "kept for the user hive only";
}


// A print from the command line reads each hive once: what another program saves meanwhile is not
// seen, the job's own change is, and that change still merges with the other's in the file.
TEST_F(RegistryTest, AOneJobProcessReadsEachHiveOnceAndItsChangesMergeWithTheFile) {
  const sys::RegistryPath key{"Software", "Torvi", "Job"};
  const std::string file = sys::Registry::HiveFile(sys::RegistryHive::User);
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Colour", sys::RegistryValue::String("red")));
  sys::Registry::ReadOnceForTheJob();
  // The mode is shared by the whole process. A destructor turns it off even when a failed ASSERT
  // leaves the test early.
  struct Ends {
    ~Ends() { sys::Registry::ReadOnceForTheJob(false); }
  } ends;
  sys::RegistryValue value;
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "red");

  // Another program saves the hive with the colour changed.
  std::string text;
  ASSERT_TRUE(sys::LoadConfigText(file, text));
  sys::RegistryKey other;
  ASSERT_TRUE(other.ParseHive(text));
  // Changes a separate tree and saves it straight to the file, passing by the Registry functions
  // as another program would.
  other.CreatePath(key)->SetValue("Colour", sys::RegistryValue::String("green"));
  ASSERT_TRUE(sys::SaveConfigText(file, other.FormatHive(), 0600));
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "red") << "the hive as the job first read it";

  // A change loads the file afresh and does not start from the remembered hive. It picks up
  // "green", adds Shape and saves both, and the result becomes the job's new view.
  ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::User, key, "Shape", sys::RegistryValue::Dword(4)));
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Shape", value));
  EXPECT_EQ(value.number, 4u) << "the job's own change";
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "Colour", value));
  EXPECT_EQ(value.text, "green") << "the job's change read the file as it stood";
  sys::RegistryKey saved;
  ASSERT_TRUE(sys::LoadConfigText(file, text));
  ASSERT_TRUE(saved.ParseHive(text));
  // FindPath gives null for a missing key, so it is checked before the value is looked up.
  const sys::RegistryValue* colour = saved.FindPath(key) ? saved.FindPath(key)->Value("Colour") : nullptr;
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->text, "green") << "the other program's change is kept in the file";
}

}  // namespace
