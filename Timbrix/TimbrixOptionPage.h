// What the program's three option pages share: their template registered with the page, the
// caption from the string table, the "Set as defaults" box (1900) with "Reset" (1901) and
// "Defaults" (1903), and the dispatch of control notices to the page's handlers.
#pragma once

#include <cstddef>

#include "CPropertyPage.h"
#include "DialogTemplate.h"

class LibRegistry;

class TimbrixOptionPage : public CPropertyPage {
  DECLARE_RUNTIME_CLASS(TimbrixOptionPage, CPropertyPage)

 public:
  enum { IDC_KEEP_DEFAULT = 1900, IDC_RESET = 1901, IDC_DEFAULTS = 1903 };

  // Exchanged with the "Set as defaults" box.
  int keepAsDefault = 0;

 protected:
  TimbrixOptionPage(UINT templateId, DialogTemplate (*makeTemplate)(), UINT captionId);

  // A control's notice and the handler it runs.
  template <class Page>
  struct Command {
    int id;
    UINT code;
    void (Page::*run)();
  };
  template <class Page, std::size_t N>
  static BOOL RunCommand(Page* page, const Command<Page> (&commands)[N], UINT id, UINT code) {
    for (const Command<Page>& c : commands) {
      if (c.id != static_cast<int>(id) || c.code != code) continue;
      (page->*c.run)();
      return TRUE;
    }
    return FALSE;
  }

  // Shows the values again after Reset or Defaults, keeping the "Set as defaults" box as the
  // user left it.
  void Refill();
  // After the defaults have been stored: the box is unticked.
  void DefaultsStored();

  LibRegistry* registry_ = nullptr;
};
