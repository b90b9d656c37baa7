/*
 * Shows a view as a Qt list: a QListWidget in icon mode, or the tree made by CListCtrl in report
 * mode. The control is made on demand by OuterWidget, once the view has a window, and the style is
 * fixed from then on. The view's own window becomes a hidden child of the control and passes its
 * keyboard focus to it. Selection changes, double clicks, Enter and heading clicks flow from Qt to
 * the virtual handlers, while the query methods pick their branch by which control exists. Texts
 * are Windows-1252 outside and Unicode inside Qt, converted on each crossing.
 */
#include "CListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <vector>

#include "CImageList.h"
#include "Cp1252.h"
#include "DialogControls.h"
#include "ResourceImages.h"

namespace {

constexpr int kIconSize = 32;
// Item data slot for the image index, kept beside the icon because an icon cannot tell which index
// it came from; -1 means no image.
constexpr int kImageRole = Qt::UserRole + 1;

// A row of report mode: its value, and its texts kept or asked of the view when shown.
class ReportItem : public QTreeWidgetItem {
 public:
  ReportItem(CListView* owner, bool onRequest, LPARAM data) : owner_(owner), onRequest_(onRequest), data_(data) {}
  LPARAM Data() const { return data_; }
  // A row given on request stores no text: each read of the display text asks the owner, so
  // OnGetItemText may run often and should be quick. The row number is looked up at that moment
  // and so stays right after insertions and sorting. An item outside a tree, as during SortItems,
  // has no row number and falls back to the stored data.
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole && onRequest_ && treeWidget() != nullptr) {
      const int row = treeWidget()->indexOfTopLevelItem(const_cast<ReportItem*>(this));
      return QString::fromStdString(torvi::Cp1252ToUtf8(owner_->OnGetItemText(row, column, data_)));
    }
    return QTreeWidgetItem::data(column, role);
  }

 private:
  CListView* owner_;
  bool onRequest_;
  LPARAM data_;
};

// Double clicks on the list's viewport (items and empty space) and Enter on the list.
class ListEvents : public QObject {
 public:
  // The list is the parent, so Qt deletes the filter together with it.
  ListEvents(CListView* owner, QAbstractItemView* list)
      : QObject(list), owner_(owner), list_(list), viewport_(list->viewport()) {}

 protected:
  // Compares the receiver by identity only: events still come while the list is being destroyed.
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (receiver == viewport_ && e->type() == QEvent::MouseButtonDblClick) {
      // The press before the double click has selected what lies under the mouse.
      const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
      // The point is stored before the handler runs, so that OnDblClk can read it through
      // GetLastDblClkPoint. Returning true then keeps the event from Qt's own double-click
      // handling.
      owner_->NoteDblClk(CPoint(at.x(), at.y()));
      owner_->OnDblClk();
      return true;
    }
    if (receiver == list_ && e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      // Key_Return is the main key and Key_Enter the one on the keypad.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        owner_->OnReturn();
        return true;
      }
    }
    return false;
  }

 private:
  CListView* owner_;
  const QObject* list_;
  const QObject* viewport_;
};

}  // namespace

// State of the Qt side. At most one of widget and report is set, depending on the style. Both are
// QPointers, which turn null when Qt deletes the control along with its parent. The two image
// lists are borrowed from the caller and are not deleted here.
struct CListView::List {
  QPointer<QListWidget> widget;
  QPointer<QTreeWidget> report;
  // The format of each report column at the column's index, in step with the control's columns.
  std::vector<int> formats;
  std::vector<QIcon> images;
  CImageList* normalList = nullptr;
  CImageList* smallList = nullptr;
};

CListView::CListView() : list_(std::make_unique<List>()) {}

// A control deletes its children, and the view's window is one of them, so the window must be
// detached before the control goes or it would be destroyed twice.
CListView::~CListView() {
  // The view's own window is the base's to destroy: take it out of the list first.
  if (Widget() != nullptr && !list_->widget.isNull() && Widget()->parentWidget() == list_->widget)
    Widget()->setParent(nullptr);
  if (Widget() != nullptr && !list_->report.isNull() && Widget()->parentWidget() == list_->report)
    Widget()->setParent(nullptr);
  // If Qt has already deleted the control, the pointer is null and the delete does nothing.
  delete list_->widget.data();
  delete list_->report.data();
}

BOOL CListView::SetViewStyle(DWORD style) {
  if (!list_->widget.isNull() || !list_->report.isNull()) return FALSE;
  style_ = style;
  return TRUE;
}

