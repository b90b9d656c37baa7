// A report-view list control of a dialog: columns with headings and alignments, rows of texts,
// one focused row. The handle works on the dialog's control (CDialog::GetDlgItem); a row that
// gains the focus, by the user or by SelectItem, reaches the dialog's OnCommand as
// LVN_ITEMCHANGED, except while the dialog fills its controls.
#pragma once

#include <functional>
#include <string>

#include "WinTypes.h"

class QWidget;

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int LVSCW_AUTOSIZE = -1;  // a column as wide as its widest entry

class CListCtrl {
 public:
  explicit CListCtrl(QWidget* control = nullptr);

  // Null or not a list control: every call does nothing and reads as empty.
  BOOL IsValid() const;
  // Width in pixels; returns the column's index, -1 on failure.
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
  int GetColumnCount() const;
  std::string GetColumnHeading(int column) const;
  int GetColumnWidth(int column) const;
  // Pixels, or LVSCW_AUTOSIZE.
  BOOL SetColumnWidth(int column, int width);
  // A new row at row (appended when beyond the end) with text in the first column.
  int InsertItem(int row, const char* text);
  BOOL SetItemText(int row, int column, const char* text);
  std::string GetItemText(int row, int column) const;
  BOOL DeleteAllItems();
  int GetItemCount() const;
  // The row with the focus, -1 when none.
  int GetFocusedItem() const;
  // As if the user clicked the row: it gains the focus and the selection.
  void SelectItem(int row);

  // The dialog layer's factory: the control inside parent, telling notify when the focused row
  // changes.
  static QWidget* MakeControl(QWidget* parent, const std::function<void()>& notify);

 private:
  QWidget* control_;
};
