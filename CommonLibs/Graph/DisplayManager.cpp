/*
 * Arranges graphs on the pages of a view and routes drawing, idle, mouse, size and print events to
 * them. A page exists twice: as a record of title, rows, labels, graphs and ownership, and as a
 * grid of cells that LayoutPage rebuilds from the record; callers may also shape the grid
 * directly. Screen drawing walks the current page's grid. Printing lends the page's graphs to a
 * temporary grid and the printer's device context, and must hand them back to the view afterwards.
 * Graphs can be deleted elsewhere, so stored pointers to callers' graphs are tested against the
 * Graph registry before use.
 */
#include "DisplayManager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DebugAssert.h"
#include "Trace.h"

namespace {

// A pointer that is no longer registered belongs to a graph already deleted elsewhere, so it is
// just cleared. The slot ends up null in either case, which lets the helper run twice over the
// same slots.
template <typename T>
void DeleteOwned(T*& graph) {
  if (graph != nullptr && Graph::IsRegistered(graph)) delete graph;
  graph = nullptr;
}

// Cuts the text to 511 characters plus the terminator; a null format gives an empty text.
void FormatBounded(char (&out)[512], const char* format, va_list args) {
  std::vsnprintf(out, sizeof out, format != nullptr ? format : "", args);
}

}  // namespace

// A page count outside 1 to kMaxPages is clamped. Each page starts with an empty record and a
// one-cell grid; without a view, the client rectangle keeps its initial value until OnSize
// supplies one.
DisplayManager::DisplayManager(CWnd* view, int pageCount) : view_(view) {
  ASSERT(pageCount >= 1);
  if (pageCount < 1) pageCount = 1;
  if (pageCount > kMaxPages) pageCount = kMaxPages;
  if (view_ != nullptr) {
    view_->GetClientRect(&client_);
    hidden_ = view_->IsIconic();
  }
  CreatePages(pageCount);
}

// Works in two passes per page. The first deletes the registered graphs found in the grid without
// asking the owned flag, so a caller who wants to keep a graph must take it out of the grid
// beforehand. The second goes through the record for owned objects that are not in the grid.
DisplayManager::~DisplayManager() {
  for (int p = 0; p < pageCount_; ++p) {
    DisplayPage* grid = grids_[p];
    for (int r = 0; grid != nullptr && r < grid->GetRowCount(); ++r)
      for (int c = 0; c < grid->GetCellCount(r); ++c) {
        Graph* g = grid->GetGraph(r, c);
        if (g != nullptr && Graph::IsRegistered(g)) delete g;
      }
    // Owned objects that a caller took out of the grid are still the page's.
    PageRecord& page = pages_[p];
    // What the grid pass deleted has left the registry, so for those objects these calls do no
    // more than clear the pointer.
    DeleteOwned(page.title);
    for (RowRecord& row : page.rows) {
      FreeRowDecorations(row);
      for (int c = 0; c < kMaxColumns; ++c)
        if (row.owned[c]) DeleteOwned(row.graphs[c]);
    }
    delete grid;
    grids_[p] = nullptr;
  }
  DeleteOwned(printTitle_);
  DeleteOwned(printText_);
  DeleteOwned(printSubtitle_);
  DeleteOwned(printFooter_);
  delete printGrid_;
}

// Overwrites the grid pointers without deleting what they held, so it suits only unused slots, as
// in the constructor.
void DisplayManager::CreatePages(int count) {
  for (int p = 0; p < count; ++p) {
    ClearPageRecord(p);
    grids_[p] = new DisplayPage(client_, 1, 1);
  }
  pageCount_ = count;
}

// Frees no graphs: whatever the record owned must be deleted before this call or its pointers are
// lost.
void DisplayManager::ClearPageRecord(int page) { pages_[page] = PageRecord(); }

void DisplayManager::FreeRowDecorations(RowRecord& row) {
  DeleteOwned(row.separator);
  // Runs over kMaxColumns rather than the row's column count, so decorations left from a wider row
  // go too.
  for (int c = 0; c < kMaxColumns; ++c) {
    DeleteOwned(row.labels[c]);
    DeleteOwned(row.labelSeparators[c]);
    DeleteOwned(row.columnSeparators[c]);
  }
}

// Returns the index of the new page, or -1 when a limit is exceeded. Zero rows are allowed: AddRow
// can supply them later, or the caller fills the grid directly. The limits are tested before the
// page count grows, since SetPage would refuse the same arguments and leave an unbuilt page
// behind.
int DisplayManager::AddPage(const char* title, int rows, int columns, BOOL withLabels) {
  if (pageCount_ >= kMaxPages || rows < 0 || rows > kMaxRows || columns < 1 || columns > kMaxColumns) {
    ASSERT(!"AddPage beyond the page limits");
    return -1;
  }
  int page = pageCount_;
  ClearPageRecord(page);
  delete grids_[page];
  grids_[page] = new DisplayPage(client_, 1, 1);
  ++pageCount_;
  SetPage(page, title, rows, columns, withLabels);
  return page;
}

