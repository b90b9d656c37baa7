#include "CListView.h"

#include <QEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <vector>

#include "CImageList.h"
#include "Cp1252.h"
#include "ResourceImages.h"

namespace {

constexpr int kIconSize = 32;
constexpr int kImageRole = Qt::UserRole + 1;

// Double clicks on the list's viewport (items and empty space) and Enter on the list.
class ListEvents : public QObject {
 public:
  ListEvents(CListView* owner, QListWidget* list)
      : QObject(list), owner_(owner), list_(list), viewport_(list->viewport()) {}

 protected:
  // Compares the receiver by identity only: events still come while the list is being destroyed.
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (receiver == viewport_ && e->type() == QEvent::MouseButtonDblClick) {
      // The press before the double click has selected what lies under the mouse.
      owner_->OnDblClk();
      return true;
    }
    if (receiver == list_ && e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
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

struct CListView::List {
  QPointer<QListWidget> widget;
  std::vector<QIcon> images;
  CImageList* normalList = nullptr;
  CImageList* smallList = nullptr;
};

CListView::CListView() : list_(std::make_unique<List>()) {}

CListView::~CListView() {
  // The view's own window is the base's to destroy: take it out of the list first.
  if (Widget() != nullptr && !list_->widget.isNull() && Widget()->parentWidget() == list_->widget)
    Widget()->setParent(nullptr);
  delete list_->widget.data();
}

void CListView::MakeList() {
  if (!list_->widget.isNull()) return;
  QWidget* window = Widget();
  auto* list = new QListWidget(window != nullptr ? window->parentWidget() : nullptr);
  list->setViewMode(QListView::IconMode);
  // Automatic arrangement: the icons flow again whenever the view's width changes.
  list->setResizeMode(QListView::Adjust);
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
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                   [this](const QItemSelection& selected, const QItemSelection& deselected) {
                     for (const QModelIndex& index : deselected.indexes()) OnItemChanged(index.row(), 0, LVIS_SELECTED);
                     for (const QModelIndex& index : selected.indexes()) OnItemChanged(index.row(), LVIS_SELECTED, 0);
                   });
  list_->widget = list;
}

QWidget* CListView::OuterWidget() {
  if (Widget() == nullptr) return nullptr;
  MakeList();
  return list_->widget;
}

void CListView::OnDraw(CDC*) {}

int CListView::AddImage(const torvi::sys::ResourceTable& table, UINT id) {
  const QImage image = torvi::ui::IconResource(table, id, kIconSize);
  if (image.isNull()) return -1;
  list_->images.emplace_back(QPixmap::fromImage(image));
  return static_cast<int>(list_->images.size()) - 1;
}

int CListView::GetImageCount() const { return static_cast<int>(list_->images.size()); }

CImageList* CListView::SetImageList(CImageList* list, int type) {
  CImageList*& slot = type == LVSIL_SMALL ? list_->smallList : list_->normalList;
  CImageList* previous = slot;
  slot = list;
  return previous;
}

CImageList* CListView::GetImageList(int type) const {
  return type == LVSIL_SMALL ? list_->smallList : list_->normalList;
}

int CListView::InsertItem(int index, const char* text, int image) {
  if (OuterWidget() == nullptr) return -1;
  QListWidget* list = list_->widget;
  const int row = index < 0 || index > list->count() ? list->count() : index;
  auto* item = new QListWidgetItem(QString::fromStdString(torvi::Cp1252ToUtf8(text != nullptr ? text : "")));
  item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
  bool hasImage = false;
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
  if (list_->widget.isNull()) return FALSE;
  list_->widget->clear();
  return TRUE;
}

int CListView::GetItemCount() const { return list_->widget.isNull() ? 0 : list_->widget->count(); }

std::string CListView::GetItemText(int item) const {
  if (list_->widget.isNull() || list_->widget->item(item) == nullptr) return {};
  return torvi::Utf8ToCp1252(list_->widget->item(item)->text().toStdString());
}

int CListView::GetItemImage(int item) const {
  if (list_->widget.isNull() || list_->widget->item(item) == nullptr) return -1;
  return list_->widget->item(item)->data(kImageRole).toInt();
}

int CListView::GetSelectedItem() const {
  if (list_->widget.isNull()) return -1;
  const QList<QListWidgetItem*> selected = list_->widget->selectedItems();
  return selected.isEmpty() ? -1 : list_->widget->row(selected.front());
}

void CListView::SelectItem(int item) {
  if (list_->widget.isNull()) return;
  if (item < 0 || item >= list_->widget->count()) {
    list_->widget->clearSelection();
    return;
  }
  list_->widget->setCurrentRow(item, QItemSelectionModel::ClearAndSelect);
}

void CListView::OnItemChanged(int, UINT, UINT) {}

void CListView::OnDblClk() {}

void CListView::OnReturn() {}
