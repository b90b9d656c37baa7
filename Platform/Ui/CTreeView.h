// A view that is a tree control: items with a text and an image of the view's image list, in
// levels under root items. The styles ask for expand buttons, connecting lines (as the style of
// the system draws them) and a selection that stays shown while another window has the focus.
// The view tells its subclass when the selection moves to another item.
#pragma once

#include <memory>
#include <string>

#include "CView.h"
#include "WinTypes.h"

class CImageList;

// An item of the tree; null is no item.
struct TreeItemHandle;
using HTREEITEM = TreeItemHandle*;
// The parent of root items, and the place after the last child.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr int TVSIL_NORMAL = 0;

class CTreeView : public CView {
  DECLARE_RUNTIME_CLASS(CTreeView, CView)

 public:
  CTreeView();
  ~CTreeView() override;

  // The styles are taken when the view makes its tree (its first item or window use); FALSE
  // once the tree exists.
  BOOL SetTreeStyle(DWORD style);
  DWORD GetTreeStyle() const { return style_; }
  // The items take their images from this list (kept alive by the caller); returns the list
  // attached before.
  CImageList* SetImageList(CImageList* list, int type);
  CImageList* GetImageList(int type) const;

  // A new item under parent (TVI_ROOT: a root item) after its last child; null on failure.
  HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL DeleteAllItems();
  // Orders the children of the item (TVI_ROOT or null: the root items) by their texts.
  BOOL SortChildren(HTREEITEM item);
  int GetCount() const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  std::string GetItemText(HTREEITEM item) const;
  int GetItemImage(HTREEITEM item) const;
  // As the user's click: the item becomes the selected one.
  BOOL SelectItem(HTREEITEM item);
  BOOL Expand(HTREEITEM item);
  // The width in pixels the tree needs to show every item whole, expanded or not (indentation,
  // image and text), with the frame of the view; 0 before the tree exists.
  int GetWidestItemWidth() const;

  // The selection moved from oldItem to newItem (either may be null).
  virtual void OnSelChanged(HTREEITEM newItem, HTREEITEM oldItem);

  QWidget* OuterWidget() override;
  // The tree itself draws: nothing to draw on the view's image.
  void OnDraw(CDC* pDC) override;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
  DWORD style_ = 0;
  void MakeTree();
};
