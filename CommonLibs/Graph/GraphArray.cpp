/*
 * Keeps a grid of formatted texts, works out how large it prints, and draws it with borders or
 * hands out its numbers as tab-separated text. SetCell stores a text and asks for a redraw; Draw
 * then runs ComputeLayout, which measures with LayoutAtSize at falling font sizes, and places the
 * cells from the resulting widths and row height. The fonts live from a layout to the end of the
 * next Draw. The size getters report the last layout, so after a change they are out of date until
 * ComputeLayout or Draw has run.
 */
#include "GraphArray.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DebugAssert.h"
#include "DecimalSeparator.h"

namespace {

// '?' means not read yet: the first table built replaces it and later tables reuse the value.
char g_decimal = '?';

// Below this size a table no longer shrinks to fit its area.
constexpr int kSmallestFontSize = 5;

// The longest leading run of the characters numbers are written with.
std::string LeadingNumber(const std::string& text) {
  // Stops at the first other character: "12.5 dB" gives "12.5", "1e5" gives "1", and a text that
  // starts with a space or letter gives an empty string.
  size_t n = std::strspn(text.c_str(), "0123456789.-+");
  return text.substr(0, n);
}

// Width and height of a cell's text as the layout measures it: two spaces appended, "AZERT"
// for an empty cell so empty columns keep a usable width.
CSize Measure(CDC* pDC, const std::string& text) {
  return pDC->GetTextExtent((text.empty() ? std::string("AZERT") : text) + "  ");
}

}  // namespace

// A count of zero or less becomes 1, so the corner cell exists and Text(0, 0) needs no check.
GraphArray::GraphArray(int rows, int columns) : rows_(rows > 0 ? rows : 1), columns_(columns > 0 ? columns : 1) {
  ASSERT(rows > 0 && columns > 0);
  cells_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(columns_));
  if (g_decimal == '?') g_decimal = torvi::ui::DecimalSeparator();
}

GraphArray::~GraphArray() = default;

char GraphArray::DecimalSeparator() { return g_decimal; }

void GraphArray::SetCell(int row, int column, const char* format, ...) {
  ASSERT(row >= 0 && row < rows_ && column >= 0 && column < columns_);
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format != nullptr ? format : "", args);
  va_end(args);
  // Cells lie row after row: with 4 columns, row 2, column 3 is index 2 * 4 + 3 = 11.
  cells_[static_cast<size_t>(row * columns_ + column)] = buf;
  Invalidate(2);
}

// The pointer belongs to the stored string, so a later SetCell on the same cell can make it
// invalid.
const char* GraphArray::GetCell(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return cells_[static_cast<size_t>(row * columns_ + column)].c_str();
}

// Only stores the size: the widths, row height and drawn size follow at the next layout.
void GraphArray::SetFontSize(int size) {
  if (size > 5 && size < 50) fontSize_ = size;
}

int GraphArray::GetText(std::string& out) const {
  out.clear();
  char separator = g_decimal == '?' ? '.' : g_decimal;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      // A cell without a leading number still gets its tab, so the columns stay in step.
      std::string run = LeadingNumber(cells_[static_cast<size_t>(r * columns_ + c)]);
      if (separator != '.')
        for (char& ch : run)
          if (ch == '.') ch = separator;
      out += run;
      out += '\t';
    }
    out += '\n';
  }
  return 1;
}

// Starts again from fontSize_ at each call, so a table that shrank grows back when its area does.
// Without a context it borrows the graph's own and gives back only that one.
void GraphArray::ComputeLayout(CDC* pDC) {
  CDC* dc = pDC != nullptr ? pDC : GetDC();
  if (dc == nullptr) return;
  int size = fontSize_;
  LayoutAtSize(dc, size);
  // A table larger than its area is drawn smaller rather than losing its last columns or rows,
  // down to a size that still prints legibly; below it the cells are clipped.
  const int width = areaCopy_.Width(), height = areaCopy_.Height();
  if (width > 0 && height > 0) {
    // With fontSize_ at 8 the sizes tried are 8, 7, 6 and 5; the layout at 5 is kept without
    // another check.
    while (size > kSmallestFontSize) {
      const CSize need = GetTableSize();
      if (need.cx <= width && need.cy <= height) break;
      LayoutAtSize(dc, --size);
    }
  }
  drawnFontSize_ = size;
  if (pDC == nullptr) ReleaseDC(dc);
}

