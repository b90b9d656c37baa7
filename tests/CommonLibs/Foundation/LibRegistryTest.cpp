/*
 * Drives LibRegistry against a registry and INI files kept in a temporary home, and reads the
 * stored results back through the lower-level sys functions. A test installs its machine values
 * first and then constructs LibRegistry, because the constructor copies the machine tree to the
 * user's side on the first start and later machine changes no longer reach that copy. User and
 * profile reads that find nothing store the default they were given, so a read can change what the
 * next one returns and the order of calls matters.
 */
#include "LibRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "DebugAssert.h"
#include "FileIo.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "PrivateProfile.h"
#include "Process.h"
#include "Registry.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "Trace.h"

namespace sys = torvi::sys;
namespace io = torvi::io;

namespace {

const sys::RegistryPath kSuite{"Software", "Torvi", "Kalimo"};

// Every test runs in a fresh home; the machine-wide values are installed before the first
// registry object of the test is made, as an installer would.
class LibRegistryTest : public ::testing::Test {
 protected:
  static void Machine(const std::string& name, const sys::RegistryValue& value, sys::RegistryPath key = kSuite) {
    // A failed ASSERT returns from this helper alone; the test that called it carries on.
    ASSERT_TRUE(sys::Registry::Set(sys::RegistryHive::Machine, key, name, value));
  }
  // Loads the user hive again on each call, so it sees what a LibRegistry has written since. The
  // result belongs to root: use it before the next call with the same root. Null means that either
  // the key or the value is absent.
  static const sys::RegistryValue* User(sys::RegistryKey& root, const sys::RegistryPath& key, const std::string& name) {
    sys::Registry::Load(sys::RegistryHive::User, root);
    const sys::RegistryKey* found = root.FindPath(key);
    return found ? found->Value(name) : nullptr;
  }
  std::string Records() const { return home_.Path() + "/home/Records/"; }

