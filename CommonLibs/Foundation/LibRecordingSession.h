// What the configuration keeps for one recording session, gathered: its name, its patient and
// the running program's data folder in it (the session value named after the program's file,
// "Prosody.EXE"). A missing session is created with an empty patient and the default folder.
#pragma once

#include <string>

#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "Object.h"

class LibRecordingSession : public CObject {
  DECLARE_RUNTIME_CLASS(LibRecordingSession, CObject)

 public:
  // The current session.
  LibRecordingSession();
  explicit LibRecordingSession(const char* name);
  void LoadCurrent();

  const char* GetName() const { return name_.c_str(); }
  const LibPatientInfo& GetPatient() const { return patient_; }
  const LibFilePath& GetDataFolder() const { return dataFolder_; }

 private:
  void Load(const std::string& name);
  std::string name_;
  LibPatientInfo patient_;
  LibFilePath dataFolder_;
};
