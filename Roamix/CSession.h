// The index of one recording session: for every registered program with a document extension,
// the documents in the program's data folder of the session, each with its patient read from its
// "SUBJECT=" line, and the patients they belong to. The index reflects the folders as they were
// when it was built and changes only through RemoveFile.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "BrowserProgram.h"
#include "Object.h"
#include "SessionFile.h"
#include "SessionPatient.h"

class LibPatientInfo;

namespace roamix {

class CSession : public CObject {
  DECLARE_RUNTIME_CLASS(CSession, CObject)

 public:
  // Builds the program table when no other index lives, then indexes the session. A program's
  // data folder value missing from the session is created with the default folder.
  explicit CSession(const char* name);
  ~CSession() override;
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  const std::string& GetName() const { return name_; }
  int GetPatientCount() const { return static_cast<int>(patients_.size()); }
  // The patient keys in turn: 1 while a key was copied, 0 at the end.
  int GetFirstPatient(std::string& key);
  int GetNextPatient(std::string& key);
  // The documents whose patient key is exactly `key` (every document for null or empty) in
  // turn; null at the end.
  const SessionFile* GetFirstFile(const char* key);
  const SessionFile* GetNextFile(const char* key);
  int GetFileCount() const { return static_cast<int>(files_.size()); }
  // Forgets the document; 1 when it was indexed, else 0.
  int RemoveFile(const char* path);

  // The program table, for the views.
  static int GetProgramCount() { return BrowserProgram::GetCount(); }
  static torvi::ui::IconPicture GetSmallIcon(int row);
  static std::string GetDisplayName(int row);
  // Objects alive now.
  static int LivingCount();

  // The patient's key and its normalised parts: each part lower-cased, then its first character
  // upper-cased (Windows-1252); an empty name is "Anonymous".
  static SessionPatient MakePatient(const LibPatientInfo& patient);

 private:
  void Index();
  const SessionFile* NextFile(const char* key);

  std::string name_;
  std::map<std::string, std::unique_ptr<SessionFile>> files_;
  std::map<std::string, std::unique_ptr<SessionPatient>> patients_;
  std::map<std::string, std::unique_ptr<SessionPatient>>::const_iterator patientAt_;
  std::map<std::string, std::unique_ptr<SessionFile>>::const_iterator fileAt_;
};

}  // namespace roamix
