/*
 * Cuts a page rectangle into rows of cells and hands each cell's graph its pixel rectangle. The
 * setters store a sizing mode and its value in the cells and then run Layout, which turns the
 * modes into fractions of the page, the fractions into whole pixels, and passes the result to the
 * graphs. A row takes its height from its first cell even when it has no cells in use, so height
 * settings are kept in the whole cell array, past the row's count. Setters ignore an index outside
 * the grid after asserting.
 */
#include "DisplayPage.h"

#include "DebugAssert.h"

DisplayPage::DisplayPage(const CRect& rect, int rows, int cellsPerRow) : page_(rect) {
  ASSERT(rows >= 1 && cellsPerRow >= 1);
  Reset(rows, cellsPerRow);
}

void DisplayPage::Reset(int rows, int cellsPerRow) {
  // Zero rows or cells are accepted here, unlike in the constructor; a size beyond the arrays
  // becomes an empty grid, so that later loops stay within them.
  if (rows < 0 || rows > kMaxRows || cellsPerRow < 0 || cellsPerRow > kMaxCells) {
    ASSERT(!"grid size out of range");
    rows = 0;
    cellsPerRow = 0;
  }
  // Clears the full array, not just the part in use, because cells past the counts also hold modes
  // and graph pointers that would come back when a row grows.
  for (auto& row : cells_)
    for (Cell& c : row) c = Cell();
  rowCount_ = rows;
  for (int r = 0; r < kMaxRows; ++r) cellsPerRow_[r] = r < rows ? cellsPerRow : 0;
  Layout();
}

void DisplayPage::SetCellCount(int row, int n) {
  ASSERT(ValidRow(row) && n >= 0 && n <= kMaxCells);
  if (!ValidRow(row) || n < 0 || n > kMaxCells) return;
  // Only the count changes. Cells cut off keep their graph and sizes but get no more rectangles
  // from Layout, and they reappear as they were if the count grows again.
  cellsPerRow_[row] = n;
  Layout();
}

void DisplayPage::InsertRow(int at, int cells) {
  ASSERT(at >= 0 && at <= rowCount_ && rowCount_ < kMaxRows && cells >= 0 && cells <= kMaxCells);
  if (at < 0 || at > rowCount_ || rowCount_ >= kMaxRows || cells < 0 || cells > kMaxCells) return;
  // Runs from the bottom up so that each row is copied before it is overwritten. All the cells
  // move, since even an empty row carries its height in them.
  for (int r = rowCount_; r > at; --r) {
    cellsPerRow_[r] = cellsPerRow_[r - 1];
    for (int c = 0; c < kMaxCells; ++c) cells_[r][c] = cells_[r - 1][c];
  }
  // The row shifted away is still stored here; clearing it makes the new row automatic in height,
  // without graphs.
  for (Cell& c : cells_[at]) c = Cell();
  cellsPerRow_[at] = cells;
  ++rowCount_;
  Layout();
}

void DisplayPage::SetRowHeightMode(int row, int mode, float fraction, int pixels) {
  ASSERT(ValidRow(row));
  if (!ValidRow(row)) return;
  // The first cell governs the row; every cell carries the same values.
  for (Cell& c : cells_[row]) {
    c.heightMode = mode;
    if (mode == kFraction) c.height = fraction;
    if (mode == kPixels) c.heightPixels = pixels;
  }
  Layout();
}

void DisplayPage::SetRowHeight(int row, float fraction) {
  ASSERT(fraction > 0 && fraction < 1);
  SetRowHeightMode(row, kFraction, fraction, 0);
}

void DisplayPage::SetRowHeightPixels(int row, int pixels) {
  ASSERT(pixels >= 1);
  SetRowHeightMode(row, kPixels, 0, pixels);
}

void DisplayPage::SetRowHeightAuto(int row) { SetRowHeightMode(row, kAuto, 0, 0); }

// Leaves the layout to the caller, so that the column setters can change every row and lay out
// once.
void DisplayPage::SetCellWidthMode(int row, int cell, int mode, float fraction, int pixels) {
  ASSERT(ValidCell(row, cell));
  if (!ValidCell(row, cell)) return;
  Cell& c = cells_[row][cell];
  c.widthMode = mode;
  if (mode == kFraction) c.width = fraction;
  if (mode == kPixels) c.widthPixels = pixels;
}

void DisplayPage::SetCellWidth(int row, int cell, float fraction) {
  ASSERT(fraction > 0 && fraction < 1);
  SetCellWidthMode(row, cell, kFraction, fraction, 0);
  Layout();
}