  torvi::test::ScopedTorviHome home_;
};

TEST_F(LibRegistryTest, FirstStartCopiesTheMachineTreeAndMovesTheCountersOnce) {
  Machine("PathApplications", sys::RegistryValue::String("/opt/suite/bin/"));
  Machine("Uvo2Recorder", sys::RegistryValue::Dword(1));
  Machine("Application0", sys::RegistryValue::String("[Timbrix.EXE][Voice profile]"));
  Machine("Note", sys::RegistryValue::String(std::string(400, 'n')));  // longer than the old copy took
  sys::RegistryPath patients = kSuite;
  patients.push_back("Patients");
  Machine("SHJM", sys::RegistryValue::Dword(7), patients);
  // A text among the counters is not moved to the INI file, so the read of "BAD" below gets its
  // default of -1.
  Machine("BAD", sys::RegistryValue::String("not a counter"), patients);
  Machine("ADEM", sys::RegistryValue::Dword(12), patients);
  {
    LibRegistry registry("Kalimo");
  }
  sys::RegistryKey root;
  // No machine value of this name was installed, so the constructor itself wrote it, with an empty
  // text.
  ASSERT_NE(User(root, kSuite, "XP-2000"), nullptr);
  EXPECT_EQ(User(root, kSuite, "XP-2000")->text, "");
  EXPECT_EQ(User(root, kSuite, "PathApplications")->text, "/opt/suite/bin/");
  EXPECT_EQ(User(root, kSuite, "Uvo2Recorder")->number, 1u);
  EXPECT_EQ(User(root, kSuite, "Note")->text.size(), 400u);
  EXPECT_EQ(User(root, patients, "ADEM")->number, 12u);
  sys::RegistryPath defaultSession = kSuite;
  defaultSession.insert(defaultSession.end(), {"Sessions", "default"});
  ASSERT_NE(User(root, defaultSession, "DefaultPath"), nullptr);
  EXPECT_EQ(User(root, defaultSession, "DefaultPath")->text, Records());
  // The counters are read straight from the INI file in the data folder, without LibRegistry. The
  // default of -1 tells an absent counter from one that is 0.
  const std::string counters = Records() + "KalimoBase.ini";
  EXPECT_EQ(sys::GetPrivateProfileInt("Patients", "SHJM", -1, counters), 7);
  EXPECT_EQ(sys::GetPrivateProfileInt("Patients", "ADEM", -1, counters), 12);
  EXPECT_EQ(sys::GetPrivateProfileInt("Patients", "BAD", -1, counters), -1);

  // Second start: the machine changed since, and nothing is copied again.
  Machine("Uvo2Recorder", sys::RegistryValue::Dword(0));
  Machine("SHJM", sys::RegistryValue::Dword(99), patients);
  {
    LibRegistry registry("Kalimo");
    // The three candidates differ: 1 is the user's copy from the first start, 0 the machine's new
    // value and 5 the default. Only the copy may answer.
    EXPECT_EQ(registry.GetUserInt("Uvo2Recorder", 5), 1);
    EXPECT_EQ(registry.GetPatientCounter("SHJM"), 7);
  }
}

TEST_F(LibRegistryTest, TheDefaultDataFolderIsRecordsAtTheDriveRoot) {
  const char* applications[] = {"C:\\Suite\\", "/opt/suite/bin/", nullptr};
  for (const char* folder : applications) {
    SCOPED_TRACE(folder ? folder : "missing");
    // Each round needs a home of its own. In a shared one, the folder stored by the first round
    // would answer the later ones and their machine values would not be tried.
    torvi::test::ScopedTorviHome home;
    if (folder) Machine("PathApplications", sys::RegistryValue::String(folder));
    LibRegistry registry("Kalimo");
    LibFilePath path("old/name.kta");
    // A null session stands for the current one, and a null program for the folder that belongs to
    // no particular program.
    registry.GetSessionPath(nullptr, nullptr, &path);
    const std::string records = home.Path() + "/home/Records/";
    EXPECT_EQ(std::string(path.GetFullPath()), records + "name.kta") << "name and extension stay";
    EXPECT_TRUE(io::IsDirectory(records));
    LibFilePath program;
    registry.GetSessionPath("default", "Prosody.EXE", &program);
    EXPECT_EQ(std::string(program.GetFolder()), records);
    // With a null default an absent value would read as empty, so this shows that "default" has
    // really been stored.
    EXPECT_EQ(std::string(registry.GetUserString("CurrentSession", nullptr)), "default");
    sys::RegistryKey root;
    sys::RegistryPath session = kSuite;
    session.insert(session.end(), {"Sessions", "default"});
    ASSERT_NE(User(root, session, "prosody.exe"), nullptr) << "stored under the program's value";
    EXPECT_EQ(User(root, session, "Prosody.EXE")->text, records);
  }
}

TEST_F(LibRegistryTest, SessionsAreListedStoredAndDeletedWithTheirGuards) {
  LibRegistry registry("Kalimo");
  EXPECT_STREQ(registry.GetCurrentSession(), "default");
  LibFilePath folder;
  folder.SetFolder("/data/clinic");
  // There is no separate call to create a session: storing a folder or a patient under a new name
  // makes its key.
  registry.SetSessionPath("clinic", nullptr, &folder);
  registry.SetCurrentSession("clinic");
  EXPECT_EQ(registry.GetSessionCount(), 2);  // "default" was made by the first start
  std::set<std::string> names;
  // The set copies each name into a std::string at once, because the next call reuses the text
  // that the pointer refers to.
  for (int i = 0; i < registry.GetSessionCount(); ++i) names.insert(registry.GetSessionName(i));
  EXPECT_EQ(names, (std::set<std::string>{"default", "clinic"}));
  LibFilePath read;
  registry.GetSessionPath(nullptr, nullptr, &read);
  EXPECT_STREQ(read.GetFolder(), "/data/clinic/");

  // The pointers are compared, not the texts. All three getters return the same buffer, so first
  // shows the last result, "Centrova.exe". A caller that needs a text for longer must copy it.
  const char* first = registry.GetCurrentSession();
  registry.GetSessionName(0);
  const char* second = registry.GetMachineString("AppManager", "Centrova.exe");
  EXPECT_EQ(first, second) << "one result text";
  EXPECT_STREQ(first, "Centrova.exe");

  // These four calls must change nothing: the default session cannot be deleted, empty and null
  // names are ignored, and the last name matches no session.
  registry.DeleteSession("default");
  registry.DeleteSession("");
  registry.DeleteSession(nullptr);
  registry.DeleteSession("DEFAULT-like");
  EXPECT_EQ(registry.GetSessionCount(), 2);
  // Session names match without regard to case, and a session can be deleted even while it is the
  // current one.
  registry.DeleteSession("CLINIC");
  EXPECT_EQ(registry.GetSessionCount(), 1);
  EXPECT_STREQ(registry.GetSessionName(0), "default");
}

TEST_F(LibRegistryTest, AHostileSessionNameStaysInsideItsKey) {
  LibRegistry registry("Kalimo");
  // Names holding path separators, parent-folder dots, or the brackets, quotes and line breaks of
  // registry file syntax. Each must serve as one plain key name, neither split at a separator nor
  // followed upwards.
  const std::string hostile[] = {"..", "../../etc", "a\\..\\..\\b", "/", "\\", "[x]\r\n\"=dword:1"};
  LibPatientInfo patient("SMITH", "JOHN", 1, 42, nullptr, nullptr, nullptr);
  for (const std::string& name : hostile) {
    LibFilePath folder;
    // The folder is derived from the name's length so that the loop below can work it out again:
    // ".." is stored with /data/2 and reads back as /data/2/.
    folder.SetFolder(("/data/" + std::to_string(name.size())).c_str());
    registry.SetSessionPath(name.c_str(), nullptr, &folder);
    registry.SetSessionPatient(name.c_str(), &patient);
  }
  const int failuresBefore = torvi::AssertionFailureCount();
  LibFilePath none;
  registry.GetSessionPath("", nullptr, &none);  // no key has an empty name: nothing is stored
  EXPECT_GT(torvi::AssertionFailureCount(), failuresBefore);

  sys::RegistryKey root;
  ASSERT_TRUE(sys::Registry::Load(sys::RegistryHive::User, root));
  ASSERT_EQ(root.ChildCount(), 1u);
  ASSERT_EQ(root.Child(0).ChildCount(), 1u);
  ASSERT_EQ(root.Child(0).Child(0).ChildCount(), 1u) << "only Software\\Torvi\\Kalimo";
  const sys::RegistryKey* sessions = root.FindPath({"Software", "Torvi", "Kalimo", "Sessions"});
  ASSERT_NE(sessions, nullptr);
  // Six sessions from the list and "default", which the first start made: seven keys.
  EXPECT_EQ(sessions->ChildCount(), std::size(hostile) + 1);
  for (const std::string& name : hostile) {
    const sys::RegistryKey* session = sessions->Find(name);
    ASSERT_NE(session, nullptr) << name;
    // A name split at its separators would have left child keys here.
    EXPECT_EQ(session->ChildCount(), 0u);
    LibFilePath folder;
    registry.GetSessionPath(name.c_str(), nullptr, &folder);
    EXPECT_EQ(std::string(folder.GetFolder()), "/data/" + std::to_string(name.size()) + "/");
  }
  registry.DeleteSession("..");
  // Seven sessions less the one just deleted leaves six, which equals the size of the list. Had
  // ".." been taken as the parent key, more would be gone.
  EXPECT_EQ(registry.GetSessionCount(), static_cast<int>(std::size(hostile)));

  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(sys::ConfigFolder())) {
    files.insert(entry.path().filename().string());
  }
  // Storing a patient also writes kermadel.ini, which is why it stands beside the user hive. No
  // machine value was set, so there is no machine hive file.
  EXPECT_EQ(files, (std::set<std::string>{"user.reg", ".user.reg.lock", "kermadel.ini", ".kermadel.ini.lock"}));
}

