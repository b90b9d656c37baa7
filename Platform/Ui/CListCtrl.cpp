/*
 * Implements a report list as a light handle over a Qt tree widget. The handle stores nothing but
 * the widget pointer; columns, rows and alignments live in the ReportList, so several handles may
 * work on one control. Each operation first casts the pointer and gives up with an empty or
 * failure result when it is no such list. Columns must come before rows, since InsertItem refuses
 * a list without columns and aligns a row's cells by the columns present at that moment.
 */
#include "CListCtrl.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <vector>

#include "DialogControls.h"

namespace {

// The report view: a flat tree whose columns keep the alignment they were inserted with.
class ReportList : public QTreeWidget {
 public:
  explicit ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // A tree widget starts with one column; removing it makes the column count equal the number of
    // InsertColumn calls that succeeded.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
  }
  // One entry per column at the same index; InsertColumn must keep it in step because InsertItem
  // indexes it by column.
  std::vector<Qt::Alignment> alignments;
};

// The cast yields null both for a null pointer and for another kind of widget, so one test covers
// both.
ReportList* List(QWidget* control) { return dynamic_cast<ReportList*>(control); }

}  // namespace

Qt::Alignment torvi::ui::ListColumnAlignment(int format) {
  if (format == LVCFMT_RIGHT) return Qt::AlignRight | Qt::AlignVCenter;
  if (format == LVCFMT_CENTER) return Qt::AlignHCenter | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

CListCtrl::CListCtrl(QWidget* control) : control_(control) {}

BOOL CListCtrl::IsValid() const { return List(control_) != nullptr ? TRUE : FALSE; }

// Reads all headings and widths first, inserts the new column into these copies, then writes the
// whole header back, because Qt can only add a column at the end. With widths 50 and 80, inserting
// width 60 at column 1 gives 50, 60, 80. A position beyond the end is cut to the count, so callers
// should use the returned index.
int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  ReportList* list = List(control_);
  if (list == nullptr || column < 0) return -1;
  const int count = list->columnCount();
  if (column > count) column = count;
  QTreeWidgetItem* head = list->headerItem();
  QStringList headings;
  for (int c = 0; c < count; ++c) headings << head->text(c);
  headings.insert(column, torvi::ui::FromCp1252(heading != nullptr ? heading : ""));
  list->alignments.insert(list->alignments.begin() + column, torvi::ui::ListColumnAlignment(format));
  std::vector<int> widths;
  for (int c = 0; c < count; ++c) widths.push_back(list->columnWidth(c));
  widths.insert(widths.begin() + column, width);
  list->setColumnCount(count + 1);
  list->setHeaderLabels(headings);
  for (int c = 0; c <= count; ++c) {
    head->setTextAlignment(c, list->alignments[c]);
    // A negative width, the default -1 included, fits the column to its contents.
    if (widths[c] >= 0) list->setColumnWidth(c, widths[c]);
    else list->resizeColumnToContents(c);
  }
  return column;
}

int CListCtrl::GetColumnCount() const {
  ReportList* list = List(control_);
  return list != nullptr ? list->columnCount() : 0;
}

std::string CListCtrl::GetColumnHeading(int column) const {
  ReportList* list = List(control_);
  if (list == nullptr || column < 0 || column >= list->columnCount()) return std::string();
  return torvi::ui::ToCp1252(list->headerItem()->text(column));
}

int CListCtrl::GetColumnWidth(int column) const {
  ReportList* list = List(control_);
  return list != nullptr && column >= 0 && column < list->columnCount() ? list->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  ReportList* list = List(control_);
  if (list == nullptr || column < 0 || column >= list->columnCount()) return FALSE;
  if (width == LVSCW_AUTOSIZE) list->resizeColumnToContents(column);
  else list->setColumnWidth(column, width);
  return TRUE;
}

int CListCtrl::InsertItem(int row, const char* text) {
  ReportList* list = List(control_);
  if (list == nullptr || list->columnCount() == 0) return -1;
  const int count = list->topLevelItemCount();
  // A negative row also appends: -1 in a list of 3 rows becomes row 3.
  if (row < 0 || row > count) row = count;
  auto* item = new QTreeWidgetItem();
  for (int c = 0; c < list->columnCount(); ++c) item->setTextAlignment(c, list->alignments[c]);
  item->setText(0, torvi::ui::FromCp1252(text != nullptr ? text : ""));
  list->insertTopLevelItem(row, item);
  return row;
}

BOOL CListCtrl::SetItemText(int row, int column, const char* text) {
  ReportList* list = List(control_);
  if (list == nullptr || column < 0 || column >= list->columnCount()) return FALSE;
  // Qt returns null for a row out of range, so the row needs no check of its own.
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (item == nullptr) return FALSE;
  item->setText(column, torvi::ui::FromCp1252(text != nullptr ? text : ""));
  return TRUE;
}

std::string CListCtrl::GetItemText(int row, int column) const {
  ReportList* list = List(control_);
  if (list == nullptr || column < 0 || column >= list->columnCount()) return std::string();
  QTreeWidgetItem* item = list->topLevelItem(row);
  return item != nullptr ? torvi::ui::ToCp1252(item->text(column)) : std::string();
}

BOOL CListCtrl::DeleteAllItems() {
  ReportList* list = List(control_);
  if (list == nullptr) return FALSE;
  list->clear();
  return TRUE;
}

int CListCtrl::GetItemCount() const {
  ReportList* list = List(control_);
  return list != nullptr ? list->topLevelItemCount() : 0;
}

int CListCtrl::GetFocusedItem() const {
  ReportList* list = List(control_);
  if (list == nullptr || list->currentItem() == nullptr) return -1;
  return list->indexOfTopLevelItem(list->currentItem());
}

void CListCtrl::SelectItem(int row) {
  ReportList* list = List(control_);
  if (list == nullptr) return;
  // Making the row current emits currentItemChanged, which runs the notify given to MakeControl; a
  // row that is already current causes no new notice.
  if (QTreeWidgetItem* item = list->topLevelItem(row)) list->setCurrentItem(item);
}

QWidget* CListCtrl::MakeControl(QWidget* parent, const std::function<void()>& notify) {
  auto* list = new ReportList(parent);
  QObject::connect(list, &QTreeWidget::currentItemChanged, parent,
                   [notify](QTreeWidgetItem* current, QTreeWidgetItem*) {
                     // There is no current row when the focus is lost altogether, for instance in
                     // an emptied list; that is not reported.
                     if (current != nullptr) notify();
                   });
  return list;
}
