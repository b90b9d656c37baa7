/*
 * Holds the chosen session and patient and pushes them into the list views. Selecting and removing
 * both end in FillViews, because the rows point at the session's records and must be rebuilt once
 * one is freed.
 */
#include "CRoamixDoc.h"

#include "CRoamixView.h"
#include "CSession.h"

namespace roamix {

void CRoamixDoc::SetSelection(CSession* session, const std::string& patientKey) {
  session_ = session;
  patientKey_ = patientKey;
  FillViews();
}

void CRoamixDoc::RemoveFile(const std::string& path) {
  if (session_ != nullptr) session_->RemoveFile(path.c_str());
  FillViews();
}

void CRoamixDoc::FillViews() {
  for (CView* view : GetViews()) {
    if (auto* list = dynamic_cast<CRoamixView*>(view)) {
      list->FillList(session_, patientKey_);
      list->UpdateWindow();
    }
  }
}

void CRoamixDoc::Serialize(CArchive&) {}

}  // namespace roamix