TEST_F(LibRegistryTest, TheApplicationListIsCaseInsensitiveAndCollisionFree) {
  // An entry holds the program and its display name, each in brackets. Without the second pair, as
  // in the next entry, the name reads as empty.
  Machine("Application0", sys::RegistryValue::String("[PROSODY.EXE][Prosody]"));
  Machine("Application1", sys::RegistryValue::String("[Timbrix.EXE]"));
  LibRegistry registry("Kalimo");
  ASSERT_EQ(registry.GetApplicationCount(), 2);
  EXPECT_STREQ(registry.GetApplicationExe(0), "PROSODY.EXE");
  EXPECT_STREQ(registry.GetApplicationName(0), "Prosody");
  EXPECT_STREQ(registry.GetApplicationName(1), "");
  // "Prosody.EXE" equals the stored "PROSODY.EXE" when case is ignored, so no entry is added and
  // the count stays 2.
  registry.AddApplication("Prosody.EXE", "Prosody again");
  EXPECT_EQ(registry.GetApplicationCount(), 2);
  registry.AddApplication("Glottra.EXE", "EGG");
  registry.AddApplication("Spectrogram.EXE", "Spectrogram");
  ASSERT_EQ(registry.GetApplicationCount(), 4);
  EXPECT_STREQ(registry.GetApplicationExe(2), "Glottra.EXE");
  EXPECT_STREQ(registry.GetApplicationExe(3), "Spectrogram.EXE");
  registry.SetApplicationName(1, "Voice profile");
  EXPECT_STREQ(registry.GetApplicationName(1), "Voice profile");
  EXPECT_STREQ(registry.GetApplicationExe(1), "Timbrix.EXE");

  // Programs adding themselves at the same moment each get their own entry.
  std::vector<std::thread> programs;
  // Four entries exist already, so four more make eight. If two threads picked the same free
  // number, one entry would overwrite the other and the count or the set of distinct names would
  // fall short.
  for (int i = 0; i < 4; ++i) {
    programs.emplace_back([&registry, i] { registry.AddApplication(("Program" + std::to_string(i) + ".EXE").c_str(), "P"); });
  }
  for (auto& program : programs) program.join();
  ASSERT_EQ(registry.GetApplicationCount(), 8);
  std::set<std::string> exes;
  for (int i = 0; i < 8; ++i) exes.insert(registry.GetApplicationExe(i));
  EXPECT_EQ(exes.size(), 8u);
}