void CListView::MakeReport() {
  if (!list_->report.isNull()) return;
  QWidget* window = Widget();
  // The notify is empty because this view reports selection changes through the selection model
  // below, not focus changes.
  QWidget* control = CListCtrl::MakeControl(window, [] {});
  auto* list = static_cast<QTreeWidget*>(control);
  // The control starts as a child of the window and must move up to the window's parent first;
  // only then can the window become the control's child without forming a cycle.
  list->setParent(window != nullptr ? window->parentWidget() : nullptr);
  list->setIconSize(QSize(16, 16));
  list->header()->setSectionsClickable(true);
  if (window != nullptr) {
    window->setParent(list);
    window->hide();
    window->setFocusProxy(list);
  }
  auto* events = new ListEvents(this, list);
  list->installEventFilter(events);
  list->viewport()->installEventFilter(events);
  QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [this](int column) { OnColumnClick(column); });
  // A selected row brings one index per column, so only column 0 is counted, giving one notice per
  // row. Moving from row 2 to row 5 calls OnItemChanged(2, 0, LVIS_SELECTED) and then
  // OnItemChanged(5, LVIS_SELECTED, 0): the loss comes before the gain.
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                   [this](const QItemSelection& selected, const QItemSelection& deselected) {
                     for (const QModelIndex& index : deselected.indexes())
                       if (index.column() == 0) OnItemChanged(index.row(), 0, LVIS_SELECTED);
                     for (const QModelIndex& index : selected.indexes())
                       if (index.column() == 0) OnItemChanged(index.row(), LVIS_SELECTED, 0);
                   });
  list_->report = list;
}

// Makes the control for the chosen style, and does nothing when it already exists, so it can be
// called before each use.
void CListView::MakeList() {
  if (style_ == LVS_REPORT) {
    MakeReport();
    return;
  }
  if (!list_->widget.isNull()) return;
  QWidget* window = Widget();
  auto* list = new QListWidget(window != nullptr ? window->parentWidget() : nullptr);
  list->setViewMode(QListView::IconMode);
  // Automatic arrangement: the icons flow again whenever the view's width changes.
  list->setResizeMode(QListView::Adjust);
  // Static movement keeps the user from dragging icons out of the arrangement.
  list->setMovement(QListView::Static);
  list->setWrapping(true);
  list->setIconSize(QSize(kIconSize, kIconSize));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setWordWrap(true);
  list->setGridSize(QSize(96, 64));
  if (window != nullptr) {
    // The base's window stays out of sight; the keyboard focus given to it goes to the list.
    window->setParent(list);
    window->hide();
    window->setFocusProxy(list);
  }
  auto* events = new ListEvents(this, list);
  list->installEventFilter(events);
  list->viewport()->installEventFilter(events);
  // The icon list has a single column, so each index is already one item and needs no column test.
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                   [this](const QItemSelection& selected, const QItemSelection& deselected) {
                     for (const QModelIndex& index : deselected.indexes()) OnItemChanged(index.row(), 0, LVIS_SELECTED);
                     for (const QModelIndex& index : selected.indexes()) OnItemChanged(index.row(), LVIS_SELECTED, 0);
                   });
  list_->widget = list;
}

// Null as long as the view has no window; InsertItem and InsertColumn rely on this both to make
// the control and to fail with -1 when they cannot.
QWidget* CListView::OuterWidget() {
  if (Widget() == nullptr) return nullptr;
  MakeList();
  if (style_ == LVS_REPORT) return list_->report;
  return list_->widget;
}

void CListView::OnDraw(CDC*) {}

int CListView::AddImage(const torvi::sys::ResourceTable& table, UINT id) {
  const QImage image = torvi::ui::IconResource(table, id, kIconSize);
  if (image.isNull()) return -1;
  // These images serve InsertItem only while no normal image list is attached.
  list_->images.emplace_back(QPixmap::fromImage(image));
  return static_cast<int>(list_->images.size()) - 1;
}

int CListView::GetImageCount() const { return static_cast<int>(list_->images.size()); }

CImageList* CListView::SetImageList(CImageList* list, int type) {
  // Any type other than LVSIL_SMALL means the normal list, here and in GetImageList. The slot is a
  // reference, so assigning to it changes the stored pointer.
  CImageList*& slot = type == LVSIL_SMALL ? list_->smallList : list_->normalList;
  CImageList* previous = slot;
  slot = list;
  return previous;
}

CImageList* CListView::GetImageList(int type) const {
  return type == LVSIL_SMALL ? list_->smallList : list_->normalList;
}

