// Menu trees shown as Qt menus: each action carries its command number, and the states come
// from a rule asked when the menu is about to open (the tree is kept in step, so what a user
// sees and what the program reads agree). Only the platform layer includes this file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "WinTypes.h"

class CCmdUI;
class CMenu;
class CWnd;
class QAction;
class QMenu;
class QWidget;

namespace torvi::ui {

using CommandRule = std::function<BOOL(CCmdUI* state)>;
using CommandTextSource = std::function<std::string(UINT id)>;

// Appends the tree's items to the Qt menu; prompts (the first line of the command's text)
// become status tips. The placeholder of the recent files (57616) stays until refreshed.
void FillMenuWidget(QMenu* target, CMenu* menu, const CommandTextSource& texts);
// States of the menu's own items from the rule, written to the actions and to the tree; an
// item without a rule keeps the tree's state. The recent files replace their placeholder.
void RefreshMenuWidget(QMenu* target, CMenu* menu, const CommandRule& rule,
                       const std::vector<std::string>& recentFiles);
// A command's text is "prompt\nshort name": the status-bar prompt, and the button's name.
std::string PromptOf(const std::string& commandText);
std::string ShortNameOf(const std::string& commandText);
// The command of an action; 0 for a separator or a popup.
UINT CommandOf(const QAction* action);
// Shows a popup at (x, y) of the owner's client area and returns the chosen command, or 0.
UINT RunPopupMenu(CMenu* popup, int x, int y, CWnd* owner);

}  // namespace torvi::ui