TEST_F(LibRegistryTest, ProfileValuesTakeTheirDefaultsAndMinus32768ReadsAsMissing) {
  LibRegistry registry("Kalimo");
  // -32768 can be written but not read back, since it counts as no value. The first read therefore
  // returns and stores its default 3, which the second read finds in spite of its default 5.
  // -32767 is an ordinary value.
  registry.WriteProfileInt("FilterIndex", -32768);
  EXPECT_EQ(registry.GetProfileInt("FilterIndex", 3), 3);
  EXPECT_EQ(registry.GetProfileInt("FilterIndex", 5), 3) << "the default was stored";
  registry.WriteProfileInt("Other", -32767);
  EXPECT_EQ(registry.GetProfileInt("Other", 0), -32767);
  EXPECT_STREQ(registry.GetProfileString("F0 Name", "F0"), "F0");
  EXPECT_STREQ(registry.GetProfileString("F0 Name", "other"), "F0");
  EXPECT_STREQ(registry.GetProfileString("Empty", ""), "");
  EXPECT_FLOAT_EQ(registry.GetProfileFloat("F0 MaxScale", 500.25f), 500.25f);
  // Floats are kept as text with six decimals, so the default 500.25 stored by the read above
  // appears as "500.250000".
  EXPECT_STREQ(registry.GetProfileString("F0 MaxScale", ""), "500.250000");
  registry.WriteProfileFloat("F0 MaxScale", 0.5f);
  EXPECT_FLOAT_EQ(registry.GetProfileFloat("F0 MaxScale", 1.0f), 0.5f);
}

