/*
 * Keeps a menu as a list of items and answers questions about it by position or by command number.
 * Text, state and the enable and check changes go through Find, which searches nested popups when
 * given a command, while a position refers to this menu alone. Items can be added only between a
 * create call and DestroyMenu. TrackPopupMenu hands the menu to one runner shared by all menus.
 */
#include "CMenu.h"

namespace {
CMenu::PopupRunner& Runner() {
  // Built on first use, so a runner can be installed even while other static objects are being
  // initialised.
  static CMenu::PopupRunner runner;
  return runner;
}
}  // namespace

BOOL CMenu::CreateMenu() {
  items_.clear();
  created_ = TRUE;
  popup_ = FALSE;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  items_.clear();
  created_ = TRUE;
  popup_ = TRUE;
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  const BOOL was = created_;
  items_.clear();
  created_ = FALSE;
  return was;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
  if (!created_ || (flags & MF_POPUP)) return FALSE;
  Item item;
  item.flags = flags;
  if (!(flags & MF_SEPARATOR)) {
    item.id = id;
    item.text = text ? text : "";
  }
  items_.push_back(std::move(item));
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, CMenu* popup, const char* text) {
  // Find recurses into popups, so a menu that held itself would never finish a search.
  if (!created_ || !popup || popup == this) return FALSE;
  Item item;
  item.flags = flags | MF_POPUP;
  item.id = kMenuNotFound;
  item.text = text ? text : "";
  item.popup = popup;
  items_.push_back(std::move(item));
  return TRUE;
}

const CMenu::Item* CMenu::Find(UINT item, UINT flags) const {
  if (flags & MF_BYPOSITION) return item < items_.size() ? &items_[item] : nullptr;
  for (const Item& entry : items_) {
    // Popups are searched depth first and never match by their own id, so the first matching
    // command in menu order wins.
    if (entry.popup) {
      if (const Item* inner = entry.popup->Find(item, flags)) return inner;
    } else if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
      return &entry;
    }
  }
  return nullptr;
}

CMenu::Item* CMenu::Find(UINT item, UINT flags) {
  return const_cast<Item*>(static_cast<const CMenu*>(this)->Find(item, flags));
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) {
    if (item >= items_.size()) return FALSE;
    items_.erase(items_.begin() + item);
    return TRUE;
  }
  // Unlike Find, this looks for a command among the menu's own items only and passes over popups,
  // which can be removed by position.
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (!it->popup && !(it->flags & MF_SEPARATOR) && it->id == item) {
      items_.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return kMenuNotFound;
  const Item& item = items_[static_cast<std::size_t>(position)];
  if (item.popup) return kMenuNotFound;
  return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

int CMenu::GetMenuString(UINT item, std::string& out, UINT flags) const {
  const Item* found = Find(item, flags);
  out = found ? found->text : "";
  return static_cast<int>(out.size());
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return nullptr;
  return items_[static_cast<std::size_t>(position)].popup;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  const Item* found = Find(item, flags);
  return found ? found->flags : kMenuNotFound;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  Item* found = Find(item, enable & MF_BYPOSITION);
  if (!found) return kMenuNotFound;
  const UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
  // Only the two enable bits change: flags 0x9 (grayed, checked) with enable 0x2 become 0xA, and
  // 0x1 is returned. MF_ENABLED is 0, so it clears both bits.
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  Item* found = Find(item, check & MF_BYPOSITION);
  if (!found) return kMenuNotFound;
  const UINT previous = found->flags & MF_CHECKED;
  found->flags = (found->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
  if (!created_ || !Runner()) return 0;
  return Runner()(this, flags, x, y, owner);
}

void CMenu::SetPopupRunner(PopupRunner runner) { Runner() = std::move(runner); }
