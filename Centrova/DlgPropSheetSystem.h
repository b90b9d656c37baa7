// The sheet of the system page; it owns its page.
#pragma once

#include <memory>

#include "CPropertySheet.h"

namespace centrova {

class CDlgPropPageSystem;

// Holds the page; as the first base it is made before the sheet and deleted after the sheet has
// taken the page's window out.
struct SystemPageHolder {
  SystemPageHolder();
  ~SystemPageHolder();
  std::unique_ptr<CDlgPropPageSystem> page_;
};

class CDlgPropSheetSystem : private SystemPageHolder, public CPropertySheet {
  DECLARE_RUNTIME_CLASS(CDlgPropSheetSystem, CPropertySheet)

 public:
  explicit CDlgPropSheetSystem(const char* caption, CWnd* parent = nullptr);
  ~CDlgPropSheetSystem() override;

  CDlgPropPageSystem* GetSystemPage() const { return page_.get(); }
};

}  // namespace centrova
