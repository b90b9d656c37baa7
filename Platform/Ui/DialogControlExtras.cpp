/*
 * Adds list selection, text search, input limits and folder choice to dialogs, finding each
 * control by its id and casting it to the widget type it needs. A missing control or one of
 * another type makes a call do nothing or answer an empty result. Text is converted between CP1252
 * and Qt strings at this border. The folder picker can be replaced by a hook that is shared by the
 * whole process.
 */
#include "DialogControlExtras.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "CDialog.h"
#include "DialogControls.h"

namespace torvi::ui {

namespace {

class RefusingValidator : public QValidator {
 public:
  RefusingValidator(QString refused, QObject* parent) : QValidator(parent), refused_(std::move(refused)) {}
  State validate(QString& input, int&) const override {
    // Invalid, unlike Intermediate, makes the edit reject the change at once, so a paste with one
    // refused character is dropped whole.
    for (const QChar c : refused_)
      if (input.contains(c)) return Invalid;
    return Acceptable;
  }

 private:
  QString refused_;
};

QLineEdit* LineEditOf(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
  // Null for a drop-down list that is not editable, and the callers then do nothing.
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
  return nullptr;
}

FolderPickerHook& PickerHook() {
  static FolderPickerHook hook;
  return hook;
}

}  // namespace

std::vector<int> GetListSelItems(const CDialog& dialog, int id, int maxItems) {
  std::vector<int> rows;
  auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(id));
  if (list == nullptr) return rows;
  // With rows 1, 3 and 5 selected and maxItems 2, the result is 1 and 3.
  for (int i = 0; i < list->count() && static_cast<int>(rows.size()) < maxItems; ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void SetListSel(CDialog& dialog, int id, int index, bool select) {
  auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(id));
  if (list == nullptr || index < 0 || index >= list->count()) return;
  // The Select flag adds the row to the selection instead of replacing it; the row also becomes
  // the current one.
  if (select) list->setCurrentRow(index, QItemSelectionModel::Select);
  else list->item(index)->setSelected(false);
}

void ClearListSelection(CDialog& dialog, int id) {
  auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(id));
  if (list == nullptr) return;
  // Holds back the selection notice that clearing would otherwise send to the dialog.
  const QSignalBlocker block(list);
  list->clearSelection();
  list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

int FindStringExact(const CDialog& dialog, int id, const std::string& text) {
  const QString wanted = FromCp1252(text);
  QWidget* w = dialog.GetDlgItem(id);
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->findText(wanted, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == wanted) return i;
  }
  return -1;
}

void SetRefusedCharacters(CDialog& dialog, int id, const std::string& chars) {
  // The edit owns the validator and frees it. Setting it does not change text already in the
  // field.
  if (QLineEdit* edit = LineEditOf(dialog.GetDlgItem(id)))
    edit->setValidator(new RefusingValidator(FromCp1252(chars), edit));
}

void LimitComboText(CDialog& dialog, int id, int chars) {
  // A limit of zero or less restores the edit's default maximum length.
  if (QLineEdit* edit = LineEditOf(dialog.GetDlgItem(id))) edit->setMaxLength(chars > 0 ? chars : 32767);
}

bool BrowseForFolder(CDialog* parent, const std::string& title, std::string& folder, const std::string& root) {
  // The hook is not given parent or root.
  if (PickerHook()) return PickerHook()(title, folder);
  QFileDialog picker(parent != nullptr ? parent->Widget() : nullptr, FromCp1252(title),
                     FromCp1252(root.empty() ? std::string("/") : root));
  picker.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
  picker.setFileMode(QFileDialog::Directory);
  picker.setAcceptMode(QFileDialog::AcceptOpen);
  // Cancelling leaves folder unchanged.
  if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return false;
  folder = ToCp1252(picker.selectedFiles().front());
  return true;
}

FolderPickerHook SetFolderPickerHook(FolderPickerHook hook) { return std::exchange(PickerHook(), std::move(hook)); }

}  // namespace torvi::ui