TEST_F(LibRegistryTest, ProgramPathsFollowTheMachineValuesAndTheirDefaults) {
  const std::string bin = home_.Path() + "/bin";
  ASSERT_TRUE(sys::EnsureFolder(bin));
  Machine("PathApplications", sys::RegistryValue::String(bin));
  // An empty value leaves the choice to the files present: Capturo.exe is the answer until a
  // Tapiro lies in the folder. The choice is made anew on each call, so the same registry object
  // gives both results.
  Machine("AppRecorder", sys::RegistryValue::String(""));
  Machine("AppListener", sys::RegistryValue::String("X:\\old\\Listra.exe"));
  LibRegistry registry("Kalimo");
  LibFilePath path;
  registry.GetRecorderPath(&path);
  EXPECT_EQ(std::string(path.GetFullPath()), bin + "/Capturo.exe");
  // The file on disk has no extension, yet the path handed out ends in .exe.
  ASSERT_TRUE(io::WriteAllAtomic(bin + "/Tapiro", "#!"));
  registry.GetRecorderPath(&path);
  EXPECT_EQ(std::string(path.GetFullPath()), bin + "/Tapiro.exe");
  EXPECT_EQ(sys::ApplicationsFolder(), bin) << "programs start from the installed folder";
  sys::SetApplicationsFolder({});
  registry.GetListenerPath(&path);
  EXPECT_EQ(std::string(path.GetFullPath()), bin + "/Listra.exe") << "a folder in the value is ignored";
  torvi::TraceCapture trace;
  // Without an AppManager value the caller's folder is kept and just the default file name is
  // filled in, with a trace.
  LibFilePath manager("/somewhere/");
  registry.GetManagerPath(&manager);
  EXPECT_STREQ(manager.GetFullPath(), "/somewhere/Centrova.exe");
  EXPECT_TRUE(trace.Contains("LibRegistry::missing AppManager key"));
  LibFilePath temporary;
  registry.GetTemporaryPath(&temporary);
  EXPECT_EQ(std::string(temporary.GetFolder()), sys::TemporaryFolder() + "/");
  EXPECT_EQ(std::string(registry.GetUserString("PathTemporary", nullptr)), sys::TemporaryFolder() + "/");
}

// Without a registered folder, the programs started beside the running one are the suite's, wherever
// it was started from: a current folder holding a recorder of its own is not looked in.
TEST_F(LibRegistryTest, WithoutARegisteredFolderTheProgramsAreLookedForBesideTheRunningOne) {
  const std::string elsewhere = home_.Path() + "/elsewhere";
  ASSERT_TRUE(sys::EnsureFolder(elsewhere));
  ASSERT_TRUE(io::WriteAllAtomic(elsewhere + "/Tapiro", "#!"));
  ASSERT_TRUE(io::WriteAllAtomic(elsewhere + "/Listra", "#!"));
  sys::SetApplicationsFolder({});  // as a program starts: no folder taken from an earlier registry
  const std::filesystem::path previous = std::filesystem::current_path();
  // The current folder belongs to the whole process. Nothing between this line and the restore
  // below may leave the test early, or later tests would run from here.
  std::filesystem::current_path(elsewhere);
  LibRegistry registry("Kalimo");
  torvi::TraceCapture trace;
  LibFilePath applications;
  registry.GetApplicationsPath(&applications);
  LibFilePath recorder, listener;
  registry.GetRecorderPath(&recorder);
  registry.GetListenerPath(&listener);
  std::filesystem::current_path(previous);

  const std::string self = sys::ModuleFolder() + "/";
  EXPECT_EQ(std::string(applications.GetFolder()), self);
  EXPECT_TRUE(trace.Contains("LibRegistry::Missing Application path key PathApplications"));
  EXPECT_EQ(std::string(recorder.GetFolder()), self);
  EXPECT_EQ(std::string(listener.GetFolder()), self);
  EXPECT_EQ(sys::ApplicationsFolder() + "/", self) << "programs start from the running one's folder";
  sys::RegistryKey root;
  EXPECT_EQ(User(root, kSuite, "PathApplications"), nullptr) << "not written back";
  sys::RegistryKey machine;
  sys::Registry::Load(sys::RegistryHive::Machine, machine);
  const sys::RegistryKey* suite = machine.FindPath(kSuite);
  EXPECT_TRUE(suite == nullptr || suite->Value("PathApplications") == nullptr) << "not written back";
}

