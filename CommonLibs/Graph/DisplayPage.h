// The grid of a display page: rows of cells cut out of a rectangle, each cell with a pixel
// rectangle that its graph receives. Heights and widths are automatic (sharing what the fixed
// ones leave), a fraction of the page or a number of pixels. The grid never owns its graphs.
#pragma once

#include "CRect.h"
#include "GraphBase.h"

class DisplayPage {
 public:
  static constexpr int kMaxRows = 50;
  static constexpr int kMaxCells = 20;
  enum Mode { kAuto = 0, kFraction = 1, kPixels = 2 };

  struct Cell {
    int heightMode = kAuto;
    int widthMode = kAuto;
    Graph* graph = nullptr;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    CRect rect;
  };

  DisplayPage(const CRect& rect, int rows, int cellsPerRow);

  void Reset(int rows, int cellsPerRow);
  void SetCellCount(int row, int n);
  void InsertRow(int at, int cells);
  void SetRowHeight(int row, float fraction);
  void SetRowHeightPixels(int row, int pixels);
  void SetRowHeightAuto(int row);
  void SetCellWidth(int row, int cell, float fraction);
  void SetCellWidthPixels(int row, int cell, int pixels);
  void SetCellWidthAuto(int row, int cell);
  void SetColumnWidth(int cell, float fraction);
  void SetColumnWidthPixels(int cell, int pixels);
  void SetColumnWidthAuto(int cell);
  void SetGraph(int row, int cell, Graph* graph);
  void InsertCell(int row, int at, Graph* graph);
  void SetRect(const CRect& rect);

  Graph* GetGraph(int row, int cell) const;
  // How a cell is sized (its modes, fraction and pixels); null outside the grid.
  const Cell* GetCell(int row, int cell) const;
  int GetRowCount() const { return rowCount_; }
  int GetCellCount(int row) const;
  const CRect& GetPageRect() const { return page_; }
  CRect GetCellRect(int row, int cell) const;
  BOOL GetFirstCell(int& row, int& cell, CRect& rect) const;
  BOOL GetNextCell(int& row, int& cell, CRect& rect) const;

 private:
  bool ValidRow(int row) const { return row >= 0 && row < rowCount_ && row < kMaxRows; }
  bool ValidCell(int row, int cell) const {
    return ValidRow(row) && cell >= 0 && cell < cellsPerRow_[row] && cell < kMaxCells;
  }
  void SetRowHeightMode(int row, int mode, float fraction, int pixels);
  void SetCellWidthMode(int row, int cell, int mode, float fraction, int pixels);
  void Layout();

  CRect page_;
  int rowCount_ = 0;
  int cellsPerRow_[kMaxRows] = {};
  Cell cells_[kMaxRows][kMaxCells];
};