int CListView::InsertItem(int index, const char* text, int image, LPARAM data) {
  if (style_ != LVS_REPORT || OuterWidget() == nullptr) return -1;
  QTreeWidget* list = list_->report;
  const int row = index < 0 || index > list->topLevelItemCount() ? list->topLevelItemCount() : index;
  // The marker is recognised by its address alone; it points to no text and must not be read as a
  // string.
  const bool onRequest = text == LPSTR_TEXTCALLBACK;
  auto* item = new ReportItem(this, onRequest, data);
  for (int c = 0; c < list->columnCount(); ++c)
    item->setTextAlignment(c, torvi::ui::ListColumnAlignment(list_->formats[c]));
  if (!onRequest) item->setText(0, QString::fromStdString(torvi::Cp1252ToUtf8(text != nullptr ? text : "")));
  bool hasImage = false;
  if (const CImageList* images = list_->smallList) {
    // An index outside the small list is not an error: the row gets no icon and records -1.
    hasImage = image >= 0 && image < images->GetImageCount();
    if (hasImage) item->setIcon(0, QIcon(QPixmap::fromImage(images->GetImage(image))));
  }
  item->setData(0, kImageRole, hasImage ? image : -1);
  list->insertTopLevelItem(row, item);
  return row;
}

int CListView::InsertColumn(int column, const char* heading, int format, int width) {
  if (style_ != LVS_REPORT || OuterWidget() == nullptr) return -1;
  // Works through a temporary CListCtrl on the same tree. The returned index is used for formats,
  // not the requested one, because the position may have been cut: column 9 in a list of 2 becomes
  // 2.
  const int at = CListCtrl(list_->report).InsertColumn(column, heading, format, width);
  if (at >= 0) list_->formats.insert(list_->formats.begin() + at, format);
  return at;
}

// Before the report exists the handle holds null, so this and the next two getters answer 0 or an
// empty text.
int CListView::GetColumnCount() const { return CListCtrl(list_->report).GetColumnCount(); }

std::string CListView::GetColumnHeading(int column) const { return CListCtrl(list_->report).GetColumnHeading(column); }

int CListView::GetColumnWidth(int column) const { return CListCtrl(list_->report).GetColumnWidth(column); }

int CListView::GetColumnFormat(int column) const {
  return column >= 0 && column < static_cast<int>(list_->formats.size()) ? list_->formats[static_cast<std::size_t>(column)]
                                                                          : LVCFMT_LEFT;
}

std::string CListView::GetItemText(int item, int column) const {
  // The two GetItemText overloads refer to each other. This one passes on only without a report,
  // and the other only with one, so the calls cannot go round in circles.
  if (list_->report.isNull()) return column == 0 ? GetItemText(item) : std::string();
  QTreeWidgetItem* row = list_->report->topLevelItem(item);
  if (row == nullptr || column < 0 || column >= list_->report->columnCount()) return {};
  // Reading through the virtual data() makes rows given on request ask OnGetItemText here too.
  return torvi::Utf8ToCp1252(row->data(column, Qt::DisplayRole).toString().toStdString());
}

LPARAM CListView::GetItemData(int item) const {
  if (list_->report.isNull()) return 0;
  // The cast holds because InsertItem adds only ReportItem rows. Rows must not be added to this
  // tree through CListCtrl::InsertItem, which makes plain items.
  const auto* row = static_cast<const ReportItem*>(list_->report->topLevelItem(item));
  return row != nullptr ? row->Data() : 0;
}

// Sorts outside the control: takes all rows out, orders them by their data values and adds them
// back. With values 3, 1, 2 and an ascending compare the rows return as 1, 2, 3. The compare
// function must order values consistently, as std::stable_sort requires.
BOOL CListView::SortItems(CompareFunc compare, LPARAM sortData) {
  if (list_->report.isNull() || compare == nullptr) return FALSE;
  QTreeWidget* list = list_->report;
  // The focused and selected items are noted before the rows leave the tree. Taking a row out does
  // not delete it, so these pointers stay good for restoring both afterwards.
  QTreeWidgetItem* current = list->currentItem();
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  std::vector<ReportItem*> rows;
  while (list->topLevelItemCount() > 0) rows.push_back(static_cast<ReportItem*>(list->takeTopLevelItem(0)));
  std::stable_sort(rows.begin(), rows.end(), [&](const ReportItem* a, const ReportItem* b) {
    return compare(a->Data(), b->Data(), sortData) < 0;
  });
  for (ReportItem* row : rows) list->addTopLevelItem(row);
  // Taking the rows out lost the selection: the same rows are selected again.
  if (current != nullptr) list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  // Selecting again goes through the selection model, so OnItemChanged is called for these rows
  // with their new positions.
  for (QTreeWidgetItem* row : selected) row->setSelected(true);
  return TRUE;
}

