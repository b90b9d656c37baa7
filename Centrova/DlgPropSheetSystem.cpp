/*
 * Makes the system page ahead of the sheet's constructor body, because AddPage there takes a plain
 * pointer to it.
 */
#include "DlgPropSheetSystem.h"

#include "DlgPropPageSystem.h"

namespace centrova {

SystemPageHolder::SystemPageHolder() : page_(std::make_unique<CDlgPropPageSystem>()) {}

SystemPageHolder::~SystemPageHolder() = default;

CDlgPropSheetSystem::CDlgPropSheetSystem(const char* caption, CWnd* parent) : CPropertySheet(caption, parent) {
  AddPage(page_.get());
}

CDlgPropSheetSystem::~CDlgPropSheetSystem() = default;

}  // namespace centrova