void DisplayPage::SetCellWidthPixels(int row, int cell, int pixels) {
  ASSERT(pixels >= 1);
  SetCellWidthMode(row, cell, kPixels, 0, pixels);
  Layout();
}

void DisplayPage::SetCellWidthAuto(int row, int cell) {
  SetCellWidthMode(row, cell, kAuto, 0, 0);
  Layout();
}

void DisplayPage::SetColumnWidth(int cell, float fraction) {
  ASSERT(fraction > 0 && fraction < 1);
  for (int r = 0; r < rowCount_; ++r) SetCellWidthMode(r, cell, kFraction, fraction, 0);
  Layout();
}

void DisplayPage::SetColumnWidthPixels(int cell, int pixels) {
  ASSERT(pixels >= 1);
  for (int r = 0; r < rowCount_; ++r) SetCellWidthMode(r, cell, kPixels, 0, pixels);
  Layout();
}

void DisplayPage::SetColumnWidthAuto(int cell) {
  for (int r = 0; r < rowCount_; ++r) SetCellWidthMode(r, cell, kAuto, 0, 0);
  Layout();
}

void DisplayPage::SetGraph(int row, int cell, Graph* graph) {
  ASSERT(ValidCell(row, cell));
  if (!ValidCell(row, cell)) return;
  Cell& c = cells_[row][cell];
  c.graph = graph;
  // An empty rectangle may mean that the cell has not been laid out yet; otherwise the stored one
  // is still current and only the new graph needs it.
  if (c.rect.IsRectEmpty()) Layout();
  if (graph != nullptr) graph->SetRect(c.rect);
}

void DisplayPage::InsertCell(int row, int at, Graph* graph) {
  ASSERT(ValidRow(row) && at >= 0 && at <= cellsPerRow_[row] && cellsPerRow_[row] < kMaxCells);
  if (!ValidRow(row) || at < 0 || at > cellsPerRow_[row] || cellsPerRow_[row] >= kMaxCells) return;
  for (int c = cellsPerRow_[row]; c > at; --c) cells_[row][c] = cells_[row][c - 1];
  Cell fresh;
  // The new cell takes over the row's height settings. Inserted at the front it becomes the cell
  // that governs the row, and default values would turn a fixed row into an automatic one.
  fresh.heightMode = cells_[row][0].heightMode;
  fresh.height = cells_[row][0].height;
  fresh.heightPixels = cells_[row][0].heightPixels;
  if (at == 0 && cellsPerRow_[row] > 0) {
    fresh.heightMode = cells_[row][1].heightMode;
    fresh.height = cells_[row][1].height;
    fresh.heightPixels = cells_[row][1].heightPixels;
  }
  fresh.graph = graph;
  cells_[row][at] = fresh;
  ++cellsPerRow_[row];
  Layout();
}

void DisplayPage::SetRect(const CRect& rect) {
  page_ = rect;
  Layout();
}

Graph* DisplayPage::GetGraph(int row, int cell) const {
  return ValidCell(row, cell) ? cells_[row][cell].graph : nullptr;
}

// The pointer leads into the grid itself, so its contents change with the next layout. Width and
// height there hold the computed fractions for automatic and pixel cells too.
const DisplayPage::Cell* DisplayPage::GetCell(int row, int cell) const {
  return ValidCell(row, cell) ? &cells_[row][cell] : nullptr;
}

int DisplayPage::GetCellCount(int row) const { return ValidRow(row) ? cellsPerRow_[row] : 0; }

CRect DisplayPage::GetCellRect(int row, int cell) const { return ValidCell(row, cell) ? cells_[row][cell].rect : CRect(); }

BOOL DisplayPage::GetFirstCell(int& row, int& cell, CRect& rect) const {
  if (rowCount_ <= 0 || cellsPerRow_[0] <= 0) return FALSE;
  row = 0;
  cell = 0;
  rect = cells_[0][0].rect;
  return TRUE;
}

// Steps along a row and then down to the next one. At the end it returns FALSE and leaves row,
// cell and rect as they were.
BOOL DisplayPage::GetNextCell(int& row, int& cell, CRect& rect) const {
  ASSERT(ValidCell(row, cell));
  if (!ValidCell(row, cell)) return FALSE;
  if (cell + 1 < cellsPerRow_[row]) {
    ++cell;
  } else {
    // Rows without cells are passed over.
    int next = row + 1;
    while (next < rowCount_ && cellsPerRow_[next] <= 0) ++next;
    if (next >= rowCount_) return FALSE;
    row = next;
    cell = 0;
  }
  rect = cells_[row][cell].rect;
  return TRUE;
}

