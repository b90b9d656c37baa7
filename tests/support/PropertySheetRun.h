// Runs settings pages the way the programs show them: in the suite's property sheet, modal, with
// the given steps played while it is on screen. For GUI tests only.
#pragma once

#include <functional>
#include <vector>

#include "KalimoDlgPropertySheet.h"

namespace torvi::test {

// Shows a sheet already filled with its pages; the steps close it (OK, Cancel) as the user would.
inline int RunSheet(CPropertySheet& sheet, const std::function<void(CPropertySheet&)>& steps) {
  CPropertySheet::SetModalHook(steps);
  const int result = sheet.DoModal();
  CPropertySheet::SetModalHook(nullptr);
  return result;
}

// The "Options" sheet a program opens with no page chosen, holding the given pages in order.
inline int RunSheet(const std::vector<CPropertyPage*>& pages, const std::function<void(CPropertySheet&)>& steps) {
  CDlgKalimoPropertySheet sheet("Options", nullptr, -1, 0, 0);
  for (CPropertyPage* page : pages) sheet.AddPage(page);
  return RunSheet(sheet, steps);
}

inline int RunSheet(CPropertyPage& page, const std::function<void(CPropertySheet&)>& steps) {
  return RunSheet(std::vector<CPropertyPage*>{&page}, steps);
}

}  // namespace torvi::test
