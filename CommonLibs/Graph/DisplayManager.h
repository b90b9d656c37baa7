// The pages of graphs shown in one view: each page has an optional title and up to 10 rows of
// up to 10 graphs, with optional labels above the graphs and separators between rows and
// columns. The manager lays each page out on its grid, shows one page at a time, paints it,
// refreshes at idle time the graphs that asked for it, passes the mouse to the graphs, derives
// the selected row and column from the focus graph, and prints a page on a sheet.
#pragma once

#include <vector>

#include "CPrintInfo.h"
#include "CWnd.h"
#include "DisplayPage.h"
#include "GraphBase.h"
#include "GraphSeparator.h"
#include "GraphText.h"

class DisplayManager {
 public:
  static constexpr int kMaxPages = 10;
  static constexpr int kMaxRows = 10;
  static constexpr int kMaxColumns = 10;

  DisplayManager(CWnd* view, int pageCount);
  ~DisplayManager();
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Building pages. Requests beyond 10 pages, rows or columns are refused (-1) and change
  // nothing.
  int AddPage(const char* title, int rows, int columns, BOOL withLabels);
  void SetPage(int page, const char* title, int rows, int columns, BOOL withLabels);
  int AddRow(int page, int columns, BOOL withLabels, BOOL relayout);
  void SetGraph(int page, int row, int column, Graph* graph, BOOL owned);
  void SetRowGraph(int page, int row, Graph* graph, BOOL owned) { SetGraph(page, row, 0, graph, owned); }
  Graph* GetGraph(int page, int row, int column) const;
  Graph* GetRowGraph(int page, int row) const { return GetGraph(page, row, 0); }
  // Formats as printf (at most 511 characters); outside text goes in as an argument of "%s".
  void SetLabel(int page, int row, int column, const char* format, ...) __attribute__((format(printf, 5, 6)));
  void SetRowLabel(int page, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
  const char* GetLabel(int page, int row, int column) const;
  const char* GetRowLabel(int page, int row) const { return GetLabel(page, row, 0); }
  void SelectLabel(int page, int row, int column, BOOL select);
  void SelectRowLabel(int page, int row, BOOL select) { SelectLabel(page, row, 0, select); }
  void SetRowHeight(int page, int row, float fraction, BOOL relayout);
  void SetColumnWidth(int page, int row, int column, float fraction, BOOL relayout);

  int GetPageCount() const { return pageCount_; }
  int GetRowCount(int page) const;
  int GetColumnCount(int page, int row) const;
  int GetCurrentPage() const { return currentPage_; }
  int GetSelectedRow(int page) const;
  int GetSelectedColumn(int page) const;
  int GetPreviousPage();
  int GetPreviousRow();
  int GetPreviousColumn();
  void SetCurrentPage(int page);
  void LayoutPage(int page);
  const DisplayPage* GetPageGrid(int page) const { return ValidPage(page) ? grids_[page] : nullptr; }

  // Direct grid access (recorders, engine initialisation).
  void ResetPageGrid(int page, int rows, int cells);
  void SetCellCount(int page, int gridRow, int n);
  void InsertGridRow(int page, int at, int cells);
  void SetGridRowHeight(int page, int gridRow, float fraction);
  void SetGridRowHeightPixels(int page, int gridRow, int pixels);
  void SetGridRowHeightAuto(int page, int gridRow);
  void SetCellWidth(int page, int gridRow, int cell, float fraction);
  void SetCellWidthPixels(int page, int gridRow, int cell, int pixels);
  void SetCellWidthAuto(int page, int gridRow, int cell);
  void SetGridColumnWidth(int page, int cell, float fraction);
  void SetGridColumnWidthPixels(int page, int cell, int pixels);
  void SetGridColumnWidthAuto(int page, int cell);
  void PlaceGraph(int page, int gridRow, int cell, Graph* graph);
  void InsertGraph(int page, int gridRow, int at, Graph* graph);

  // View events.
  void OnDraw(CDC* pDC);
  BOOL OnIdle();
  void OnSize(UINT type, int cx, int cy);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnBeginPrinting(CPrintInfo* info);
  void OnPrint(const char* title, const char* text, const char* subtitle, const char* footer, CDC* pDC,
               CPrintInfo* info);
  void OnEndPrinting(CPrintInfo* info);

 private:
  struct RowRecord {
    BOOL hasSeparator = FALSE;
    GraphSeparator* separator = nullptr;
    GraphText* labels[kMaxColumns] = {};
    GraphSeparator* labelSeparators[kMaxColumns] = {};
    int columnCount = 0;
    GraphSeparator* columnSeparators[kMaxColumns] = {};
    Graph* graphs[kMaxColumns] = {};
    float widths[kMaxColumns] = {};
    BOOL owned[kMaxColumns] = {};
    int separatorGridRow = -1;
    int firstGraphGridRow = -1;
    int lastGraphGridRow = -1;
    float height = 0;
  };
  struct PageRecord {
    char titleText[256] = {};
    GraphText* title = nullptr;
    int rowCount = 0;
    RowRecord rows[kMaxRows];
  };

  bool ValidPage(int page) const { return page >= 0 && page < pageCount_; }
  bool ValidRow(int page, int row) const { return ValidPage(page) && row >= 0 && row < pages_[page].rowCount; }
  bool ValidColumn(int page, int row, int column) const {
    return ValidRow(page, row) && column >= 0 && column < pages_[page].rows[row].columnCount;
  }
  void CreatePages(int count);
  void ClearPageRecord(int page);
  void FreeRowDecorations(RowRecord& row);
  void BuildRow(int page, int row, int columns, BOOL withLabels);
  void UpdateSelection();
  void MouseDispatched(UINT flags, CPoint& point);
  BOOL CreatePrintPage(const char* title, const char* text, const char* subtitle, const char* footer, CDC* pDC,
                       CPrintInfo* info);
  void DeletePrintPage(CPrintInfo* info);
  // The printed page's grid rows as they are laid out on the screen, for a page built straight
  // on its grid; false when that grid holds no graph.
  bool AddPrintGridRows(int page, CDC* pDC);
  void ForEachGridGraph(int page, void (*action)(Graph*));

  int pageCount_ = 0;
  BOOL hidden_ = FALSE;
  BOOL printing_ = FALSE;
  CRect client_;
  CWnd* view_;
  int currentPage_ = -1;
  int selectedRow_ = -1;
  int selectedColumn_ = -1;
  int previousPage_ = -1;
  int previousRow_ = -1;
  int previousColumn_ = -1;
  PageRecord pages_[kMaxPages];
  DisplayPage* grids_[kMaxPages] = {};
  GraphText* printTitle_ = nullptr;
  GraphText* printText_ = nullptr;
  GraphText* printSubtitle_ = nullptr;
  GraphText* printFooter_ = nullptr;
  DisplayPage* printGrid_ = nullptr;
  bool printedGrid_ = false;  // the print grid took the page's grid graphs (AddPrintGridRows)
  // Label colours hidden for the printed sheet and put back after it.
  struct SavedLabel {
    GraphText* label;
    COLORREF background;
    COLORREF text;
  };
  std::vector<SavedLabel> savedLabels_;
};
