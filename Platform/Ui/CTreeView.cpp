/*
 * Wraps a QTreeWidget as a view and hands out its items as opaque handles. The tree is made late,
 * by the first InsertItem or OuterWidget call, so the style must be set before that; queries made
 * earlier find no tree and return empty results. Once made, the tree takes the place of the view's
 * own window, which becomes its hidden child. Texts cross the interface in code page 1252 and are
 * held as Unicode inside. A change of the current item reaches the subclass through OnSelChanged.
 */
#include "CTreeView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

#include "CImageList.h"
#include "Cp1252.h"

namespace {

constexpr int kNodeImageRole = Qt::UserRole + 1;

HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }
QTreeWidgetItem* Item(HTREEITEM handle) {
  // The two markers are not addresses of items and must be caught before the cast. They and a null
  // handle all become null, which InsertItem, SortChildren and GetChildItem take as the root
  // level, and the queries about a single item take as no item.
  if (handle == TVI_ROOT || handle == TVI_LAST) return nullptr;
  return reinterpret_cast<QTreeWidgetItem*>(handle);
}

}  // namespace

struct CTreeView::Tree {
  QPointer<QTreeWidget> widget;
  CImageList* images = nullptr;
};

CTreeView::CTreeView() : tree_(std::make_unique<Tree>()) {}

CTreeView::~CTreeView() {
  // The view's own window is the base's to destroy: take it out of the tree first.
  if (Widget() != nullptr && !tree_->widget.isNull() && Widget()->parentWidget() == tree_->widget)
    Widget()->setParent(nullptr);
  // The pointer is already null if a Qt parent deleted the tree, and deleting null does nothing.
  delete tree_->widget.data();
}

BOOL CTreeView::SetTreeStyle(DWORD style) {
  if (!tree_->widget.isNull()) return FALSE;
  style_ = style;
  return TRUE;
}

void CTreeView::MakeTree() {
  if (!tree_->widget.isNull()) return;
  QWidget* window = Widget();
  // The tree goes under the parent the view's window had, which has to be read before that window
  // is moved into the tree below.
  auto* tree = new QTreeWidget(window != nullptr ? window->parentWidget() : nullptr);
  tree->setColumnCount(1);
  tree->header()->hide();
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setIconSize(QSize(16, 16));
  // Buttons come with the root decoration; children always carry theirs.
  tree->setRootIsDecorated((style_ & (TVS_HASBUTTONS | TVS_LINESATROOT)) != 0);
  tree->setItemsExpandable(true);
  if ((style_ & TVS_SHOWSELALWAYS) != 0) {
    // The selection keeps its active colours when the focus is elsewhere.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    tree->setPalette(palette);
  }
  if (window != nullptr) {
    window->setParent(tree);
    window->hide();
    // Focus given to the view's window passes on to the tree, so the keyboard works on the items.
    window->setFocusProxy(tree);
  }
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                   [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                     OnSelChanged(Handle(current), Handle(previous));
                   });
  tree_->widget = tree;
}

QWidget* CTreeView::OuterWidget() {
  if (Widget() == nullptr) return nullptr;
  MakeTree();
  // This is the widget that a container such as CSplitterWnd places, instead of the view's own
  // window.
  return tree_->widget;
}

void CTreeView::OnDraw(CDC*) {}

CImageList* CTreeView::SetImageList(CImageList* list, int) {
  CImageList* previous = tree_->images;
  tree_->images = list;
  return previous;
}

CImageList* CTreeView::GetImageList(int) const { return tree_->images; }

HTREEITEM CTreeView::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM) {
  MakeTree();
  QTreeWidget* tree = tree_->widget;
  auto* item = new QTreeWidgetItem();
  item->setText(0, QString::fromStdString(torvi::Cp1252ToUtf8(text != nullptr ? text : "")));
  const CImageList* images = tree_->images;
  // A list of 3 images accepts 0 to 2; any other index gives an item without an icon. The pictures
  // go into the icon now, so a list attached later does not change existing items.
  if (images != nullptr && image >= 0 && image < images->GetImageCount()) {
    QIcon icon(QPixmap::fromImage(images->GetImage(image)));
    if (selectedImage >= 0 && selectedImage < images->GetImageCount() && selectedImage != image)
      icon.addPixmap(QPixmap::fromImage(images->GetImage(selectedImage)), QIcon::Selected);
    item->setIcon(0, icon);
    // The index is stored beside the icon because GetItemImage could not get it back from the
    // picture.
    item->setData(0, kNodeImageRole, image);
  } else {
    item->setData(0, kNodeImageRole, -1);
  }
  // Always after the last item of its level.
  if (QTreeWidgetItem* under = Item(parent)) {
    under->addChild(item);
  } else {
    tree->addTopLevelItem(item);
  }
  return Handle(item);
}

