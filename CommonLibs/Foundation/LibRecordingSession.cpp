#include "LibRecordingSession.h"

#include "LibRegistry.h"
#include "ProgramFiles.h"

LibRecordingSession::LibRecordingSession() { LoadCurrent(); }

LibRecordingSession::LibRecordingSession(const char* name) { Load(name ? name : ""); }

void LibRecordingSession::LoadCurrent() { Load(LibRegistry::GetInstance()->GetCurrentSession()); }

void LibRecordingSession::Load(const std::string& name) {
  name_ = name;
  LibRegistry* registry = LibRegistry::GetInstance();
  registry->GetSessionPatient(name_.c_str(), &patient_);
  const std::string valueName = torvi::sys::ProgramFileName(torvi::sys::OwnExecutableName());
  registry->GetSessionPath(name_.c_str(), valueName.c_str(), &dataFolder_);
}