// Rebuilds a page from scratch. Owned graphs are deleted, while graphs of the caller stay in their
// row slots, hidden and inactive; the closing LayoutPage shows them again where the new rows and
// columns still cover the slot. Arguments beyond the limits leave the page as it was.
void DisplayManager::SetPage(int page, const char* title, int rows, int columns, BOOL withLabels) {
  ASSERT(ValidPage(page));
  if (!ValidPage(page)) return;
  if (rows < 0 || rows > kMaxRows || columns < 1 || columns > kMaxColumns) {
    ASSERT(!"SetPage beyond the row or column limit");
    return;
  }
  PageRecord& rec = pages_[page];
  // The grid is emptied first so that no cell still points at a title, decoration or graph deleted
  // below.
  grids_[page]->Reset(0, 0);
  selectedRow_ = -1;

  DeleteOwned(rec.title);
  // Needs the old row count, so this loop has to finish before rowCount takes its new value.
  for (int r = 0; r < rec.rowCount; ++r) {
    RowRecord& row = rec.rows[r];
    FreeRowDecorations(row);
    for (int c = 0; c < kMaxColumns; ++c) {
      Graph*& g = row.graphs[c];
      if (g == nullptr) continue;
      if (!Graph::IsRegistered(g)) {
        g = nullptr;
        torvi::TraceText("Warning : DisplayManager, graph disappeared\n");
      } else if (row.owned[c]) {
        delete g;
        g = nullptr;
        row.owned[c] = FALSE;
      } else {
        g->SetVisible(FALSE);
        g->SetActive(FALSE);
      }
    }
  }

  rec.titleText[0] = '\0';
  if (title != nullptr && title[0] != '\0') {
    std::snprintf(rec.titleText, sizeof rec.titleText, "%s", title);
    rec.title = new GraphText(rec.titleText, "Arial", 8, GraphText::kCentre, GraphText::kCentre);
    rec.title->SetFramed(1);
  }
  rec.rowCount = rows;
  for (int r = 0; r < rows; ++r) BuildRow(page, r, columns, withLabels);
  LayoutPage(page);
}

// Creates the decorations of one row without placing them. Graphs, height and widths already
// stored in the slot are left alone, so they carry over when a page is rebuilt.
void DisplayManager::BuildRow(int page, int r, int columns, BOOL withLabels) {
  PageRecord& rec = pages_[page];
  RowRecord& row = rec.rows[r];
  FreeRowDecorations(row);
  // The very first row of a page without a title has nothing above it to be separated from.
  row.hasSeparator = (r == 0 && rec.title == nullptr) ? FALSE : TRUE;
  if (row.hasSeparator) row.separator = new GraphSeparator(GraphSeparator::kHorizontal);
  for (int c = 0; c < columns; ++c) {
    if (withLabels) row.labels[c] = new GraphText("", "Arial", 8, GraphText::kLeft, GraphText::kCentre);
    // Separator c stands to the left of column c, so index 0 stays unused.
    if (c >= 1) {
      if (withLabels) row.labelSeparators[c] = new GraphSeparator(GraphSeparator::kVertical);
      row.columnSeparators[c] = new GraphSeparator(GraphSeparator::kVertical);
    }
  }
  row.columnCount = columns;
  // -1 marks a row that is not in the grid yet; SetGraph then just records its graph and leaves
  // the placing to LayoutPage.
  row.separatorGridRow = -1;
  row.firstGraphGridRow = -1;
  row.lastGraphGridRow = -1;
}

// Appends a row and returns its index, or -1 at a limit. With relayout off, several rows can be
// added before one LayoutPage call; until then they are missing from the grid.
int DisplayManager::AddRow(int page, int columns, BOOL withLabels, BOOL relayout) {
  ASSERT(ValidPage(page));
  if (!ValidPage(page)) return -1;
  PageRecord& rec = pages_[page];
  if (rec.rowCount >= kMaxRows || columns < 1 || columns > kMaxColumns) {
    ASSERT(!"AddRow beyond the row or column limit");
    return -1;
  }
  int r = rec.rowCount;
  BuildRow(page, r, columns, withLabels);
  ++rec.rowCount;
  if (relayout) LayoutPage(page);
  return r;
}

