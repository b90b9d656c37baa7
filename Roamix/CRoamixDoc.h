// The browser's document: the session and the patient chosen in the tree. It stores nothing.
#pragma once

#include <string>

#include "CDocument.h"

namespace roamix {

class CSession;

class CRoamixDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CRoamixDoc, CDocument)

 public:
  // Keeps both (the session is not owned; an empty key: every document of the session) and
  // fills every list view of the document with them at once.
  void SetSelection(CSession* session, const std::string& patientKey);
  // Forgets the document in the current session and fills the lists again.
  void RemoveFile(const std::string& path);
  CSession* GetSession() const { return session_; }
  const std::string& GetPatientKey() const { return patientKey_; }

  // Nothing to store or load.
  void Serialize(CArchive& archive) override;

 private:
  void FillViews();

  CSession* session_ = nullptr;
  std::string patientKey_;
};

}  // namespace roamix