TEST_F(LibRegistryTest, GenericValuesStoreDefaultsOnlyPerUser) {
  LibRegistry registry("Kalimo");
  EXPECT_EQ(registry.GetUserInt("BuzzerFreq", 2300), 2300);
  EXPECT_EQ(registry.GetUserInt("BuzzerFreq", 1), 2300);
  // A null default gives an empty text and stores nothing, which is why the next read can still
  // store "now". After that "later" has no effect.
  EXPECT_STREQ(registry.GetUserString("Nothing", nullptr), "");
  EXPECT_STREQ(registry.GetUserString("Nothing", "now"), "now");
  EXPECT_STREQ(registry.GetUserString("Nothing", "later"), "now");
  EXPECT_EQ(registry.GetMachineInt("Uvo1RecorderSamplingFreq", 100000), 100000);
  EXPECT_STREQ(registry.GetMachineString("InputGain", nullptr), "");
  EXPECT_FALSE(io::Exists(sys::Registry::HiveFile(sys::RegistryHive::Machine))) << "reading writes nothing";
  EXPECT_EQ(registry.SetMachineInt("BuzzerdB", 85), 1);
  EXPECT_EQ(registry.GetMachineInt("BuzzerdB", 0), 85);
  {
    // While this object lives, writing the machine hive fails. The setter reports that with 0
    // instead of 1, and the read after the block shows that the refused value was not kept in
    // memory either.
    io::ScopedFaults readOnly({"machine.reg", true});
    EXPECT_EQ(registry.SetMachineString("InputGain", "12"), 0);
  }
  EXPECT_STREQ(registry.GetMachineString("InputGain", "none"), "none");
}

TEST_F(LibRegistryTest, PatientCountersAdvanceUnderALockAndTheEditorLineFollowsThePatient) {
  LibRegistry registry("Kalimo");
  std::vector<std::thread> dialogs;
  // Four threads with 25 increments each make 100. Reading and writing back without a common lock
  // would lose some of them.
  for (int i = 0; i < 4; ++i) {
    dialogs.emplace_back([&registry] {
      for (int n = 0; n < 25; ++n) registry.IncrementPatientCounter("SHJM");
    });
  }
  for (auto& dialog : dialogs) dialog.join();
  EXPECT_EQ(registry.GetPatientCounter("SHJM"), 100);
  EXPECT_EQ(registry.GetPatientCounter("shjm"), 100);
  EXPECT_EQ(registry.GetPatientCounter("ADEM"), 0);

  LibPatientInfo patient("Smith", "John", 1, 42, "/a/", "hoarse since may", "k");
  registry.SetSessionPatient(nullptr, &patient);
  // The line is written as a side effect of storing the patient: names in capitals, the age, m for
  // the sex given as 1, and underscores in place of the spaces in the comment.
  EXPECT_EQ(sys::GetPrivateProfileString("Editor", "CurrentSubject", "", "kermadel.ini"), "SMITH,JOHN,42,m,hoarse_since_may");
  LibPatientInfo back;
  registry.GetSessionPatient("default", &back);
  EXPECT_STREQ(back.ToString(), patient.ToString());
  torvi::TraceCapture trace;
  // Nothing is stored for "fresh", so back, which still holds the patient read before, must come
  // out empty.
  registry.GetSessionPatient("fresh", &back);
  EXPECT_TRUE(back.IsEmpty());
  EXPECT_TRUE(trace.Contains("patient info string is incomplete"));
}