// Rebuilds the grid from the record: an optional title row, then for each row a separator, a label
// row if it has labels, and the graph row. With a title and two labelled rows, the title takes
// grid row 0, the first row takes 1 to 3 and the second 4 to 6. Sizes or cells that were set
// directly in the grid are lost.
void DisplayManager::LayoutPage(int page) {
  ASSERT(ValidPage(page));
  if (!ValidPage(page)) return;
  PageRecord& rec = pages_[page];
  DisplayPage* grid = grids_[page];
  grid->Reset(0, 0);
  int g = 0;
  if (rec.title != nullptr) {
    grid->InsertRow(0, 1);
    grid->SetRowHeightPixels(0, 20);
    PlaceGraph(page, 0, 0, rec.title);
    g = 1;
  }
  for (int r = 0; r < rec.rowCount; ++r) {
    RowRecord& row = rec.rows[r];
    row.separatorGridRow = g;
    if (g != 0) {
      grid->InsertRow(g, 1);
      grid->SetRowHeightPixels(g, 4);
      if (row.separator != nullptr) PlaceGraph(page, g, 0, row.separator);
      ++g;
    }
    ASSERT(row.columnCount >= 1);
    int n = row.columnCount >= 1 ? row.columnCount : 1;
    if (row.labels[0] != nullptr) {
      // Columns take the even cells and separators the odd ones between them: three columns need
      // five cells, with columns in 0, 2 and 4. The graph row below uses the same scheme and the
      // same widths, which keeps labels above their graphs.
      grid->InsertRow(g, 2 * n - 1);
      for (int k = 0; k < n; ++k) {
        PlaceGraph(page, g, 2 * k, row.labels[k]);
        if (k >= 1) {
          PlaceGraph(page, g, 2 * k - 1, row.labelSeparators[k]);
          grid->SetCellWidthPixels(g, 2 * k - 1, 4);
        }
        if (row.widths[k] > 0) grid->SetCellWidth(g, 2 * k, row.widths[k]);
      }
      // Measured after PlaceGraph has attached the label to the view. The first label's text sets
      // the height for the whole row, with one pixel as the least.
      CSize size;
      row.labels[0]->GetTextSize(&size);
      grid->SetRowHeightPixels(g, size.cy >= 1 ? size.cy : 1);
      ++g;
    }
    grid->InsertRow(g, 2 * n - 1);
    if (row.height > 0) grid->SetRowHeight(g, row.height);
    for (int k = 0; k < n; ++k) {
      if (row.graphs[k] != nullptr && Graph::IsRegistered(row.graphs[k])) PlaceGraph(page, g, 2 * k, row.graphs[k]);
      if (k >= 1) {
        PlaceGraph(page, g, 2 * k - 1, row.columnSeparators[k]);
        grid->SetCellWidthPixels(g, 2 * k - 1, 4);
      }
      if (row.widths[k] > 0) grid->SetCellWidth(g, 2 * k, row.widths[k]);
    }
    row.firstGraphGridRow = g;
    row.lastGraphGridRow = g;
    ++g;
  }
  // Drops a selection that the new layout no longer covers: a row out of range clears both
  // indices, a column out of range clears the column alone.
  if (selectedRow_ >= rec.rowCount) {
    selectedRow_ = -1;
    selectedColumn_ = -1;
  } else if (selectedRow_ >= 0 && selectedColumn_ >= rec.rows[selectedRow_].columnCount) {
    selectedColumn_ = -1;
  }
  if (page == currentPage_ && view_ != nullptr) view_->Invalidate(FALSE);
}

// Stores the graph in the record and, once the row is laid out, in the grid as well. With owned
// set, the manager deletes the graph when it is replaced or the page is rebuilt; otherwise a
// replaced graph is just hidden and deactivated. A null graph empties the place.
void DisplayManager::SetGraph(int page, int row, int column, Graph* graph, BOOL owned) {
  ASSERT(ValidColumn(page, row, column));
  if (!ValidColumn(page, row, column)) return;
  RowRecord& rec = pages_[page].rows[row];
  Graph* old = rec.graphs[column];
  // The same graph set again stays; only a graph that is really replaced is let go.
  if (old != nullptr && old != graph && Graph::IsRegistered(old)) {
    if (rec.owned[column]) {
      delete old;
    } else {
      old->SetVisible(FALSE);
      old->SetActive(FALSE);
    }
  }
  rec.graphs[column] = graph;
  rec.owned[column] = owned ? TRUE : FALSE;
  // Logical column 1 is grid cell 2, because cell 1 holds the separator. Overwriting the cell also
  // removes the pointer to a predecessor deleted above.
  if (rec.firstGraphGridRow >= 0) PlaceGraph(page, rec.firstGraphGridRow, 2 * column, graph);
}

Graph* DisplayManager::GetGraph(int page, int row, int column) const {
  ASSERT(ValidColumn(page, row, column));
  return ValidColumn(page, row, column) ? pages_[page].rows[row].graphs[column] : nullptr;
}

// Has no effect on a row built without labels, which has no text object to change.
void DisplayManager::SetLabel(int page, int row, int column, const char* format, ...) {
  ASSERT(ValidColumn(page, row, column));
  if (!ValidColumn(page, row, column)) return;
  char text[512];
  va_list args;
  va_start(args, format);
  FormatBounded(text, format, args);
  va_end(args);
  GraphText* label = pages_[page].rows[row].labels[column];
  // The finished text goes through "%s" so that a percent sign in it is not taken for a format a
  // second time.
  if (label != nullptr) label->SetText("%s", text);
}

void DisplayManager::SetRowLabel(int page, int row, const char* format, ...) {
  ASSERT(ValidColumn(page, row, 0));
  if (!ValidColumn(page, row, 0)) return;
  char text[512];
  va_list args;
  va_start(args, format);
  FormatBounded(text, format, args);
  va_end(args);
  GraphText* label = pages_[page].rows[row].labels[0];
  if (label != nullptr) label->SetText("%s", text);
}

