/*
 * Names a new document after the registry's current session; a null session name leaves just the
 * prefix "Session : ".
 */
#include "CCentrovaDoc.h"

#include "LibRegistry.h"

namespace centrova {

BOOL CCentrovaDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  const char* session = LibRegistry::GetInstance()->GetCurrentSession();
  SetTitle(std::string("Session : ") + (session != nullptr ? session : ""));
  return TRUE;
}

void CCentrovaDoc::Serialize(CArchive&) {}

}  // namespace centrova