// Replacing a font destroys the one before it, so neither may still be selected when this runs
// again; that is why the old font goes back at the end.
void GraphArray::LayoutAtSize(CDC* dc, int size) {
  headingFont_ = std::make_unique<CFont>();
  // CreatePointFont counts in tenths of a point, so size 8 is passed as 80.
  headingFont_->CreatePointFont(size * 10, "Arial", dc);
  cellFont_ = std::make_unique<CFont>();
  cellFont_->CreatePointFont(size * 10, "Courier New", dc);

  CFont* old = dc->SelectObject(headingFont_.get());
  charWidth_ = dc->GetTextExtent("AZERT").cx / 5;
  columnWidths_.assign(static_cast<size_t>(columns_), 0);
  rowHeight_ = 0;
  auto grow = [&](int column, CSize s) {
    int& w = columnWidths_[static_cast<size_t>(column)];
    if (s.cx > w) w = s.cx;
    if (s.cy > rowHeight_) rowHeight_ = s.cy;
  };
  // Headings: the whole first column and the first row.
  for (int r = 0; r < rows_; ++r) grow(0, Measure(dc, Text(r, 0)));
  for (int c = 1; c < columns_; ++c) grow(c, Measure(dc, Text(0, c)));
  dc->SelectObject(cellFont_.get());
  for (int r = 1; r < rows_; ++r)
    for (int c = 1; c < columns_; ++c) grow(c, Measure(dc, Text(r, c)));
  // One height serves all rows: the tallest text plus 2 pixels, as WriteCell starts the text one
  // pixel below the cell's top.
  rowHeight_ += 2;
  dc->SelectObject(old);
}

int GraphArray::GetColumnWidth(int column) const {
  return column >= 0 && column < static_cast<int>(columnWidths_.size()) ? columnWidths_[static_cast<size_t>(column)]
                                                                        : 0;
}

// Has to agree with the placing in Draw. With charWidth_ 7 and columns of 60 and 40 the width is 7
// + 1 + 100 = 108; three rows of 16 make the height 1 + 48 + 1 = 50.
CSize GraphArray::GetTableSize() const {
  int width = charWidth_ + 1;
  for (int w : columnWidths_) width += w;
  return CSize(width, 1 + rows_ * rowHeight_ + 1);
}

void GraphArray::SetRect(const CRect& rect) {
  Graph::SetRect(rect);
  areaCopy_ = rect;
}

void GraphArray::WriteCell(CDC* pDC, const std::string& text, const CRect& cell, int x, bool framed) {
  if (!text.empty()) pDC->ExtTextOut(x, cell.top + 1, ETO_CLIPPED, &cell, text);
  // Leaves the text visible only because Draw has selected a hollow brush; a filled one would
  // paint over it.
  if (framed) pDC->Rectangle(cell);
}

void GraphArray::Draw(CDC* pDC) {
  Graph::Draw(pDC);
  if (pDC == nullptr) return;
  // Measured anew for this context, since a printer and a screen give different text sizes and the
  // previous Draw released the fonts.
  ComputeLayout(pDC);
  CFont* oldFont = pDC->SelectObject(headingFont_.get());
  UINT oldAlign = pDC->SetTextAlign(TA_CENTER | TA_TOP);
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);

  const int x0 = areaCopy_.left + charWidth_;
  const int y0 = areaCopy_.top + 1;
  const int H = rowHeight_;
  // Left edges of the columns; column c spans left[c] to left[c + 1], sharing its border line.
  std::vector<int> left(static_cast<size_t>(columns_) + 1, x0);
  for (int c = 0; c < columns_; ++c) left[static_cast<size_t>(c) + 1] = left[static_cast<size_t>(c)] + GetColumnWidth(c);
  // Each rectangle reaches one pixel into the next, so the borders coincide: with H at 16, row 0
  // ends at y0 + 17 and row 1 starts at y0 + 16.
  auto cellRect = [&](int r, int c) {
    return CRect(left[static_cast<size_t>(c)], y0 + r * H, left[static_cast<size_t>(c) + 1] + 1, y0 + (r + 1) * H + 1);
  };

  const CRect corner = cellRect(0, 0);
  WriteCell(pDC, Text(0, 0), corner, x0 + (GetColumnWidth(0) + 1) / 2, false);
  for (int r = 1; r < rows_; ++r) {
    const CRect cell = cellRect(r, 0);
    WriteCell(pDC, Text(r, 0), cell, (cell.left + cell.right) / 2, true);
  }
  for (int c = 1; c < columns_; ++c) {
    const CRect cell = cellRect(0, c);
    WriteCell(pDC, Text(0, c), cell, (cell.left + cell.right) / 2, true);
  }
  pDC->SelectObject(cellFont_.get());
  // From here the x given to WriteCell is the left edge of the text, no longer its centre.
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
  for (int r = 1; r < rows_; ++r)
    for (int c = 1; c < columns_; ++c) {
      const CRect cell = cellRect(r, c);
      WriteCell(pDC, Text(r, c), cell, cell.left + charWidth_, true);
    }
  pDC->SetTextAlign(oldAlign);
  pDC->SelectObject(oldFont);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  // Released only now that the old font is selected again.
  headingFont_.reset();
  cellFont_.reset();
}

void GraphArray::Assign(const GraphArray* other) {
  if (other == nullptr || other == this) return;
  CopyFrom(other);
}