const char* DisplayManager::GetLabel(int page, int row, int column) const {
  if (!ValidColumn(page, row, column)) return nullptr;
  const GraphText* label = pages_[page].rows[row].labels[column];
  return label != nullptr ? label->GetText() : nullptr;
}

// Recolours this one label and no other. To move the selection, deselect the old label first:
// deselecting any label resets both indices to -1 and would wipe out a selection made just before.
void DisplayManager::SelectLabel(int page, int row, int column, BOOL select) {
  if (!ValidColumn(page, row, column)) return;
  GraphText* label = pages_[page].rows[row].labels[column];
  if (label == nullptr) return;
  if (select) {
    label->SetBackgroundColor(GetSysColor(COLOR_ACTIVECAPTION));
    label->SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    selectedRow_ = row;
    selectedColumn_ = column;
  } else {
    label->SetBackgroundColor(0xFFFFFF);
    label->SetTextColor(0x000000);
    selectedRow_ = -1;
    selectedColumn_ = -1;
  }
}

// The fraction takes effect at the next LayoutPage, which ignores values of zero or less and
// leaves such a row to the grid's own sizing.
void DisplayManager::SetRowHeight(int page, int row, float fraction, BOOL relayout) {
  ASSERT(ValidRow(page, row));
  if (!ValidRow(page, row)) return;
  pages_[page].rows[row].height = fraction;
  if (relayout) LayoutPage(page);
}

void DisplayManager::SetColumnWidth(int page, int row, int column, float fraction, BOOL relayout) {
  ASSERT(ValidColumn(page, row, column));
  if (!ValidColumn(page, row, column)) return;
  pages_[page].rows[row].widths[column] = fraction;
  if (relayout) LayoutPage(page);
}

int DisplayManager::GetRowCount(int page) const { return ValidPage(page) ? pages_[page].rowCount : 0; }

int DisplayManager::GetColumnCount(int page, int row) const {
  return ValidRow(page, row) ? pages_[page].rows[row].columnCount : 0;
}

// The page is only validated: there is one selection for the whole manager, not one per page.
int DisplayManager::GetSelectedRow(int page) const {
  ASSERT(ValidPage(page));
  return selectedRow_;
}

int DisplayManager::GetSelectedColumn(int page) const {
  ASSERT(ValidPage(page));
  return selectedColumn_;
}

// Reading changes the state: the current page becomes the previous one. With previous 0 and
// current 2, the first call returns 0 and the next returns 2. The row and column versions below
// behave alike.
int DisplayManager::GetPreviousPage() {
  int value = previousPage_;
  previousPage_ = currentPage_;
  return value;
}

int DisplayManager::GetPreviousRow() {
  int value = previousRow_;
  previousRow_ = selectedRow_;
  return value;
}

int DisplayManager::GetPreviousColumn() {
  int value = previousColumn_;
  previousColumn_ = selectedColumn_;
  return value;
}

// Does not check the page, so callers must. The action is a plain function pointer, which admits
// only lambdas without captures.
void DisplayManager::ForEachGridGraph(int page, void (*action)(Graph*)) {
  DisplayPage* grid = grids_[page];
  for (int r = 0; r < grid->GetRowCount(); ++r)
    for (int c = 0; c < grid->GetCellCount(r); ++c) {
      Graph* g = grid->GetGraph(r, c);
      if (g != nullptr && Graph::IsRegistered(g)) action(g);
    }
}

void DisplayManager::SetCurrentPage(int page) {
  ASSERT(ValidPage(page));
  if (!ValidPage(page)) return;
  // Deactivation comes before activation: when the same page is chosen again, or a graph sits on
  // both pages, the reverse order would leave it inactive.
  if (ValidPage(currentPage_)) ForEachGridGraph(currentPage_, [](Graph* g) { g->SetActive(FALSE); });
  previousPage_ = currentPage_;
  currentPage_ = page;
  // Searches the current page, so currentPage_ must already hold the new one.
  UpdateSelection();
  ForEachGridGraph(page, [](Graph* g) {
    g->SetActive(TRUE);
    g->SetVisible(TRUE);
  });
  if (view_ != nullptr) view_->Invalidate(TRUE);
}

// Derives the selection from the graph that has the focus. A focused label or graph gives row and
// column, a row separator gives the row with column -1, and the title or a graph outside this
// page's record gives -1 for both. The old values are saved first for GetPreviousRow and
// GetPreviousColumn.
void DisplayManager::UpdateSelection() {
  if (!ValidPage(currentPage_)) return;
  previousRow_ = selectedRow_;
  previousColumn_ = selectedColumn_;
  const PageRecord& rec = pages_[currentPage_];
  Graph* focus = Graph::GetFocusGraph();
  selectedRow_ = -1;
  selectedColumn_ = -1;
  if (focus == nullptr || focus == rec.title) return;
  for (int r = 0; r < rec.rowCount; ++r) {
    const RowRecord& row = rec.rows[r];
    if (row.separator != nullptr && row.separator == focus) {
      selectedRow_ = r;
      return;
    }
    for (int k = 0; k < row.columnCount; ++k) {
      if ((row.labels[k] != nullptr && row.labels[k] == focus) || (row.graphs[k] != nullptr && row.graphs[k] == focus)) {
        selectedRow_ = r;
        selectedColumn_ = k;
        return;
      }
    }
  }
}

