// A view that is a list control in icon mode: items with a text and an image, arranged
// automatically in rows that follow the view's width. The view tells its subclass when an item
// gains or loses the selection, when the user double-clicks, and when the user presses Enter.
#pragma once

#include <memory>
#include <string>

#include "CView.h"
#include "WinTypes.h"

class CImageList;
namespace torvi::sys {
class ResourceTable;
}

constexpr UINT LVIS_SELECTED = 0x0002;
// Which image list of the view: the icon mode's, or the small-icon mode's.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

class CListView : public CView {
  DECLARE_RUNTIME_CLASS(CListView, CView)

 public:
  CListView();
  ~CListView() override;

  // Images of the icon mode: the icon `id` of a program's resources at 32 x 32 pixels; the
  // index of the image, -1 when the table has no such icon.
  int AddImage(const torvi::sys::ResourceTable& table, UINT id);
  int GetImageCount() const;
  // Attaches an image list (kept by the caller, who keeps it alive while the view uses it); the
  // items inserted afterwards take their image from the icon mode's list. Returns the list that
  // was attached before.
  CImageList* SetImageList(CImageList* list, int type);
  CImageList* GetImageList(int type) const;
  // A new item at index (appended beyond the end) showing image (-1: none); its index.
  int InsertItem(int index, const char* text, int image = -1);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  std::string GetItemText(int item) const;
  int GetItemImage(int item) const;
  // The selected item, -1 when none.
  int GetSelectedItem() const;
  // As the user's click: the item becomes the selected one (-1 clears the selection).
  void SelectItem(int item);

  // Notices. An item's selected state changed (newState and oldState carry LVIS_SELECTED).
  virtual void OnItemChanged(int item, UINT newState, UINT oldState);
  // A double click anywhere in the view, on an item or on empty space.
  virtual void OnDblClk();
  // The Enter key while the view has the keyboard focus.
  virtual void OnReturn();

  QWidget* OuterWidget() override;
  // The list itself draws: nothing to draw on the view's image.
  void OnDraw(CDC* pDC) override;

 private:
  struct List;
  std::unique_ptr<List> list_;
  void MakeList();
};