void DisplayPage::Layout() {
  if (rowCount_ <= 0) return;
  const float W = static_cast<float>(page_.Width());
  const float H = static_cast<float>(page_.Height());

  float fixedHeight = 0;
  int fixedRows = 0;
  for (int r = 0; r < rowCount_; ++r) {
    const Cell& first = cells_[r][0];
    if (first.heightMode == kFraction) {
      fixedHeight += first.height;
      ++fixedRows;
    } else if (first.heightMode == kPixels) {
      fixedHeight += static_cast<float>(first.heightPixels) / H;
      ++fixedRows;
    }
  }
  // Automatic rows share equally what the fixed ones leave. On a page 600 high, a row of 0.2 and
  // one of 60 pixels (0.1) leave 0.7, so two automatic rows get 0.35 each.
  float autoHeight = rowCount_ > fixedRows ? (1.0f - fixedHeight) / static_cast<float>(rowCount_ - fixedRows) : 0.0f;

  float top = 0;
  for (int r = 0; r < rowCount_; ++r) {
    int n = cellsPerRow_[r];
    float fixedWidth = 0;
    int fixedCells = 0;
    for (int c = 0; c < n; ++c) {
      const Cell& cell = cells_[r][c];
      if (cell.widthMode == kFraction) {
        fixedWidth += cell.width;
        ++fixedCells;
      } else if (cell.widthMode == kPixels) {
        fixedWidth += static_cast<float>(cell.widthPixels) / W;
        ++fixedCells;
      }
    }
    // Worked out for each row on its own, as rows may differ in cell count and widths.
    float autoWidth = n > fixedCells ? (1.0f - fixedWidth) / static_cast<float>(n - fixedCells) : 0.0f;

    const Cell& first = cells_[r][0];
    float rowHeight = first.heightMode == kAuto     ? autoHeight
                      : first.heightMode == kPixels ? static_cast<float>(first.heightPixels) / H
                                                    : first.height;
    float left = 0;
    for (int c = 0; c < n; ++c) {
      Cell& cell = cells_[r][c];
      cell.height = rowHeight;
      cell.top = top;
      if (cell.widthMode == kAuto) cell.width = autoWidth;
      // Recomputed from the pixel count at every layout, so the cell keeps its size when the page
      // is resized: 50 pixels are 0.1 of 500 but 0.05 of 1000.
      if (cell.widthMode == kPixels) cell.width = static_cast<float>(cell.widthPixels) / W;
      cell.left = left;
      left += cell.width;
    }
    // A row without cells still advances the top and leaves an empty band of its height.
    top += rowHeight;
  }

  for (int r = 0; r < rowCount_; ++r) {
    for (int c = 0; c < cellsPerRow_[r]; ++c) {
      Cell& cell = cells_[r][c];
      int l = static_cast<int>(W * cell.left + static_cast<float>(page_.left));
      int t = static_cast<int>(H * cell.top + static_cast<float>(page_.top));
      cell.rect.SetRect(l, t, static_cast<int>(W * cell.width + static_cast<float>(l)),
                        static_cast<int>(H * cell.height + static_cast<float>(t)));
    }
  }
  // Close the seams left by truncation: no gap, no overlap.
  for (int r = 0; r < rowCount_; ++r) {
    int n = cellsPerRow_[r];
    // With three automatic cells on a page 101 wide starting at 0, the left edges truncate to 0,
    // 33 and 67, but the middle cell's right edge comes to 66; it is moved to 67.
    for (int c = 0; c + 1 < n; ++c) cells_[r][c].rect.right = cells_[r][c + 1].rect.left;
    // All cells of a row share one top, so the first cell of the next row is enough.
    if (r + 1 < rowCount_ && cellsPerRow_[r + 1] > 0)
      for (int c = 0; c < n; ++c) cells_[r][c].rect.bottom = cells_[r + 1][0].rect.top;
  }
  // Comes last so that the graphs receive the rectangles with their seams already closed.
  for (int r = 0; r < rowCount_; ++r)
    for (int c = 0; c < cellsPerRow_[r]; ++c)
      if (cells_[r][c].graph != nullptr) cells_[r][c].graph->SetRect(cells_[r][c].rect);
}