// This and the following wrappers address the page's grid by grid row and cell, which differ from
// logical rows and columns as soon as titles, labels or separators are present. They leave the
// record untouched, so the next LayoutPage discards what they set.
void DisplayManager::ResetPageGrid(int page, int rows, int cells) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->Reset(rows, cells);
}
void DisplayManager::SetCellCount(int page, int gridRow, int n) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetCellCount(gridRow, n);
}
void DisplayManager::InsertGridRow(int page, int at, int cells) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->InsertRow(at, cells);
}
void DisplayManager::SetGridRowHeight(int page, int gridRow, float fraction) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetRowHeight(gridRow, fraction);
}
void DisplayManager::SetGridRowHeightPixels(int page, int gridRow, int pixels) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetRowHeightPixels(gridRow, pixels);
}
void DisplayManager::SetGridRowHeightAuto(int page, int gridRow) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetRowHeightAuto(gridRow);
}
void DisplayManager::SetCellWidth(int page, int gridRow, int cell, float fraction) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetCellWidth(gridRow, cell, fraction);
}
void DisplayManager::SetCellWidthPixels(int page, int gridRow, int cell, int pixels) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetCellWidthPixels(gridRow, cell, pixels);
}
void DisplayManager::SetCellWidthAuto(int page, int gridRow, int cell) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetCellWidthAuto(gridRow, cell);
}
void DisplayManager::SetGridColumnWidth(int page, int cell, float fraction) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetColumnWidth(cell, fraction);
}
void DisplayManager::SetGridColumnWidthPixels(int page, int cell, int pixels) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetColumnWidthPixels(cell, pixels);
}
void DisplayManager::SetGridColumnWidthAuto(int page, int cell) {
  ASSERT(ValidPage(page));
  if (ValidPage(page)) grids_[page]->SetColumnWidthAuto(cell);
}

// Puts a graph into an existing cell and ties it to the view; null empties the cell. The graph
// becomes visible on whichever page it is placed, but active only on the current one.
void DisplayManager::PlaceGraph(int page, int gridRow, int cell, Graph* graph) {
  ASSERT(ValidPage(page));
  if (!ValidPage(page)) return;
  if (graph == nullptr) {
    grids_[page]->SetGraph(gridRow, cell, nullptr);
    return;
  }
  graph->AttachWindow(view_);
  grids_[page]->SetGraph(gridRow, cell, graph);
  graph->SetVisible(TRUE);
  graph->SetActive(page == currentPage_ ? TRUE : FALSE);
}

// Adds a new cell at the given position instead of filling an existing one. The graph enters no
// row record, so later layouts do not know it, and the destructor reaches it through the grid
// alone.
void DisplayManager::InsertGraph(int page, int gridRow, int at, Graph* graph) {
  ASSERT(ValidPage(page) && graph != nullptr);
  if (!ValidPage(page) || graph == nullptr) return;
  graph->AttachWindow(view_);
  grids_[page]->InsertCell(gridRow, at, graph);
  graph->SetVisible(TRUE);
  graph->SetActive(page == currentPage_ ? TRUE : FALSE);
}

// Paints the current page: graphs outside the clip region are skipped and empty cells get a dotted
// frame.
void DisplayManager::OnDraw(CDC* pDC) {
  if (!ValidPage(currentPage_) || hidden_ || pDC == nullptr) return;
  DisplayPage* grid = grids_[currentPage_];
  CPen dotted(PS_DOT, 1, 0x808080);
  int r, c;
  CRect rect;
  for (BOOL more = grid->GetFirstCell(r, c, rect); more; more = grid->GetNextCell(r, c, rect)) {
    Graph* g = grid->GetGraph(r, c);
    if (g == nullptr) {
      CPen* old = pDC->SelectObject(&dotted);
      pDC->Rectangle(rect);
      // The dotted pen is local and must not stay selected in the device context when it is
      // destroyed.
      pDC->SelectObject(old);
    } else if (!Graph::IsRegistered(g)) {
      // Clearing the cell limits the warning to one per lost graph; later passes draw the cell as
      // empty.
      grid->SetGraph(r, c, nullptr);
      torvi::TraceText("Warning DisplayManager::OnDraw, graphg disapeared\n");
    } else if (pDC->RectVisible(g->GetRect())) {
      g->Paint(pDC);
    }
  }
}

