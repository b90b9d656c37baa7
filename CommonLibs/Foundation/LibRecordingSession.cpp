#include "LibRecordingSession.h"

#include "LibRegistry.h"
#include "Process.h"

LibRecordingSession::LibRecordingSession() { LoadCurrent(); }

LibRecordingSession::LibRecordingSession(const char* name) { Load(name ? name : ""); }

void LibRecordingSession::LoadCurrent() { Load(LibRegistry::GetInstance()->GetCurrentSession()); }

void LibRecordingSession::Load(const std::string& name) {
  name_ = name;
  LibRegistry* registry = LibRegistry::GetInstance();
  registry->GetSessionPatient(name_.c_str(), &patient_);
  // The program's value in a session is named after its file in the Windows form: "Prosody.EXE".
  const std::string valueName = torvi::sys::ExecutableName(torvi::sys::ModulePath()) + ".EXE";
  registry->GetSessionPath(name_.c_str(), valueName.c_str(), &dataFolder_);
}
