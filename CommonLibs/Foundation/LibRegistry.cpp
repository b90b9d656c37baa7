/*
 * Keeps the suite's settings in a registry tree with a user and a machine-wide part, and beside it
 * the running program's own profile and an INI file of patient counters. The constructor must run
 * first: it sets the instance name from which each registry path is built, and fills a new user's
 * tree from the machine-wide one. Sessions, the application list and the caller's named values
 * then go through short-lived settings objects on those paths. Several getters also write, storing
 * a default where they find none. Texts returned as const char* share one buffer.
 */
#include "LibRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ApplicationProfile.h"
#include "Cp1252.h"
#include "DebugAssert.h"
#include "FileIo.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "PrivateProfile.h"
#include "Process.h"
#include "Registry.h"
#include "RegistryInstance.h"
#include "RegistrySettings.h"
#include "SuiteFolders.h"
#include "SystemInfo.h"
#include "Trace.h"

using torvi::sys::Registry;
using torvi::sys::RegistryHive;
using torvi::sys::RegistryKey;
using torvi::sys::RegistryPath;
using torvi::sys::RegistrySettings;
using torvi::sys::RegistryType;
using torvi::sys::RegistryValue;

namespace {

using Instance = torvi::sys::RegistryInstance<LibRegistry>;
// Part of every path SuiteKey builds, so it must be set before the first registry access and stay
// set while the instance is in use.
std::string g_instanceName;

constexpr const char* kSettings = "Settings";
constexpr const char* kDefaultSession = "default";

RegistryPath SuiteKey() { return {"Software", "Torvi", g_instanceName}; }

RegistryPath SessionsKey() {
  RegistryPath key = SuiteKey();
  key.push_back("Sessions");
  return key;
}

// A session name is one key name, whatever it holds: it cannot reach another key.
RegistryPath SessionKey(const std::string& session) {
  RegistryPath key = SessionsKey();
  key.push_back(session);
  return key;
}

// The default argument is evaluated at each call, so it follows the current instance name.
RegistrySettings User(const RegistryPath& key = SuiteKey()) { return {RegistryHive::User, key}; }

RegistrySettings Machine() { return {RegistryHive::Machine, SuiteKey()}; }

std::string ApplicationEntryName(int i) { return "Application" + std::to_string(i); }

// "[Prosody.EXE][Prosody]": pieces between runs of brackets.
std::string ApplicationField(const std::string& entry, std::size_t field) {
  // In "[Prosody.EXE][Prosody]" field 0 runs from position 1 up to the bracket at 12; the next
  // search skips "][" and field 1 starts at 14. A field that is not there, such as field 1 of
  // "[Prosody.EXE][]", gives an empty text.
  std::size_t start = entry.find_first_not_of("[]");
  for (std::size_t i = 0; start != std::string::npos; ++i) {
    const auto end = entry.find_first_of("[]", start);
    if (i == field) return entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? end : entry.find_first_not_of("[]", end);
  }
  return {};
}

// A missing suite key, a missing value and a value that is not a string all read as empty, which
// the list functions take as the end of the list.
std::string ApplicationEntry(const RegistryKey* suite, int i) {
  const RegistryValue* value = suite ? suite->Value(ApplicationEntryName(i)) : nullptr;
  return value && value->type == RegistryType::String ? value->text : std::string();
}

// Building a std::string from a null pointer is undefined, so pointers from callers pass through
// here first.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

LibRegistry::LibRegistry(const char* instance) {
  ASSERT(instance != nullptr);
  Instance::Adopt(this);
  // Must come before CreateKey and Machine() below, which both build their path from this name.
  g_instanceName = instance ? instance : "Kalimo";
  VERIFY(Registry::CreateKey(RegistryHive::User, SuiteKey()));
  // Programs start from the installed applications folder, once the installation names it.
  std::string applications;
  if (Machine().ReadString("PathApplications", applications) && !applications.empty()) {
    LibFilePath folder;
    folder.SetFolder(applications.c_str());
    torvi::sys::SetApplicationsFolder(folder.GetFolder());
  }
  // The value "XP-2000" marks a user tree that is already set up. It is written in the same update
  // as the copied settings, so a tree never carries the mark without them.
  if (!User().IsMissing("XP-2000")) return;
  CopyMachineTreeOnFirstStart();
  // After the copy, because the counters file lies in the default session's folder. Looked up in a
  // user tree without that session, the folder would be set to the built-in default instead of the
  // machine-wide choice.
  MigratePatientCounters();
}

LibRegistry::~LibRegistry() {
  if (Instance::Release(this)) g_instanceName.clear();
}

LibRegistry* LibRegistry::GetInstance() {
  // The new object is not lost: its constructor hands itself to Instance::Adopt.
  return Instance::Get([] { new LibRegistry("Kalimo"); });
}

void LibRegistry::CopyMachineTreeOnFirstStart() {
  RegistryKey machine;
  Registry::Load(RegistryHive::Machine, machine);
  const RegistryKey* from = machine.FindPath(SuiteKey());
  const bool copied = Registry::Update(RegistryHive::User, [&](RegistryKey& root) {
    RegistryKey* to = root.CreatePath(SuiteKey());
    if (!to || to->Value("XP-2000")) return false;  // another program did it meanwhile
    // Without a machine-wide tree the mark below is still set, so later starts do not try the copy
    // again.
    if (from) to->MergeFrom(*from);
    to->SetValue("XP-2000", RegistryValue::String(""));
    return true;
  });
  if (!copied) torvi::TraceText("LibRegistry::first start, the machine-wide tree was not copied\n");
}

// Turns the numeric values under the machine's "Patients" key into entries of the counters file,
// one per value name. An existing counters file is left as it is, since its counts may be further
// on.
void LibRegistry::MigratePatientCounters() {
  const std::string file = PatientCountersFile();
  RegistryKey machine;
  Registry::Load(RegistryHive::Machine, machine);
  RegistryPath patientsKey = SuiteKey();
  patientsKey.push_back("Patients");
  const RegistryKey* patients = machine.FindPath(patientsKey);
  if (!patients || patients->ValueCount() == 0) return;
  torvi::sys::UpdatePrivateProfile(file, [&](torvi::sys::IniFile& ini) {
    if (torvi::io::Exists(file)) return false;  // already there: nothing to migrate
    for (std::size_t i = 0; i < patients->ValueCount(); ++i) {
      // A value that is no counter is skipped; the others still move.
      const RegistryValue& value = patients->ValueAt(i);
      if (value.type != RegistryType::Dword || patients->ValueName(i).empty()) continue;
      ini.Set("Patients", patients->ValueName(i), std::to_string(value.number));
    }
    return true;
  });
}

// The pointer holds only until the next call that returns through here: a caller needing two texts
// at once must copy the first. The text comes in by value, complete before result_ changes, so a
// default that points into the previous result is still read correctly.
const char* LibRegistry::Result(std::string text) {
  result_ = std::move(text);
  return result_.c_str();
}

// Program profile.

const char* LibRegistry::GetProfileString(const char* key, const char* def) {
  ASSERT(key != nullptr && def != nullptr);
  return Result(RegistrySettings::Profile(kSettings).GetProfileString(Text(key), def));
}

int LibRegistry::GetProfileInt(const char* key, int def) {
  ASSERT(key != nullptr);
  return RegistrySettings::Profile(kSettings).GetProfileInt(Text(key), def);
}

float LibRegistry::GetProfileFloat(const char* key, float def) {
  ASSERT(key != nullptr);
  return RegistrySettings::Profile(kSettings).GetProfileFloat(Text(key), def);
}

void LibRegistry::WriteProfileString(const char* key, const char* text) {
  ASSERT(key != nullptr);
  VERIFY(torvi::sys::ApplicationProfile::WriteString(kSettings, Text(key), text));
}

void LibRegistry::WriteProfileInt(const char* key, int value) {
  ASSERT(key != nullptr);
  VERIFY(torvi::sys::ApplicationProfile::WriteInt(kSettings, Text(key), value));
}

void LibRegistry::WriteProfileFloat(const char* key, float value) { WriteProfileString(key, RegistrySettings::FormatFloat(value).c_str()); }

// Sessions.

const char* LibRegistry::GetCurrentSession() { return GetUserString("CurrentSession", kDefaultSession); }

void LibRegistry::SetCurrentSession(const char* name) { SetUserString("CurrentSession", name); }

// Null stands for the current session. The answer is a copy, so later calls that overwrite the
// shared result buffer do not change it.
std::string LibRegistry::SessionName(const char* session) { return session ? std::string(session) : GetCurrentSession(); }

int LibRegistry::GetSessionCount() {
  // Created first, so that a user without sessions is counted on an existing, empty key.
  VERIFY(Registry::CreateKey(RegistryHive::User, SessionsKey()));
  return Registry::SubkeyCount(RegistryHive::User, SessionsKey());
}

const char* LibRegistry::GetSessionName(int i) {
  std::string name;
  const bool found = Registry::EnumKey(RegistryHive::User, SessionsKey(), i, name);
  ASSERT(found);
  return Result(name);
}

void LibRegistry::GetSessionPatient(const char* session, LibPatientInfo* out) {
  ASSERT(out != nullptr);
  const RegistryPath key = SessionKey(SessionName(session));
  std::string text;
  // Reading a session that does not exist creates it with an empty patient. The second test
  // matters: a value that is present but cannot be read as a string is not overwritten.
  if (!User(key).ReadString("LibPatientInfo", text) && User(key).IsMissing("LibPatientInfo")) {
    VERIFY(User(key).SetString("LibPatientInfo", ""));
  }
  if (out) out->FromString(text.c_str());
}

// Stores the patient in the session and also publishes it as the current subject in
// "kermadel.ini", whichever session was named.
void LibRegistry::SetSessionPatient(const char* session, LibPatientInfo* patient) {
  ASSERT(patient != nullptr);
  if (!patient) return;
  VERIFY(User(SessionKey(SessionName(session))).SetString("LibPatientInfo", patient->ToString()));
  std::string comment = patient->GetComment();
  for (char& c : comment) {
    if (c == ' ') c = '_';
  }
  // A comma-separated line: name "Doe", first name "Ann", age 34, sex 2 and comment "left ear"
  // give "Doe,Ann,34,f,left_ear". A sex other than 1 or 2 is written as x.
  const char sex = patient->GetSex() == 1 ? 'm' : patient->GetSex() == 2 ? 'f' : 'x';
  const std::string subject = std::string(patient->GetName()) + "," + patient->GetFirstName() + "," +
                              std::to_string(patient->GetAge()) + "," + sex + "," + comment;
  VERIFY(torvi::sys::WritePrivateProfileString("Editor", "CurrentSubject", subject.c_str(), "kermadel.ini"));
}

void LibRegistry::GetSessionPath(const char* session, const char* valueName, LibFilePath* out) {
  ASSERT(out != nullptr);
  const RegistryPath key = SessionKey(SessionName(session));
  const std::string name = valueName ? valueName : "DefaultPath";
  std::string folder;
  // An empty folder counts as missing. The default is created on disk and stored in the session,
  // so the next call finds it, and asking for a path can change both the disk and the registry.
  if (!User(key).ReadString(name, folder) || folder.empty()) {
    // The default data folder: "\Records\" at the root of the applications' drive, which is
    // the drive root of this system.
    const std::string records = torvi::sys::DriveRoot() + "/Records";
    torvi::sys::EnsureFolder(records);
    folder = records + "/";
    VERIFY(User(key).SetString(name, folder));
  }
  if (out) out->SetFolder(folder.c_str());
}

void LibRegistry::SetSessionPath(const char* session, const char* valueName, LibFilePath* path) {
  ASSERT(path != nullptr);
  if (!path) return;
  VERIFY(User(SessionKey(SessionName(session))).SetString(valueName ? valueName : "DefaultPath", path->GetFolder()));
}

void LibRegistry::DeleteSession(const char* name) {
  // The default session must stay: it is the fallback of GetCurrentSession, and its folder holds
  // the patient counters. Null and empty names are ignored as well, without a report.
  if (!name || !*name || std::string(name) == kDefaultSession) return;
  VERIFY(Registry::DeleteKey(RegistryHive::User, SessionKey(name)));
}

// Folders and programs.

void LibRegistry::GetTemporaryPath(LibFilePath* out) {
  const std::string folder = GetUserString("PathTemporary", (torvi::sys::TemporaryFolder() + "/").c_str());
  if (out) out->SetFolder(folder.c_str());
}

void LibRegistry::GetApplicationsPath(LibFilePath* out) {
  std::string folder;
  if (!Machine().ReadString("PathApplications", folder)) {
    torvi::TraceText("LibRegistry::Missing Application path key PathApplications\n");
    // Not the current folder, which is wherever the program was started from: the suite's
    // programs are installed (and built) together, so the running program's folder holds the rest.
    folder = torvi::sys::ModuleFolder();
  }
  if (out) out->SetFolder(folder.c_str());
}

// A file name configured in the machine tree wins, without a check that the file exists. Otherwise
// the sound card program is chosen when it is found in the applications folder, and the board
// program when it is not: with no "AppRecorder" value and no Tapiro.exe there, the recorder is
// Capturo.exe. A null missingTrace keeps the fallback silent.
std::string LibRegistry::ProgramFile(const char* valueName, const char* soundCardProgram, const char* boardProgram,
                                     const char* missingTrace) {
  std::string file;
  Machine().ReadString(valueName, file);
  if (!file.empty()) return file;
  if (missingTrace) torvi::TraceText(missingTrace);
  LibFilePath applications;
  GetApplicationsPath(&applications);
  const std::string soundCard = std::string(applications.GetFolder()) + soundCardProgram;
  return torvi::sys::ResolveProgram(soundCard).empty() ? boardProgram : soundCardProgram;
}

void LibRegistry::GetRecorderPath(LibFilePath* out) {
  const std::string file = ProgramFile("AppRecorder", "Tapiro.exe", "Capturo.exe", nullptr);
  if (!out) return;
  GetApplicationsPath(out);
  out->SetFileName(file.c_str());
}

void LibRegistry::GetListenerPath(LibFilePath* out) {
  const std::string file =
      ProgramFile("AppListener", "Listra.exe", "Audivo.exe", "LibRegistry::Missing or bad key AppListener\n");
  if (!out) return;
  GetApplicationsPath(out);
  out->SetFileName(file.c_str());
}

// Sets only the file name. Unlike the recorder and listener getters, it does not fill in the
// applications folder, so the folder is the caller's to set.
void LibRegistry::GetManagerPath(LibFilePath* out) {
  std::string file;
  if (!Machine().ReadString("AppManager", file) || file.empty()) {
    torvi::TraceText("LibRegistry::missing AppManager key\n");
    file = "Centrova.exe";
  }
  if (out) out->SetFileName(file.c_str());
}

// Application list.

int LibRegistry::GetApplicationCount() {
  int count = 0;
  Registry::Look(RegistryHive::User, [&](const RegistryKey& root) {
    const RegistryKey* suite = root.FindPath(SuiteKey());
    while (!ApplicationEntry(suite, count).empty()) ++count;
  });
  return count;
}

const char* LibRegistry::GetApplicationExe(int i) {
  std::string entry;
  User().ReadString(ApplicationEntryName(i), entry);
  return Result(ApplicationField(entry, 0));
}

const char* LibRegistry::GetApplicationName(int i) {
  std::string entry;
  User().ReadString(ApplicationEntryName(i), entry);
  return Result(ApplicationField(entry, 1));
}

void LibRegistry::SetApplicationName(int i, const char* name) {
  // The old entry is read inside the update that replaces it, so the program's file name is taken
  // from the entry as it stands then. "[Prosody.EXE][Prosody]" renamed to "Tone" becomes
  // "[Prosody.EXE][Tone]".
  VERIFY(Registry::Update(RegistryHive::User, [&](RegistryKey& root) {
    RegistryKey* suite = root.CreatePath(SuiteKey());
    if (!suite) return false;
    const std::string exe = ApplicationField(ApplicationEntry(suite, i), 0);
    suite->SetValue(ApplicationEntryName(i), RegistryValue::String("[" + exe + "][" + Text(name) + "]"));
    return true;
  }));
}

void LibRegistry::AddApplication(const char* exe, const char* name) {
  ASSERT(exe != nullptr);
  const std::string file = Text(exe);
  const auto listed = [&](const RegistryKey* suite) {
    for (int i = 0;; ++i) {
      const std::string entry = ApplicationEntry(suite, i);
      if (entry.empty()) return false;
      // Only the file name decides, without regard to case: "PROSODY.exe" matches "Prosody.EXE". A
      // program already listed keeps its entry, even when it is added under another display name.
      if (torvi::Cp1252CompareNoCase(ApplicationField(entry, 0), file) == 0) return true;
    }
  };
  // Listed already (every start but the first): the hive is not locked for nothing.
  bool already = false;
  Registry::Look(RegistryHive::User, [&](const RegistryKey& root) { already = listed(root.FindPath(SuiteKey())); });
  if (already) return;
  // One locked change: two programs adding themselves at once take two different entries.
  Registry::Update(RegistryHive::User, [&](RegistryKey& root) {
    RegistryKey* suite = root.CreatePath(SuiteKey());
    if (!suite) return false;
    // Asked again under the lock, since another program may have added the same file after the
    // look above. False is therefore an ordinary outcome here, and the result of Update is not
    // verified.
    if (listed(suite)) return false;
    // Takes the first free number, which keeps the list free of gaps: with entries 0 and 2 present
    // the new one becomes 1, and entry 2 is counted again.
    int i = 0;
    while (!ApplicationEntry(suite, i).empty()) ++i;
    suite->SetValue(ApplicationEntryName(i), RegistryValue::String("[" + file + "][" + Text(name) + "]"));
    return true;
  });
}

// Values named by the caller.

const char* LibRegistry::GetUserString(const char* name, const char* def) {
  ASSERT(name != nullptr);
  return Result(User().GetString(Text(name), def));
}

int LibRegistry::GetUserInt(const char* name, int def) {
  ASSERT(name != nullptr);
  return User().GetInt(Text(name), def);
}

void LibRegistry::SetUserString(const char* name, const char* text) {
  ASSERT(name != nullptr && text != nullptr);
  VERIFY(User().SetString(Text(name), Text(text)));
}

void LibRegistry::SetUserInt(const char* name, int value) {
  ASSERT(name != nullptr);
  VERIFY(User().SetInt(Text(name), value));
}

const char* LibRegistry::GetMachineString(const char* name, const char* def) {
  std::string text;
  // The default is used only when the value cannot be read; a stored empty text is returned as it
  // is.
  return Result(Machine().ReadString(Text(name), text) ? text : Text(def));
}

int LibRegistry::GetMachineInt(const char* name, int def) {
  int value = 0;
  return Machine().ReadInt(Text(name), value) ? value : def;
}

// Answers 1 when the value was stored and 0 when not. The user setters verify the write
// themselves; here and in SetMachineString the caller has to look at the result.
int LibRegistry::SetMachineInt(const char* name, int value) {
  ASSERT(name != nullptr);
  return Machine().SetInt(Text(name), value) ? 1 : 0;
}

int LibRegistry::SetMachineString(const char* name, const char* text) {
  ASSERT(name != nullptr && text != nullptr);
  return Machine().SetString(Text(name), Text(text)) ? 1 : 0;
}

// Patient counters.

std::string LibRegistry::PatientCountersFile() {
  LibFilePath folder;
  GetSessionPath(kDefaultSession, "DefaultPath", &folder);
  return std::string(folder.GetFolder()) + "KalimoBase.ini";
}

namespace {

// A counter as the file holds it, edited by hand or not: a number below 0 or no number reads 0,
// one beyond the largest reads the largest.
int CounterValue(const std::string& text) {
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
  // mistaken for one of this call.
  errno = 0;
  // Reading stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
  // "-3" is raised to 0 below, and "99999999999" is lowered to the largest int.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value <= 0) return 0;
  return value >= std::numeric_limits<int>::max() || errno == ERANGE ? std::numeric_limits<int>::max()
                                                                     : static_cast<int>(value);
}

}  // namespace

int LibRegistry::GetPatientCounter(const char* prefix) {
  return CounterValue(torvi::sys::GetPrivateProfileString("Patients", Text(prefix), "0", PatientCountersFile()));
}

void LibRegistry::IncrementPatientCounter(const char* prefix) {
  const std::string key = Text(prefix);
  bool atLargest = false;
  // Reading, adding and writing form one update of the file; as separate calls, two programs could
  // read the same number and lose a step.
  const bool saved = torvi::sys::UpdatePrivateProfile(PatientCountersFile(), [&](torvi::sys::IniFile& ini) {
    // The starting text for a prefix without an entry, whose first increment then stores 1.
    std::string value = "0";
    ini.Get("Patients", key, value);
    const int counter = CounterValue(value);
    // The largest number stays: wrapping would propose the names of the first files again.
    atLargest = counter == std::numeric_limits<int>::max();
    if (atLargest) return false;
    ini.Set("Patients", key, std::to_string(counter + 1));
    return true;
  });
  // Tested before the save result: at the largest value the update was declined on purpose, and
  // VERIFY would report that as a failure.
  if (atLargest)
    torvi::TraceText("LibRegistry::the file counter of " + key + " is at its largest value and stays there\n");
  else
    VERIFY(saved);
}

// System.

int LibRegistry::GetWindowsVersion() { return 512; }

void LibRegistry::GetWindowsVersionText(std::string& out) { out = torvi::sys::SystemVersionText(); }