// Gives graphs their idle step, then repaints those on the current page that ask for it; a nonzero
// result asks for more idle time. Nothing runs during printing, when graphs may be attached to the
// printer's device context. Graphs of a hidden view still get the idle step, but nothing is
// painted and the result is 0.
BOOL DisplayManager::OnIdle() {
  if (printing_) return 0;
  BOOL result = Graph::DispatchIdle();
  if (client_.left == 0 && client_.top == 0 && client_.right == 0 && client_.bottom == 0) hidden_ = TRUE;
  if (hidden_) return 0;
  if (!ValidPage(currentPage_)) return result;
  DisplayPage* grid = grids_[currentPage_];
  int r, c;
  CRect rect;
  if (!grid->GetFirstCell(r, c, rect) || view_ == nullptr) return result;
  CDC* dc = view_->GetDC();
  if (dc == nullptr) return result;
  // Cells are stored in page coordinates, while a fresh device context starts at the client
  // corner, so the origin is moved by the scroll offset. A scrolled view is redrawn whole on each
  // idle pass.
  if (view_->IsScrollView()) {
    CPoint scroll = view_->GetScrollPosition();
    if (scroll != CPoint(0, 0)) {
      dc->SetViewportOrg(-scroll.x, -scroll.y);
      OnDraw(dc);
    }
  }
  for (BOOL more = grid->GetFirstCell(r, c, rect); more; more = grid->GetNextCell(r, c, rect)) {
    Graph* g = grid->GetGraph(r, c);
    if (g != nullptr && Graph::IsRegistered(g) && g->NeedsRedraw()) {
      g->Paint(dc);
      result = 1;
    }
  }
  view_->ReleaseDC(dc);
  return result;
}

// A minimized or empty window just sets the hidden flag, so the grids keep their last usable
// rectangle. Otherwise all pages are resized, not only the current one, and a later page switch
// needs no layout.
void DisplayManager::OnSize(UINT type, int cx, int cy) {
  if (type == SIZE_MINIMIZED || cx == 0 || cy == 0) {
    hidden_ = TRUE;
    return;
  }
  hidden_ = FALSE;
  client_.SetRect(0, 0, cx, cy);
  for (int p = 0; p < pageCount_; ++p) grids_[p]->SetRect(client_);
}

// Converts the point from client to page coordinates in place: with the view scrolled down by 200,
// a click at y 40 becomes 240. Each mouse handler needs this before it dispatches, since the
// graphs' cells are in page coordinates.
void DisplayManager::MouseDispatched(UINT, CPoint& point) {
  if (view_ != nullptr && view_->IsScrollView()) point += view_->GetScrollPosition();
}

void DisplayManager::OnMouseMove(UINT flags, CPoint point) {
  MouseDispatched(flags, point);
  Graph::DispatchMouseMove(flags, point);
}

void DisplayManager::OnLButtonDown(UINT flags, CPoint point) {
  MouseDispatched(flags, point);
  Graph::DispatchLButtonDown(flags, point);
  // Comes after the dispatch so that a focus moved by the button press is taken into the
  // selection.
  UpdateSelection();
}

void DisplayManager::OnLButtonUp(UINT flags, CPoint point) {
  MouseDispatched(flags, point);
  Graph::DispatchLButtonUp(flags, point);
}

void DisplayManager::OnRButtonDown(UINT flags, CPoint point) {
  MouseDispatched(flags, point);
  Graph::DispatchRButtonDown(flags, point);
  UpdateSelection();
}

void DisplayManager::OnLButtonDblClk(UINT flags, CPoint point) {
  MouseDispatched(flags, point);
  Graph::DispatchLButtonDblClk(flags, point);
}

// Silences OnIdle until OnEndPrinting, so no graph is painted to the screen while it is set up for
// the sheet.
void DisplayManager::OnBeginPrinting(CPrintInfo*) { printing_ = TRUE; }

// Prints the page that info names as current: builds the temporary grid, draws its graphs and
// frames, and takes it down again before returning. If the grid cannot be built, nothing is drawn,
// but the pen and brush are still restored.
void DisplayManager::OnPrint(const char* title, const char* text, const char* subtitle, const char* footer, CDC* pDC,
                             CPrintInfo* info) {
  if (pDC == nullptr || info == nullptr) return;
  CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
  if (CreatePrintPage(title, text, subtitle, footer, pDC, info)) {
    int last = printGrid_->GetRowCount() - 1;
    CPen dotted(PS_DOT, 1, 0x808080);
    int r, c;
    CRect rect;
    for (BOOL more = printGrid_->GetFirstCell(r, c, rect); more; more = printGrid_->GetNextCell(r, c, rect)) {
      Graph* g = printGrid_->GetGraph(r, c);
      if (g != nullptr && Graph::IsRegistered(g)) g->Draw(pDC);
      // Solid frames go by position, meant for title, subtitle and footer. Without a subtitle, row
      // 1 is the first content row, and without a footer the last row is content; these are framed
      // as well.
      if (r == 0 || r == 1 || r == last) {
        pDC->Rectangle(rect);
      } else if (g == nullptr) {
        CPen* old = pDC->SelectObject(&dotted);
        pDC->Rectangle(rect);
        pDC->SelectObject(old);
      }
    }
    pDC->Rectangle(info->m_rectDraw);
    DeletePrintPage(info);
  }
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}

