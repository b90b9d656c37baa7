// What every option page shares: its template registered with the page, the caption from the
// string table, the "Set as defaults" box (1900, string 4020) with "Defaults" (1903, string 4021:
// the values stored in the profile) and "Reset" (1901, string 4022: the factory values), and the
// dispatch of control notices to the page's handlers. A page whose template has the two buttons
// the other way round names its own ids.
#pragma once

#include <cstddef>

#include "CPropertyPage.h"
#include "DialogTemplate.h"

class LibRegistry;

class CKalimoOptionPage : public CPropertyPage {
  DECLARE_RUNTIME_CLASS(CKalimoOptionPage, CPropertyPage)

 public:
  enum { IDC_KEEP_DEFAULT = 1900, IDC_RESET = 1901, IDC_DEFAULTS = 1903 };

  // Exchanged with the "Set as defaults" box.
  int keepAsDefault = 0;

  // The box's texts from the string table.
  BOOL OnInitDialog() override;
  // Reset and Defaults run the page's handlers.
  BOOL OnCommand(UINT id, UINT code) override;
  // Where the page has "Defaults" (string 4021, OnDefaults) and "Reset" (string 4022, OnReset).
  struct DefaultsButtons {
    int defaults = IDC_DEFAULTS;
    int reset = IDC_RESET;
  };
  virtual void OnReset() {}
  virtual void OnDefaults() {}

  // The box at the foot of a page of 280 dialog units across, after the page's own controls:
  // the check box's width, the buttons' top and the template's texts (the string table's
  // replace them when the page is shown) are the template's own.
  struct DefaultsBox {
    int checkWidth = 120;
    int buttonsTop = 259;
    const char* keepText = "";
    const char* defaultsText = "";
    const char* resetText = "";
    DefaultsButtons buttons;
  };
  static void AddDefaultsBox(DialogTemplate& t);
  static void AddDefaultsBox(DialogTemplate& t, const DefaultsBox& box);

 protected:
  // A page on a template the common dialogs have registered.
  CKalimoOptionPage(UINT templateId, UINT captionId);
  // A page on a template of the program's own, registered on first use.
  CKalimoOptionPage(UINT templateId, DialogTemplate (*makeTemplate)(), UINT captionId);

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
  // Set by a page whose template swaps the two buttons, before it is shown.
  DefaultsButtons buttons_;
};