// Takes viewport coordinates, the same as GetLastDblClkPoint gives, so that point can be passed in
// to find the row that was double-clicked.
int CListView::HitTest(CPoint point) const {
  if (list_->report.isNull()) {
    if (list_->widget.isNull()) return -1;
    QListWidgetItem* item = list_->widget->itemAt(QPoint(point.x, point.y));
    return item != nullptr ? list_->widget->row(item) : -1;
  }
  QTreeWidgetItem* item = list_->report->itemAt(QPoint(point.x, point.y));
  return item != nullptr ? list_->report->indexOfTopLevelItem(item) : -1;
}

void CListView::OnColumnClick(int) {}

// Without an override, rows given on request show empty texts.
std::string CListView::OnGetItemText(int, int, LPARAM) { return {}; }

int CListView::InsertItem(int index, const char* text, int image) {
  // In report mode the item goes to the other overload with a data value of 0.
  if (style_ == LVS_REPORT) return InsertItem(index, text, image, 0);
  if (OuterWidget() == nullptr) return -1;
  QListWidget* list = list_->widget;
  const int row = index < 0 || index > list->count() ? list->count() : index;
  auto* item = new QListWidgetItem(QString::fromStdString(torvi::Cp1252ToUtf8(text != nullptr ? text : "")));
  item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
  bool hasImage = false;
  // An attached list replaces the AddImage pictures entirely: if it holds 3 images, image 5 shows
  // nothing and is recorded as -1, even when AddImage has supplied that many.
  if (const CImageList* images = list_->normalList) {
    hasImage = image >= 0 && image < images->GetImageCount();
    if (hasImage) item->setIcon(QIcon(QPixmap::fromImage(images->GetImage(image))));
  } else {
    hasImage = image >= 0 && image < static_cast<int>(list_->images.size());
    if (hasImage) item->setIcon(list_->images[static_cast<std::size_t>(image)]);
  }
  item->setData(kImageRole, hasImage ? image : -1);
  list->insertItem(row, item);
  return row;
}

BOOL CListView::DeleteAllItems() {
  if (!list_->report.isNull()) {
    // Only the rows go; the columns stay, so formats still matches them.
    list_->report->clear();
    return TRUE;
  }
  if (list_->widget.isNull()) return FALSE;
  list_->widget->clear();
  return TRUE;
}

int CListView::GetItemCount() const {
  if (!list_->report.isNull()) return list_->report->topLevelItemCount();
  return list_->widget.isNull() ? 0 : list_->widget->count();
}

std::string CListView::GetItemText(int item) const {
  if (!list_->report.isNull()) return GetItemText(item, 0);
  if (list_->widget.isNull() || list_->widget->item(item) == nullptr) return {};
  return torvi::Utf8ToCp1252(list_->widget->item(item)->text().toStdString());
}

int CListView::GetItemImage(int item) const {
  if (!list_->report.isNull()) {
    QTreeWidgetItem* row = list_->report->topLevelItem(item);
    // Gives the index recorded at insertion, which is already -1 when the image did not exist.
    return row != nullptr ? row->data(0, kImageRole).toInt() : -1;
  }
  if (list_->widget.isNull() || list_->widget->item(item) == nullptr) return -1;
  return list_->widget->item(item)->data(kImageRole).toInt();
}

int CListView::GetSelectedItem() const {
  if (!list_->report.isNull()) {
    // The first selected row in the list's order.
    for (int row = 0; row < list_->report->topLevelItemCount(); ++row)
      if (list_->report->topLevelItem(row)->isSelected()) return row;
    return -1;
  }
  if (list_->widget.isNull()) return -1;
  const QList<QListWidgetItem*> selected = list_->widget->selectedItems();
  return selected.isEmpty() ? -1 : list_->widget->row(selected.front());
}

// Any index without an item clears the selection, not just -1. Otherwise the item becomes both
// current and the only selected one, and the change reaches OnItemChanged just as a click does.
void CListView::SelectItem(int item) {
  if (!list_->report.isNull()) {
    QTreeWidgetItem* row = list_->report->topLevelItem(item);
    if (row == nullptr) {
      list_->report->clearSelection();
      return;
    }
    list_->report->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return;
  }
  if (list_->widget.isNull()) return;
  if (item < 0 || item >= list_->widget->count()) {
    list_->widget->clearSelection();
    return;
  }
  list_->widget->setCurrentRow(item, QItemSelectionModel::ClearAndSelect);
}

// The notices do nothing by default, so a subclass overrides only those it needs.
void CListView::OnItemChanged(int, UINT, UINT) {}

void CListView::OnDblClk() {}

void CListView::OnReturn() {}