// Builds the sheet's grid from title, subtitle, the page's rows and footer. It returns FALSE
// without changing anything when the title is missing, another print grid exists or the page is
// invalid. After TRUE, DeletePrintPage must follow, because the page's graphs are now attached to
// the printer.
BOOL DisplayManager::CreatePrintPage(const char* title, const char* text, const char* subtitle, const char* footer,
                                     CDC* pDC, CPrintInfo* info) {
  // The print framework counts pages from 1, the page array from 0.
  int page = static_cast<int>(info->m_nCurPage) - 1;
  ASSERT(title != nullptr && title[0] != '\0');
  ASSERT(printGrid_ == nullptr);
  ASSERT(ValidPage(page));
  if (title == nullptr || title[0] == '\0' || printGrid_ != nullptr || !ValidPage(page)) return FALSE;

  printGrid_ = new DisplayPage(info->m_rectDraw, 1, 1);
  printGrid_->SetCellCount(0, 2);
  printTitle_ = new GraphText(title, "Arial", 14, GraphText::kLeft, GraphText::kCentre);
  // Attached before measuring, so that the size comes out in the printer's units.
  printTitle_->AttachDC(pDC);
  CSize size;
  printTitle_->GetTextSize(&size);
  int h = size.cy;
  // Spacing follows the title's measured text: 40 high and 200 wide gives a row of 52 and a cell
  // of 300.
  int lineHeight = static_cast<int>(1.3 * h);
  printGrid_->SetRowHeightPixels(0, lineHeight >= 1 ? lineHeight : 1);
  printGrid_->SetGraph(0, 0, printTitle_);
  int titleWidth = static_cast<int>(1.5 * size.cx);
  printGrid_->SetCellWidthPixels(0, 0, titleWidth >= 1 ? titleWidth : 1);
  if (text != nullptr && text[0] != '\0') {
    printText_ = new GraphText(text, "Arial", 14, GraphText::kLeft, GraphText::kCentre);
    printText_->AttachDC(pDC);
    printGrid_->SetGraph(0, 1, printText_);
  }
  if (subtitle != nullptr && subtitle[0] != '\0') {
    printGrid_->InsertRow(1, 1);
    printGrid_->SetRowHeightPixels(1, lineHeight >= 1 ? lineHeight : 1);
    printSubtitle_ = new GraphText(subtitle, "Arial", 12, GraphText::kLeft, GraphText::kCentre);
    printSubtitle_->AttachDC(pDC);
    printGrid_->SetGraph(1, 0, printSubtitle_);
  }

  PageRecord& rec = pages_[page];
  if (rec.rowCount > 0) {
    // The sheet shows labels unselected; the user's selection itself stays as it is.
    savedLabels_.clear();
    for (int r = 0; r < rec.rowCount; ++r)
      for (GraphText* label : rec.rows[r].labels)
        if (label != nullptr) {
          savedLabels_.push_back({label, label->GetTextBackground(), label->GetTextColor()});
          label->SetBackgroundColor(GraphText::kNoColor);
          label->SetTextColor(0x000000);
        }
    for (int r = 0; r < rec.rowCount; ++r) {
      RowRecord& row = rec.rows[r];
      int n = row.columnCount;
      if (row.labels[0] != nullptr) {
        int g = printGrid_->GetRowCount();
        // The sheet has no separators, so a row takes n cells here instead of the 2n - 1 used on
        // screen, and column k is simply cell k.
        printGrid_->InsertRow(g, n);
        printGrid_->SetRowHeightPixels(g, h >= 1 ? h : 1);
        for (int k = 0; k < n; ++k) {
          if (row.labels[k] != nullptr) {
            row.labels[k]->AttachDC(pDC);
            printGrid_->SetGraph(g, k, row.labels[k]);
          }
          if (row.widths[k] > 0) printGrid_->SetCellWidth(g, k, row.widths[k]);
        }
      }
      int g = printGrid_->GetRowCount();
      printGrid_->InsertRow(g, n);
      if (row.height > 0) printGrid_->SetRowHeight(g, row.height);
      for (int k = 0; k < n; ++k) {
        Graph* graph = row.graphs[k];
        if (graph != nullptr && Graph::IsRegistered(graph)) {
          graph->AttachDC(pDC);
          printGrid_->SetGraph(g, k, graph);
        }
        if (row.widths[k] > 0) printGrid_->SetCellWidth(g, k, row.widths[k]);
      }
    }
  } else if (!AddPrintGridRows(page, pDC)) {
    printGrid_->InsertRow(printGrid_->GetRowCount(), 1);
  }
  if (footer != nullptr && footer[0] != '\0') {
    int g = printGrid_->GetRowCount();
    printGrid_->InsertRow(g, 1);
    printGrid_->SetRowHeightPixels(g, lineHeight >= 1 ? lineHeight : 1);
    printFooter_ = new GraphText(footer, "Arial", 14, GraphText::kLeft, GraphText::kCentre);
    printFooter_->AttachDC(pDC);
    printGrid_->SetGraph(g, 0, printFooter_);
  }
  return TRUE;
}

