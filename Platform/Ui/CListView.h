// A view that is a list control in icon mode: items with a text and an image, arranged
// automatically in rows that follow the view's width. The view tells its subclass when an item
// gains or loses the selection, when the user double-clicks, and when the user presses Enter.
// In report mode (chosen before the first item) the items are rows under column headings, each
// with an image of the small-icon list and a value of the caller's; a row whose text is given on
// request asks OnGetItemText whenever it is shown, and a click on a heading reaches
// OnColumnClick.
#pragma once

#include <memory>
#include <string>

#include "CListCtrl.h"
#include "CPoint.h"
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
// Styles of the view: the default icon mode, or report mode.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
// The text of an item that the view asks for whenever it shows it.
inline const char* const LPSTR_TEXTCALLBACK = reinterpret_cast<const char*>(-1);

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
  // Report mode: the item also keeps data; text may be LPSTR_TEXTCALLBACK. -1 on failure.
  int InsertItem(int index, const char* text, int image, LPARAM data);

  // Report mode. The style is taken when the view makes its list (its first item or window
  // use); FALSE once the list exists.
  BOOL SetViewStyle(DWORD style);
  DWORD GetViewStyle() const { return style_; }
  // format LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER; width in pixels. The
  // column's index, -1 outside report mode.
  int InsertColumn(int column, const char* heading, int format, int width);
  int GetColumnCount() const;
  std::string GetColumnHeading(int column) const;
  int GetColumnWidth(int column) const;
  int GetColumnFormat(int column) const;
  // The text shown in a column (asked for when given on request).
  std::string GetItemText(int item, int column) const;
  LPARAM GetItemData(int item) const;
  // Orders the items by compare(data1, data2, sortData) (< 0: the first goes before); items that
  // compare equal keep their order.
  using CompareFunc = int (*)(LPARAM, LPARAM, LPARAM);
  BOOL SortItems(CompareFunc compare, LPARAM sortData);
  // The item at a point of the list's client area, -1 when none.
  int HitTest(CPoint point) const;
  // Where the last double click was, in the list's client area.
  CPoint GetLastDblClkPoint() const { return lastDblClk_; }
  // A column heading clicked.
  virtual void OnColumnClick(int column);
  // The text of an item given on request.
  virtual std::string OnGetItemText(int item, int column, LPARAM data);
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
  DWORD style_ = LVS_ICON;
  CPoint lastDblClk_;
  void MakeList();
  void MakeReport();

 public:
  // Platform layer: the report's double click at a point.
  void NoteDblClk(CPoint point) { lastDblClk_ = point; }
};
