// The one configuration object of a process: the suite's machine-wide and per-user keys (both
// "Software\Torvi\<instance>"), the recording sessions, the list of installed programs, the
// folders of the programs and of the exchange files, the patient file-name counters in
// "KalimoBase.ini", the current patient in "kermadel.ini" and the program's own profile section
// "Settings". Nothing is cached between calls: every operation reads what is stored now.
#pragma once

#include <string>

#include "Object.h"

class LibFilePath;
class LibPatientInfo;

class LibRegistry : public CObject {
  DECLARE_RUNTIME_CLASS(LibRegistry, CObject)

 public:
  // Becomes the process's instance (every program passes "Kalimo"); on a user's first start it
  // copies the machine-wide tree under the per-user key and moves the patient counters into
  // "KalimoBase.ini".
  explicit LibRegistry(const char* instance);
  ~LibRegistry() override;
  LibRegistry(const LibRegistry&) = delete;
  LibRegistry& operator=(const LibRegistry&) = delete;
  // The instance; one for "Kalimo" is made (with a warning trace) when none exists.
  static LibRegistry* GetInstance();

  // Every operation that returns text returns the object's one result text, overwritten by
  // the next such call: callers copy what they keep.

  // Program profile, section "Settings". A missing entry takes the default and stores it; a
  // stored integer -32768 reads as missing.
  const char* GetProfileString(const char* key, const char* def);
  int GetProfileInt(const char* key, int def);
  float GetProfileFloat(const char* key, float def);
  void WriteProfileString(const char* key, const char* text);
  void WriteProfileInt(const char* key, int value);
  void WriteProfileFloat(const char* key, float value);

  // Recording sessions; a null session is the current one, a null value name "DefaultPath".
  const char* GetCurrentSession();
  void SetCurrentSession(const char* name);
  int GetSessionCount();
  const char* GetSessionName(int i);
  void GetSessionPatient(const char* session, LibPatientInfo* out);
  void SetSessionPatient(const char* session, LibPatientInfo* patient);
  // Sets the folder part of `out`; a missing value becomes the default data folder, created
  // and stored.
  void GetSessionPath(const char* session, const char* valueName, LibFilePath* out);
  void SetSessionPath(const char* session, const char* valueName, LibFilePath* path);
  // Does nothing for a null or empty name or for "default".
  void DeleteSession(const char* name);

  // Folders and programs.
  void GetTemporaryPath(LibFilePath* out);
  void GetApplicationsPath(LibFilePath* out);
  void GetRecorderPath(LibFilePath* out);
  void GetListenerPath(LibFilePath* out);
  void GetManagerPath(LibFilePath* out);  // name and extension only

  // The list of installed programs, entries "[file name][display name]" in the per-user key.
  int GetApplicationCount();
  const char* GetApplicationExe(int i);
  const char* GetApplicationName(int i);
  void SetApplicationName(int i, const char* name);
  // Appends the program unless an entry names its file (compared without regard to case).
  void AddApplication(const char* exe, const char* name);

  // Values named by the caller. A missing per-user value takes the default and stores it
  // (a string only when the default is not null); machine-wide values are read only.
  const char* GetUserString(const char* name, const char* def);
  int GetUserInt(const char* name, int def);
  void SetUserString(const char* name, const char* text);
  void SetUserInt(const char* name, int value);
  const char* GetMachineString(const char* name, const char* def);
  int GetMachineInt(const char* name, int def);
  // 1 when stored, 0 when the machine-wide hive cannot be written.
  int SetMachineInt(const char* name, int value);
  int SetMachineString(const char* name, const char* text);

  // File-name counters per four-letter prefix, in "KalimoBase.ini" of the session "default".
  int GetPatientCounter(const char* prefix);
  // Reads and advances the counter under the file's lock, so no two programs take one number.
  void IncrementPatientCounter(const char* prefix);

  // Always the NT family (512); the text names the running system.
  int GetWindowsVersion();
  void GetWindowsVersionText(std::string& out);

 private:
  void CopyMachineTreeOnFirstStart();
  void MigratePatientCounters();
  std::string SessionName(const char* session);
  std::string PatientCountersFile();
  // The machine-wide program file value, or the sound-card program when the applications
  // folder holds it, else the board program.
  std::string ProgramFile(const char* valueName, const char* soundCardProgram, const char* boardProgram,
                          const char* missingTrace);
  const char* Result(std::string text);

  std::string result_;
};
