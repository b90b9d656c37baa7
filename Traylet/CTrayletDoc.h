// The task-bar icon's document: nothing to keep, nothing stored.
#pragma once

#include "CDocument.h"

namespace traylet {

class CTrayletDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CTrayletDoc, CDocument)

 public:
  void Serialize(CArchive& archive) override;
};

}  // namespace traylet
