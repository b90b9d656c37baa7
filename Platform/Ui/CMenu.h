// A menu as a small tree of items (texts, command numbers, separators, popups, states), held
// without widgets so the menu rules can be checked anywhere; a renderer shows it on screen.
// A parent does not own its popups: whoever created a popup deletes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "WinTypes.h"

class CWnd;

constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT kMenuNotFound = 0xFFFFFFFFu;

class CMenu {
 public:
  struct Item {
    UINT flags = MF_STRING;
    UINT id = 0;
    std::string text;
    CMenu* popup = nullptr;
  };
  // Shows a popup at (x, y) in the owner's client area; returns the chosen command or 0.
  using PopupRunner = std::function<UINT(CMenu* popup, UINT flags, int x, int y, CWnd* owner)>;

  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  BOOL IsCreated() const { return created_; }
  BOOL IsPopup() const { return popup_; }

  BOOL AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
  BOOL AppendMenu(UINT flags, CMenu* popup, const char* text);
  BOOL DeleteMenu(UINT item, UINT flags);
  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  // The command of the item at a position: 0 for a separator, kMenuNotFound for a popup.
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT item, std::string& out, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  // The item's flags, kMenuNotFound when there is no such item.
  UINT GetMenuState(UINT item, UINT flags) const;
  // Returns the previous enable state, kMenuNotFound when there is no such item.
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT CheckMenuItem(UINT item, UINT check);
  const std::vector<Item>& Items() const { return items_; }

  // Without an installed runner (headless) nothing is shown and 0 comes back.
  UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
  static void SetPopupRunner(PopupRunner runner);

 private:
  // The index of the item, by position or by command (searching popups too); -1 when absent.
  Item* Find(UINT item, UINT flags);
  const Item* Find(UINT item, UINT flags) const;

  BOOL created_ = FALSE;
  BOOL popup_ = FALSE;
  std::vector<Item> items_;
};

// Shows the popups of TrackPopupMenu as real menus at the mouse (the event loop of a program
// installs it; tests keep the headless default).
void InstallPopupMenus();