BOOL CTreeView::DeleteAllItems() {
  if (tree_->widget.isNull()) return FALSE;
  // Handles are the items' own addresses, so every handle given out before this call is invalid
  // after it.
  tree_->widget->clear();
  return TRUE;
}

BOOL CTreeView::SortChildren(HTREEITEM item) {
  if (tree_->widget.isNull()) return FALSE;
  QTreeWidgetItem* parent = Item(item);
  if (parent == nullptr) parent = tree_->widget->invisibleRootItem();
  parent->sortChildren(0, Qt::AscendingOrder);
  return TRUE;
}

int CTreeView::GetCount() const {
  if (tree_->widget.isNull()) return 0;
  int count = 0;
  // The iterator also visits items under collapsed parents, so the count covers all levels.
  for (QTreeWidgetItemIterator it(tree_->widget); *it != nullptr; ++it) ++count;
  return count;
}

HTREEITEM CTreeView::GetRootItem() const {
  return tree_->widget.isNull() ? nullptr : Handle(tree_->widget->topLevelItem(0));
}

HTREEITEM CTreeView::GetParentItem(HTREEITEM item) const {
  QTreeWidgetItem* node = Item(item);
  return node != nullptr ? Handle(node->parent()) : nullptr;
}

HTREEITEM CTreeView::GetChildItem(HTREEITEM item) const {
  if (tree_->widget.isNull()) return nullptr;
  QTreeWidgetItem* node = Item(item);
  if (node == nullptr) node = tree_->widget->invisibleRootItem();
  return Handle(node->child(0));
}

HTREEITEM CTreeView::GetNextSiblingItem(HTREEITEM item) const {
  QTreeWidgetItem* node = Item(item);
  if (node == nullptr || tree_->widget.isNull()) return nullptr;
  // A root item's parent() is null although it sits under the invisible root, so its siblings are
  // looked up there. After the last sibling the index is one too high and child() returns null.
  QTreeWidgetItem* parent = node->parent() != nullptr ? node->parent() : tree_->widget->invisibleRootItem();
  return Handle(parent->child(parent->indexOfChild(node) + 1));
}

HTREEITEM CTreeView::GetSelectedItem() const {
  return tree_->widget.isNull() ? nullptr : Handle(tree_->widget->currentItem());
}

std::string CTreeView::GetItemText(HTREEITEM item) const {
  QTreeWidgetItem* node = Item(item);
  return node != nullptr ? torvi::Utf8ToCp1252(node->text(0).toStdString()) : std::string();
}

int CTreeView::GetItemImage(HTREEITEM item) const {
  QTreeWidgetItem* node = Item(item);
  return node != nullptr ? node->data(0, kNodeImageRole).toInt() : -1;
}

BOOL CTreeView::SelectItem(HTREEITEM item) {
  if (tree_->widget.isNull()) return FALSE;
  QTreeWidgetItem* node = Item(item);
  // A change here emits currentItemChanged, so OnSelChanged runs as it does for a click; choosing
  // the item that is already current sends nothing.
  tree_->widget->setCurrentItem(node);
  return TRUE;
}

BOOL CTreeView::Expand(HTREEITEM item) {
  QTreeWidgetItem* node = Item(item);
  if (node == nullptr) return FALSE;
  node->setExpanded(true);
  return TRUE;
}

void CTreeView::OnSelChanged(HTREEITEM, HTREEITEM) {}

int CTreeView::GetWidestItemWidth() const {
  QTreeWidget* tree = tree_->widget;
  if (tree == nullptr) return 0;
  const QFontMetrics metrics(tree->font());
  const int icon = tree->iconSize().width();
  const int rootDepth = tree->rootIsDecorated() ? 1 : 0;
  int widest = 0;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    int depth = rootDepth;
    for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) ++depth;
    // Indentation, the image and its gap, the text and the item's own margins.
    const int width = depth * tree->indentation() + icon + 6 + metrics.horizontalAdvance((*it)->text(0)) + 8;
    // At depth 2 with an indentation of 20, a 16 pixel icon and a text of 50, the width is 40 + 16
    // + 6 + 50 + 8 = 120.
    widest = std::max(widest, width);
  }
  // Room for the vertical scroll bar is always included, so the texts still fit when it appears.
  return widest + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
}
