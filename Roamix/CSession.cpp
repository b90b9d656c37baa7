/*
 * Reads a session's data folders into two ordered maps, documents by full path and patients by
 * key, and walks them for the views. The constructor does all the reading through Index: for each
 * program row it lists the matching files, reads the patient from each and derives the key that
 * links document and patient. Each map has a single cursor in the object, so only one walk over
 * patients and one over documents can be under way at a time.
 */
#include "CSession.h"

#include "Cp1252.h"
#include "DataExperiment.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"

namespace roamix {

namespace {

// The count decides when the program table is built: the constructor does so only while no other
// index is alive.
int& Living() {
  static int count = 0;
  return count;
}

std::string Capitalised(const std::string& text) {
  std::string out = torvi::Cp1252Lower(text);
  if (!out.empty()) out[0] = torvi::Cp1252ToUpper(out[0]);
  return out;
}

}  // namespace

CSession::CSession(const char* name) : name_(name != nullptr ? name : "") {
  if (Living() == 0) BrowserProgram::BuildTable();
  ++Living();
  Index();
  // The cursors start at the end, so a GetNext call without its GetFirst finds nothing.
  patientAt_ = patients_.end();
  fileAt_ = files_.end();
}

CSession::~CSession() { --Living(); }

int CSession::LivingCount() { return Living(); }

// "DOE" and "jANE" give the key "Doe Jane", so documents that differ only in case share one
// patient. Without a first name the key is the name alone, with no trailing space.
SessionPatient CSession::MakePatient(const LibPatientInfo& patient) {
  SessionPatient out;
  const std::string name = patient.GetName();
  out.name = Capitalised(name.empty() ? std::string("anonymous") : name);
  out.firstName = Capitalised(patient.GetFirstName());
  out.key = out.firstName.empty() ? out.name : out.name + " " + out.firstName;
  return out;
}

void CSession::Index() {
  LibRegistry* registry = LibRegistry::GetInstance();
  for (int row = 0; row < BrowserProgram::GetCount(); ++row) {
    const BrowserProgram* program = BrowserProgram::GetRow(row);
    // Without an extension the pattern "*." would take unrelated files: nothing to index.
    if (program == nullptr || program->documentExtension.empty()) continue;
    // The program's value in a session is named as the program itself names it: "Timbrix.EXE".
    const std::string valueName = torvi::sys::ExecutableName(program->executable) + ".EXE";
    LibFilePath folder;
    registry->GetSessionPath(name_.c_str(), valueName.c_str(), &folder);
    folder.SetFileName(("*." + program->documentExtension).c_str());
    const int count = folder.EnumFiles();
    for (int i = 0; i < count; ++i) {
      LibFilePath* found = folder.GetFile(i);
      if (found == nullptr) break;
      auto file = std::make_unique<SessionFile>();
      file->path = found->GetFullPath();
      // A fresh record for every document: one without a patient line stays anonymous.
      LibPatientInfo patient;
      // The document fills in the patient record as it is read, so MakePatient and ToString must
      // come after it.
      DataExperiment document(file->path.c_str(), &patient);
      file->status = document.GetFileStatus();
      // An empty full path means the document gave no status, and the file is asked directly.
      if (file->status.fullPath.empty()) torvi::io::GetFileStatus(file->path, &file->status);
      SessionPatient normalised = MakePatient(patient);
      file->program = row;
      file->patientKey = normalised.key;
      file->patientText = patient.ToString();
      // The first record for a key stays; later documents only refer to it by key.
      if (patients_.find(normalised.key) == patients_.end())
        patients_.emplace(normalised.key, std::make_unique<SessionPatient>(normalised));
      // A path indexed twice keeps the later record.
      files_[file->path] = std::move(file);
    }
  }
}

int CSession::GetFirstPatient(std::string& key) {
  patientAt_ = patients_.begin();
  return GetNextPatient(key);
}

int CSession::GetNextPatient(std::string& key) {
  if (patientAt_ == patients_.end()) return 0;
  key = patientAt_->first;
  ++patientAt_;
  return 1;
}

const SessionFile* CSession::GetFirstFile(const char* key) {
  fileAt_ = files_.begin();
  return NextFile(key);
}

const SessionFile* CSession::GetNextFile(const char* key) { return NextFile(key); }

// The cursor moves on before the record is returned, so the next call resumes behind it. The key
// is not remembered: each call of a walk has to pass the same one.
const SessionFile* CSession::NextFile(const char* key) {
  const bool all = key == nullptr || *key == '\0';
  while (fileAt_ != files_.end()) {
    const SessionFile* file = fileAt_->second.get();
    ++fileAt_;
    if (all || file->patientKey == key) return file;
  }
  return nullptr;
}

// Only the document goes; its patient stays in patients_, even when no document is left for that
// key.
int CSession::RemoveFile(const char* path) {
  if (path == nullptr) return 0;
  const auto it = files_.find(path);
  if (it == files_.end()) return 0;
  // An iteration in progress ends rather than continue from a freed record.
  fileAt_ = files_.end();
  files_.erase(it);
  return 1;
}

// An unknown row gives a null picture, which the list replaces with a blank one to keep its image
// numbers in step.
torvi::ui::IconPicture CSession::GetSmallIcon(int row) {
  const BrowserProgram* program = BrowserProgram::GetRow(row);
  return program != nullptr ? program->smallIcon : torvi::ui::IconPicture();
}

std::string CSession::GetDisplayName(int row) {
  const BrowserProgram* program = BrowserProgram::GetRow(row);
  return program != nullptr ? program->displayName : std::string();
}

}  // namespace roamix