// Copies a directly arranged page grid to the sheet, row by row. Returns false, with the print
// grid untouched, when no cell holds a graph.
bool DisplayManager::AddPrintGridRows(int page, CDC* pDC) {
  const DisplayPage* grid = grids_[page];
  bool any = false;
  for (int r = 0; grid != nullptr && r < grid->GetRowCount(); ++r)
    for (int k = 0; k < grid->GetCellCount(r); ++k) any = any || grid->GetGraph(r, k) != nullptr;
  if (!any) return false;
  // Sizes in pixels were chosen for the screen: on the sheet they keep their length, so a
  // label row stays as tall as its text, which is sized in points.
  int screenDpi = 96;
  if (CDC* screen = view_ != nullptr ? view_->GetDC() : nullptr) {
    if (screen->GetDeviceCaps(LOGPIXELSY) > 0) screenDpi = screen->GetDeviceCaps(LOGPIXELSY);
    view_->ReleaseDC(screen);
  }
  const int sheetDpi = pDC->GetDeviceCaps(LOGPIXELSY) > 0 ? pDC->GetDeviceCaps(LOGPIXELSY) : screenDpi;
  // A height of 20 pixels on a 96 dpi screen becomes 125 on a 600 dpi sheet; the result is at
  // least 1, so small cells do not vanish.
  auto onSheet = [&](int pixels) { return std::max(1, static_cast<int>(std::lround(1.0 * pixels * sheetDpi / screenDpi))); };
  for (int r = 0; r < grid->GetRowCount(); ++r) {
    const int n = grid->GetCellCount(r);
    const int g = printGrid_->GetRowCount();
    printGrid_->InsertRow(g, n);
    for (int k = 0; k < n; ++k) {
      const DisplayPage::Cell* cell = grid->GetCell(r, k);
      // The height is taken from the first cell on behalf of the whole row. A size that is neither
      // pixels nor fraction is not copied and stays with the print grid's default.
      if (k == 0) {
        if (cell->heightMode == DisplayPage::kPixels) printGrid_->SetRowHeightPixels(g, onSheet(cell->heightPixels));
        if (cell->heightMode == DisplayPage::kFraction) printGrid_->SetRowHeight(g, cell->height);
      }
      if (cell->widthMode == DisplayPage::kPixels) printGrid_->SetCellWidthPixels(g, k, onSheet(cell->widthPixels));
      if (cell->widthMode == DisplayPage::kFraction) printGrid_->SetCellWidth(g, k, cell->width);
      Graph* graph = cell->graph;
      if (graph != nullptr && Graph::IsRegistered(graph)) {
        graph->AttachDC(pDC);
        printGrid_->SetGraph(g, k, graph);
      }
    }
  }
  // Tells DeletePrintPage that graphs from the page's grid, not just from its record, are attached
  // to the printer.
  printedGrid_ = true;
  return true;
}

// Undoes CreatePrintPage: deletes the texts made for the sheet, ties the page's labels and graphs
// to the view again, restores the label colours and removes the grid.
void DisplayManager::DeletePrintPage(CPrintInfo* info) {
  int page = static_cast<int>(info->m_nCurPage) - 1;
  ASSERT(printGrid_ != nullptr && ValidPage(page));
  DeleteOwned(printTitle_);
  DeleteOwned(printText_);
  DeleteOwned(printSubtitle_);
  if (ValidPage(page)) {
    PageRecord& rec = pages_[page];
    for (int r = 0; r < rec.rowCount; ++r) {
      RowRecord& row = rec.rows[r];
      for (int k = 0; k < row.columnCount; ++k) {
        if (row.labels[k] != nullptr) row.labels[k]->AttachWindow(view_);
        if (row.graphs[k] != nullptr && Graph::IsRegistered(row.graphs[k])) row.graphs[k]->AttachWindow(view_);
      }
    }
  }
  // A page without logical rows has nothing for the loop above to visit, so its graphs are found
  // through the grid.
  if (printedGrid_ && ValidPage(page)) {
    const DisplayPage* grid = grids_[page];
    for (int r = 0; r < grid->GetRowCount(); ++r)
      for (int k = 0; k < grid->GetCellCount(r); ++k)
        if (Graph* graph = grid->GetGraph(r, k); graph != nullptr && Graph::IsRegistered(graph)) graph->AttachWindow(view_);
  }
  printedGrid_ = false;
  for (const SavedLabel& saved : savedLabels_) {
    if (!Graph::IsRegistered(saved.label)) continue;
    saved.label->SetBackgroundColor(saved.background);
    // A value above 0xFFFFFF is no plain RGB colour and is not written back; such a label keeps
    // the black it was given for the sheet.
    if (saved.text <= 0xFFFFFF) saved.label->SetTextColor(saved.text);
  }
  savedLabels_.clear();
  DeleteOwned(printFooter_);
  delete printGrid_;
  // CreatePrintPage refuses to start while this pointer is set, so the next sheet depends on it
  // being null.
  printGrid_ = nullptr;
}

// Applies the view's present size to all page grids again, because printing placed the same graphs
// in a grid the size of the sheet. It also refreshes the hidden flag when the client area is
// empty.
void DisplayManager::OnEndPrinting(CPrintInfo*) {
  printing_ = FALSE;
  if (view_ == nullptr) return;
  CRect client;
  view_->GetClientRect(&client);
  OnSize(0, client.Width(), client.Height());
}