TEST_F(LibRegistryTest, ACounterReadsAsANumberOfFilesAndNeverRunsPastTheLargest) {
  LibRegistry registry("Kalimo");
  const std::string file = Records() + "KalimoBase.ini";
  // Each row gives the text put in the INI file, the count read from it and the count after one
  // increment. Values too large for an int read as 2147483647 and stay there; negative and
  // non-numeric texts read as 0, so the increment gives 1.
  const struct {
    const char* stored;
    int read;
    int afterIncrement;
  } cases[] = {
      {"41", 41, 42},
      {"2147483646", 2147483646, 2147483647},
      {"2147483647", 2147483647, 2147483647},
      {"99999999999999999999", 2147483647, 2147483647},
      {"-5", 0, 1},
      {"many", 0, 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sys::WritePrivateProfileString("Patients", "SHJM", c.stored, file)) << c.stored;
    EXPECT_EQ(registry.GetPatientCounter("SHJM"), c.read) << c.stored;
    torvi::TraceCapture trace;
    registry.IncrementPatientCounter("SHJM");
    EXPECT_EQ(registry.GetPatientCounter("SHJM"), c.afterIncrement) << c.stored;
    // The trace belongs to an increment that could not advance. Going from 2147483646 to
    // 2147483647 still works and leaves none.
    EXPECT_EQ(trace.Contains("at its largest value"), c.read == 2147483647) << c.stored;
    // The proposed name is the prefix and the counter, never a sign.
    LibPatientInfo patient("Smith", "John", 1, 42, "/a/", "", "");
    char expected[32];
    // %04d sets a least width, not a limit: 42 gives SHJM0042, while the largest count gives
    // SHJM2147483647.
    std::snprintf(expected, sizeof expected, "SHJM%04d", c.afterIncrement);
    EXPECT_STREQ(patient.MakeFileName(), expected) << c.stored;
  }
}

TEST_F(LibRegistryTest, TheSystemIsTheNtFamilyAndNamesItsKernel) {
  LibRegistry registry("Kalimo");
  EXPECT_EQ(registry.GetWindowsVersion(), 512);
  std::string text;
  registry.GetWindowsVersionText(text);
  // rfind starting at position 0 can match at the very front only, so this tests how the text
  // begins.
  EXPECT_EQ(text.rfind("Linux ", 0), 0u) << text;
}

TEST_F(LibRegistryTest, TwoHomesNeverSeeEachOthersConfiguration) {
  {
    LibRegistry registry("Kalimo");
    registry.SetUserString("CurrentSession", "mine");
  }
  // This home takes over from the fixture's until the test ends. The registry declared after it is
  // destroyed first, while the home still exists.
  torvi::test::ScopedTorviHome other;
  LibRegistry registry("Kalimo");
  EXPECT_STREQ(registry.GetCurrentSession(), "default");
}

TEST_F(LibRegistryTest, GetInstanceMakesOneOnDemandAndANewOneReplacesIt) {
  torvi::TraceCapture trace;
  LibRegistry* made = LibRegistry::GetInstance();
  EXPECT_TRUE(trace.Contains("Warning : registry was not created"));
  EXPECT_EQ(LibRegistry::GetInstance(), made);
  {
    // From here on made points to a deleted object and must not be used.
    LibRegistry owned("Kalimo");  // deletes the one made on demand
    EXPECT_TRUE(trace.Contains("Warning, instance registry re-created"));
    EXPECT_EQ(LibRegistry::GetInstance(), &owned);
    {
      LibRegistry second("Kalimo");  // replaces, but does not delete, its owner's instance
      EXPECT_EQ(LibRegistry::GetInstance(), &second);
    }
  }
  trace.Clear();
  LibRegistry* again = LibRegistry::GetInstance();
  EXPECT_TRUE(trace.Contains("Warning : registry was not created"));
  // The instance made on demand has no owner in the test and no later LibRegistry replaces it
  // here, so the test deletes it itself.
  delete again;
}

}  // namespace
