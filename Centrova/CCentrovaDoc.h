// The manager's document: no data; its title names the current recording session.
#pragma once

#include "CDocument.h"

namespace centrova {

class CCentrovaDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CCentrovaDoc, CDocument)

 public:
  // The title becomes "Session : " followed by the current session's name.
  BOOL OnNewDocument() override;
  // The manager stores nothing.
  void Serialize(CArchive& archive) override;
};

}  // namespace centrova
