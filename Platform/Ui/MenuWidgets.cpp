/*
 * Builds Qt menus from CMenu trees and brings actions and tree to the same state. FillMenuWidget
 * has to run first: it tags each command's action with its number, and RefreshMenuWidget finds the
 * actions by that tag. RunPopupMenu does both on a temporary menu and reads the chosen command
 * from the same tag; InstallPopupMenus makes it the runner CMenu uses for popups.
 */
#include "MenuWidgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include "CCmdUI.h"
#include "CFrameWnd.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "DialogControls.h"

namespace torvi::ui {

namespace {

const char* const kCommandProperty = "torviCommand";
// Marks the actions RefreshMenuWidget made itself, which are the ones it may delete.
const char* const kRecentProperty = "torviRecent";

// "&1 name": the file's name alone keeps the menu narrow; the tip shows the whole path.
QString RecentText(std::size_t index, const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  QString text = QString("&%1 ").arg(index + 1);
  // Ampersands in the name are doubled so that only the digit becomes the mnemonic: index 0 with
  // "/tmp/a&b.txt" gives "&1 a&&b.txt".
  return text + FromCp1252(name).replace('&', "&&");
}

}  // namespace

// Without a line break, find gives npos and the whole text is the prompt, while ShortNameOf
// returns an empty name.
std::string PromptOf(const std::string& commandText) { return commandText.substr(0, commandText.find('\n')); }

std::string ShortNameOf(const std::string& commandText) {
  const std::size_t end = commandText.find('\n');
  return end == std::string::npos ? std::string() : commandText.substr(end + 1);
}

UINT CommandOf(const QAction* action) {
  if (action == nullptr) return 0;
  const QVariant value = action->property(kCommandProperty);
  return value.isValid() ? value.toUInt() : 0;
}

void FillMenuWidget(QMenu* target, CMenu* menu, const CommandTextSource& texts) {
  if (target == nullptr || menu == nullptr) return;
  for (const CMenu::Item& item : menu->Items()) {
    if (item.flags & MF_SEPARATOR) {
      target->addSeparator();
      continue;
    }
    if (item.popup != nullptr) {
      QMenu* sub = target->addMenu(FromCp1252(item.text));
      // The popup's own action gets no command number, so a refresh of the parent passes over it
      // and its items; a submenu needs a refresh of its own.
      FillMenuWidget(sub, item.popup, texts);
      continue;
    }
    // The text after the tab is the key's name: QMenu shows it in its own column.
    QAction* action = target->addAction(FromCp1252(item.text));
    action->setProperty(kCommandProperty, item.id);
    action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    // An unchecked item is left not checkable, since Qt would otherwise tick it by itself on a
    // click.
    action->setCheckable((item.flags & MF_CHECKED) != 0);
    action->setChecked((item.flags & MF_CHECKED) != 0);
    if (texts) action->setStatusTip(FromCp1252(PromptOf(texts(item.id))));
  }
}

void RefreshMenuWidget(QMenu* target, CMenu* menu, const CommandRule& rule,
                       const std::vector<std::string>& recentFiles) {
  if (target == nullptr || menu == nullptr) return;
  // Entries of the previous refresh go first, or they would pile up each time. actions() returns a
  // copy of the list, so removing and inserting during these loops is harmless.
  for (QAction* action : target->actions()) {
    if (action->property(kRecentProperty).toBool()) {
      target->removeAction(action);
      delete action;
    }
  }
  for (QAction* action : target->actions()) {
    const UINT id = CommandOf(action);
    if (id == 0 || action->menu() != nullptr) continue;
    if (id == ID_FILE_MRU_FIRST) {
      // The placeholder shows, greyed, only while there is no recent file.
      action->setVisible(recentFiles.empty());
      action->setEnabled(false);
      // Inserting each entry before the placeholder keeps the files in order. Entry i gets the
      // command ID_FILE_MRU_FIRST + i, and the bound stops the numbers from running past
      // ID_FILE_MRU_LAST.
      for (std::size_t i = 0; i < recentFiles.size() && i <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++i) {
        auto* recent = new QAction(RecentText(i, recentFiles[i]), target);
        recent->setProperty(kCommandProperty, static_cast<UINT>(ID_FILE_MRU_FIRST + i));
        recent->setProperty(kRecentProperty, true);
        recent->setStatusTip(FromCp1252(recentFiles[i]));
        target->insertAction(action, recent);
      }
      continue;
    }
    CCmdUI state(id);
    // When the rule gives no answer, both the action and the tree stay as they are.
    if (!rule || !rule(&state)) continue;
    menu->EnableMenuItem(id, MF_BYCOMMAND | (state.IsEnabled() ? MF_ENABLED : MF_GRAYED));
    menu->CheckMenuItem(id, MF_BYCOMMAND | (state.GetCheck() ? MF_CHECKED : 0));
    action->setEnabled(state.IsEnabled() != FALSE);
    action->setCheckable(state.GetCheck() != 0 || state.IsRadio());
    action->setChecked(state.GetCheck() != 0);
  }
}

UINT RunPopupMenu(CMenu* popup, int x, int y, CWnd* owner) {
  QWidget* widget = owner != nullptr ? owner->Widget() : nullptr;
  if (popup == nullptr || widget == nullptr) return 0;
  CWinApp* app = CWinApp::GetApp();
  CFrameWnd* frame = app != nullptr ? app->m_pMainWnd : nullptr;
  QMenu menu(widget);
  FillMenuWidget(&menu, popup, [frame](UINT id) { return frame ? frame->GetCommandString(id) : std::string(); });
  RefreshMenuWidget(&menu, popup, [frame](CCmdUI* state) { return frame ? frame->OnUpdateCmdUI(state) : FALSE; },
                    {});
  // exec blocks until the menu closes and yields null when nothing was chosen, which CommandOf
  // turns into 0.
  return CommandOf(menu.exec(widget->mapToGlobal(QPoint(x, y))));
}

}  // namespace torvi::ui

void InstallPopupMenus() {
  CMenu::SetPopupRunner([](CMenu* popup, UINT, int x, int y, CWnd* owner) {
    return torvi::ui::RunPopupMenu(popup, x, y, owner);
  });
}
