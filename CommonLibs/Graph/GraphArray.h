// A table of text cells: a corner cell, row headings down the first column, column headings
// along the first row, and value cells in a fixed-pitch font so that numbers line up. Each column
// is as wide as its own texts; a table wider or taller than its area is drawn in a smaller font
// until it fits. Its clipboard text keeps only the numbers of its cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GraphBase.h"

class GraphArray : public Graph {
  DECLARE_RUNTIME_CLASS(GraphArray, Graph)

 public:
  GraphArray(int rows, int columns);
  ~GraphArray() override;

  // Formats as printf (at most 255 characters); outside text goes in as an argument of "%s".
  void SetCell(int row, int column, const char* format, ...) __attribute__((format(printf, 4, 5)));
  const char* GetCell(int row, int column) const;
  // Taken only when 5 < size < 50; the size the table is drawn in when it fits its area.
  void SetFontSize(int size);
  // The size of the last layout: the font size, or less when the table had to shrink to fit.
  int GetDrawnFontSize() const { return drawnFontSize_; }
  int GetRows() const { return rows_; }
  int GetColumns() const { return columns_; }
  // The clipboard text: per row, the leading number of every cell followed by a tab, and a
  // line feed after the row.
  int GetText(std::string& out) const;
  void ComputeLayout(CDC* pDC);
  int GetFirstColumnWidth() const { return GetColumnWidth(0); }
  // Column 0 holds the row headings.
  int GetColumnWidth(int column) const;
  // The whole table as the last layout places it, from the area's top left corner.
  CSize GetTableSize() const;
  int GetRowHeight() const { return rowHeight_; }
  int GetCharWidth() const { return charWidth_; }

  void SetRect(const CRect& rect) override;
  void Draw(CDC* pDC) override;
  int GetType() const override { return 7; }
  virtual void Assign(const GraphArray* other);

  // The process-wide separator, read from the layer's setting by the first table.
  static char DecimalSeparator();

 private:
  void WriteCell(CDC* pDC, const std::string& text, const CRect& cell, int x, bool framed);
  void LayoutAtSize(CDC* dc, int size);
  const std::string& Text(int row, int column) const { return cells_[static_cast<size_t>(row * columns_ + column)]; }

  CRect areaCopy_;
  int rows_;
  int columns_;
  std::vector<int> columnWidths_;
  int rowHeight_ = 0;
  int charWidth_ = 0;
  std::unique_ptr<CFont> headingFont_;
  std::unique_ptr<CFont> cellFont_;
  int fontSize_ = 8;
  int drawnFontSize_ = 8;
  std::vector<std::string> cells_;
};
