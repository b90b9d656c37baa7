// Display manager: page layout, page switch, graph replacement, selection, idle refresh,
// minimising and printing into a PDF whose pages are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DebugAssert.h"
#include "DemoPages.h"
#include "PrinterJob.h"
#include "TestHome.h"
#include "Trace.h"

namespace {

// Counts its draws and keeps the rectangle it had at the time. Printing lays the cells out for the
// sheet and then for the screen again, so GetRect after printing could not show where the graph
// was printed.
struct CountingGraph : Graph {
  int draws = 0;
  CRect drawnIn;
  void Draw(CDC* pDC) override {
    ++draws;
    drawnIn = GetRect();
    Graph::Draw(pDC);
  }
};

class DisplayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Create(nullptr, 600, 400);
    SetMainFrameActiveView(&view);
    // The manager starts with one page, number 0, so the first AddPage in a test returns 1.
    view.manager = std::make_unique<DisplayManager>(&view, 1);
  }
  // The manager goes first, while its view still exists. Its destructor deletes the graphs still
  // placed, owned or not; graphs that a test kept on the stack are already destroyed by then and
  // no longer registered.
  void TearDown() override {
    view.manager.reset();
    SetMainFrameActiveView(nullptr);
  }
  DisplayManager& m() { return *view.manager; }
  torvi::test::ManagedView view;
};

TEST_F(DisplayManagerTest, UntitledPageHasSeparatorsOnlyBetweenRowsAndRowsShareTheHeight) {
  int page = m().AddPage("", 2, 3, FALSE);
  ASSERT_EQ(page, 1);
  const DisplayPage* grid = m().GetPageGrid(page);
  ASSERT_EQ(grid->GetRowCount(), 3);
  // Separators take up grid cells of their own: three columns and two separators make five cells,
  // and two rows with one separator make three grid rows. GetRowCount and GetColumnCount on the
  // manager leave the separators out.
  EXPECT_EQ(grid->GetCellCount(0), 5);
  EXPECT_EQ(grid->GetCellCount(1), 1);
  EXPECT_EQ(grid->GetCellRect(1, 0).Height(), 4);
  EXPECT_EQ(grid->GetCellRect(0, 1).Width(), 4);
  EXPECT_NEAR(grid->GetCellRect(0, 0).Height(), grid->GetCellRect(2, 0).Height(), 1);
  EXPECT_EQ(m().GetRowCount(page), 2);
  EXPECT_EQ(m().GetColumnCount(page, 1), 3);

  m().SetPage(page, "Title", 2, 3, TRUE);
  // The grid is fetched again because SetPage has built the page anew.
  grid = m().GetPageGrid(page);
  // Title, then separator, labels and graphs for each row.
  ASSERT_EQ(grid->GetRowCount(), 7);
  EXPECT_EQ(grid->GetCellRect(0, 0), CRect(0, 0, 600, 20));
  EXPECT_EQ(grid->GetCellRect(1, 0).Height(), 4);
  EXPECT_STREQ(m().GetLabel(page, 0, 2), "");
  // SetLabel takes a printf-style format. Passing the text through "%s" keeps its percent sign
  // from being read as the start of a conversion.
  m().SetLabel(page, 0, 2, "%s", "100%");
  EXPECT_STREQ(m().GetLabel(page, 0, 2), "100%");
}

TEST_F(DisplayManagerTest, LimitsAreRefusedWithoutDamage) {
  int before = torvi::AssertionFailureCount();
  // Ten rows and ten columns are the most a page can have; eleven of either is refused with -1 and
  // adds no page.
  EXPECT_EQ(m().AddPage("", 11, 1, FALSE), -1);
  EXPECT_EQ(m().AddPage("", 1, 11, FALSE), -1);
  // Page 0 exists already, so nine more, numbered 1 to 9, fill the ten places and the next call is
  // refused.
  for (int i = 1; i < DisplayManager::kMaxPages; ++i) EXPECT_EQ(m().AddPage("", 1, 1, FALSE), i);
  EXPECT_EQ(m().AddPage("", 1, 1, FALSE), -1);
  EXPECT_EQ(m().GetPageCount(), 10);
  m().SetPage(0, "", 10, 10, TRUE);
  EXPECT_EQ(m().AddRow(0, 1, FALSE, TRUE), -1);
  EXPECT_EQ(m().GetRowCount(0), 10);
  EXPECT_GT(torvi::AssertionFailureCount(), before);
  std::string longTitle(600, 'x');
  m().SetPage(1, longTitle.c_str(), 1, 1, FALSE);
  const Graph* title = m().GetPageGrid(1)->GetGraph(0, 0);
  ASSERT_NE(title, nullptr);
  // Of the 600 characters 255 are kept.
  EXPECT_EQ(std::string(static_cast<const GraphText*>(title)->GetText()).size(), 255u);
}

TEST_F(DisplayManagerTest, ReplacingDeletesOwnedGraphsAndHidesOthers) {
  m().SetPage(0, "", 1, 2, FALSE);
  m().SetCurrentPage(0);
  auto* owned = new Graph;
  Graph kept;
  // The last argument hands over ownership: with TRUE the manager deletes the graph when it is
  // replaced, with FALSE it just hides and deactivates it.
  m().SetGraph(0, 0, 0, owned, TRUE);
  m().SetGraph(0, 0, 1, &kept, FALSE);
  EXPECT_TRUE(kept.IsVisible());
  EXPECT_TRUE(kept.IsActive());
  // Grid cell 1 is the separator, so the graph of column 1 lies in cell 2.
  EXPECT_EQ(m().GetPageGrid(0)->GetGraph(0, 2), &kept);
  // The same owned graph again: nothing is deleted.
  m().SetGraph(0, 0, 0, owned, TRUE);
  ASSERT_TRUE(Graph::IsRegistered(owned));
  m().SetGraph(0, 0, 0, nullptr, FALSE);
  // The graph is deleted by now. IsRegistered may still be asked, since it looks for the address
  // among the live graphs.
  EXPECT_FALSE(Graph::IsRegistered(owned));
  EXPECT_EQ(m().GetPageGrid(0)->GetGraph(0, 0), nullptr);
  m().SetGraph(0, 0, 1, nullptr, FALSE);
  EXPECT_TRUE(Graph::IsRegistered(&kept));
  EXPECT_FALSE(kept.IsVisible());
  EXPECT_FALSE(kept.IsActive());
}

TEST_F(DisplayManagerTest, RebuiltPageShowsNotOwnedGraphsAgainAtTheirPlace) {
  m().SetPage(0, "", 2, 2, FALSE);
  Graph kept;
  m().SetGraph(0, 1, 1, &kept, FALSE);
  torvi::TraceCapture traces;
  m().SetPage(0, "Again", 2, 2, TRUE);
  EXPECT_EQ(m().GetGraph(0, 1, 1), &kept);
  EXPECT_TRUE(kept.IsVisible());
  // The title and label rows move the graph down, so its grid row is counted from the end: the
  // last row, and cell 2 for column 1.
  EXPECT_EQ(m().GetPageGrid(0)->GetGraph(m().GetPageGrid(0)->GetRowCount() - 1, 2), &kept);
  {
    // This graph is destroyed while still placed on the page. The rebuild below must notice that
    // it is no longer registered, leave the cell empty and trace it, and not touch the dead
    // object.
    Graph gone;
    m().SetGraph(0, 0, 0, &gone, FALSE);
  }
  m().SetPage(0, "", 1, 1, FALSE);
  EXPECT_TRUE(traces.Contains("Warning : DisplayManager, graph disappeared\n"));
  EXPECT_EQ(m().GetGraph(0, 0, 0), nullptr);
}

TEST_F(DisplayManagerTest, SelectionFollowsTheClickedLabelGraphOrSeparator) {
  m().SetPage(0, "Title", 2, 2, TRUE);
  Graph a, b;
  m().SetGraph(0, 1, 1, &a, FALSE);
  m().SetGraph(0, 0, 0, &b, FALSE);
  m().SetCurrentPage(0);
  const DisplayPage* grid = m().GetPageGrid(0);
  auto clickIn = [&](int gridRow, int cell, bool right = false) {
    CPoint p = grid->GetCellRect(gridRow, cell).CenterPoint();
    if (right)
      m().OnRButtonDown(MK_RBUTTON, p);
    else
      m().OnLButtonDown(MK_LBUTTON, p);
  };
  // Pairs a grid cell with the selection expected from a click in it. Grid row 6, cell 2 is the
  // graph of row 1, column 1; the separator above a row selects the row without a column, and the
  // title clears both to -1.
  struct Case {
    int gridRow, cell;
    int row, column;
  };
  // Grid rows: 0 title, 1 separator, 2 labels, 3 graphs, 4 separator, 5 labels, 6 graphs.
  for (Case c : std::vector<Case>{{6, 2, 1, 1}, {5, 0, 1, 0}, {4, 0, 1, -1}, {3, 0, 0, 0}, {0, 0, -1, -1}}) {
    clickIn(c.gridRow, c.cell);
    EXPECT_EQ(m().GetSelectedRow(0), c.row) << c.gridRow;
    EXPECT_EQ(m().GetSelectedColumn(0), c.column) << c.gridRow;
  }
  clickIn(6, 2);
  // Reading the previous row also moves it on to the current one. The title click had left -1, so
  // the first call returns that and the second returns 1. GetPreviousPage works the same way.
  EXPECT_EQ(m().GetPreviousRow(), -1);
  EXPECT_EQ(m().GetPreviousRow(), 1);
  // A right press outside every graph keeps the focus, and so the selection.
  m().OnRButtonDown(MK_RBUTTON, CPoint(599, 399));
  EXPECT_EQ(m().GetSelectedRow(0), 1);
  m().SelectRowLabel(0, 0, TRUE);
  EXPECT_EQ(m().GetSelectedRow(0), 0);
  auto* label = static_cast<GraphText*>(grid->GetGraph(2, 0));
  // A selected label has a dark blue background, as the colour value has its blue part in the high
  // byte. Deselecting restores white and clears the selection.
  EXPECT_EQ(label->GetTextBackground(), 0x800000u);
  m().SelectRowLabel(0, 0, FALSE);
  EXPECT_EQ(label->GetTextBackground(), 0xFFFFFFu);
  EXPECT_EQ(m().GetSelectedRow(0), -1);
}

TEST_F(DisplayManagerTest, PageSwitchActivatesOnlyTheCurrentPageAndRecordsThePreviousOne) {
  m().SetPage(0, "", 1, 1, FALSE);
  int second = m().AddPage("", 1, 1, FALSE);
  Graph a, b;
  m().SetGraph(0, 0, 0, &a, FALSE);
  m().SetGraph(second, 0, 0, &b, FALSE);
  m().SetCurrentPage(0);
  EXPECT_TRUE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  // Visible and active are separate states: graphs on a page that is not shown stay visible but
  // are not active.
  EXPECT_TRUE(b.IsVisible());
  m().SetCurrentPage(second);
  EXPECT_FALSE(a.IsActive());
  EXPECT_TRUE(a.IsVisible());
  EXPECT_TRUE(b.IsActive());
  EXPECT_EQ(m().GetPreviousPage(), 0);
  EXPECT_EQ(m().GetPreviousPage(), second);
}

TEST_F(DisplayManagerTest, IdleRepaintsOnlyGraphsThatAskedAndNothingWhileMinimised) {
  m().SetPage(0, "", 1, 2, FALSE);
  auto* a = new CountingGraph;
  auto* b = new CountingGraph;
  m().SetGraph(0, 0, 0, a, TRUE);
  m().SetGraph(0, 0, 1, b, TRUE);
  m().SetCurrentPage(0);
  view.UpdateWindow();  // the view's paint draws every graph
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 1);
  // The paint has already served every graph, so there is nothing left to do and OnIdle returns
  // false.
  EXPECT_FALSE(m().OnIdle());
  a->Invalidate(2);
  EXPECT_TRUE(m().OnIdle());
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(b->draws, 1);
  // The device context borrowed for the idle repaint has been given back to the view.
  EXPECT_EQ(view.LentContextCount(), 0);

  m().OnSize(SIZE_MINIMIZED, 0, 0);
  // The request made while minimised is neither drawn nor lost. It stays pending through the idle
  // call and the view's paint, and is served once the size is restored.
  b->Invalidate(1);
  EXPECT_FALSE(m().OnIdle());
  view.Invalidate(FALSE);
  view.UpdateWindow();
  EXPECT_EQ(b->draws, 1);
  m().OnSize(SIZE_RESTORED, 300, 200);
  EXPECT_EQ(a->GetRect().right, 148);  // half of 300 less the 4-pixel column separator
  EXPECT_TRUE(m().OnIdle());
  EXPECT_EQ(b->draws, 2);
}

TEST_F(DisplayManagerTest, EmptyCellsAreOutlinedDottedGrey) {
  m().SetPage(0, "", 1, 1, FALSE);
  m().SetCurrentPage(0);
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  m().OnDraw(dc.get());
  auto rects = log.Named("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].state.pen.style, PS_DOT);
  EXPECT_EQ(rects[0].state.pen.color, 0x808080u);
}

TEST_F(DisplayManagerTest, DestructorDeletesEveryGraphStillPlacedOwnedOrNot) {
  // Unlike replacement, destruction of the manager ignores the ownership flag. A graph passed with
  // FALSE that must live on has to be taken off its page first.
  auto* notOwned = new Graph;
  m().SetPage(0, "T", 1, 1, TRUE);
  m().SetGraph(0, 0, 0, notOwned, FALSE);
  view.manager.reset();
  EXPECT_FALSE(Graph::IsRegistered(notOwned));
  // The title and label graphs that the manager made itself are gone too.
  EXPECT_EQ(Graph::GetRegistry()->Count(), 0);
}

// A file that cannot be opened gives an empty string, so a check for non-empty content also fails
// when the file was not written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(DisplayManagerTest, PrintedPdfHasTheSheetTextsAndLabelsInTheirCellsAndKeepsTheSelection) {
  torvi::test::BuildDemoPages(m());
  m().SetCurrentPage(0);
  // Selects a cell before printing, so that the checks after OnEndPrinting can show that the
  // selection survived.
  m().SelectLabel(0, 1, 1, TRUE);
  Graph* table = m().GetGraph(0, 0, 0);
  const std::string dir = torvi::test::Home();
  const std::string pdf = dir + "/pages.pdf";
  PrinterJob job;
  ASSERT_TRUE(job.StartPdf(pdf, 150));
  CPrintInfo info;
  info.m_rectDraw = job.GetPageRect();
  m().OnBeginPrinting(&info);
  // Between OnBeginPrinting and OnEndPrinting idle repainting is off.
  EXPECT_FALSE(m().OnIdle());
  for (UINT page = 1; page <= 2; ++page) {
    // Sheets count from 1 and the manager's pages from 0, so sheet 1 shows page 0. StartPdf has
    // already opened the first sheet; NewPage is needed just for the second.
    if (page > 1) job.NewPage();
    info.m_nCurPage = page;
    m().OnPrint("Profile", "Patient: Test", page == 1 ? "Sustained vowel" : "", "Footer line", job.GetDC(), &info);
    if (page == 1) {
      EXPECT_FALSE(table->HasWindow() == FALSE);  // attached to the view again
    }
  }
  m().OnEndPrinting(&info);
  ASSERT_TRUE(job.End());
  EXPECT_EQ(m().GetSelectedRow(0), 1);
  EXPECT_EQ(m().GetSelectedColumn(0), 1);
  // Row 3 of this titled page holds the graphs of row 0. The table is back at its screen
  // rectangle, not the one used on the sheet.
  EXPECT_EQ(table->GetRect(), m().GetPageGrid(0)->GetCellRect(3, 0));

  const std::string text = dir + "/pages.txt";
  // Needs pdftotext, and further down pdftoppm, on the search path.
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  std::string content = ReadFile(text);
  // pdftotext puts a form feed after each page, so the first one divides the two sheets.
  size_t sheet2 = content.find('\f');
  ASSERT_NE(sheet2, std::string::npos);
  std::string first = content.substr(0, sheet2), second = content.substr(sheet2);
  for (const char* expected : {"Profile", "Patient: Test", "Sustained vowel", "Statistics", "Jitter", "0.42 %",
                               "Airflow", "Pressure", "Footer line"})
    EXPECT_NE(first.find(expected), std::string::npos) << expected;
  for (const char* expected : {"Profile", "Channel 1", "Channel 4", "Footer line"})
    EXPECT_NE(second.find(expected), std::string::npos) << expected;
  EXPECT_EQ(second.find("Sustained vowel"), std::string::npos);
  // Title row first, labels above their graphs, footer last.
  EXPECT_LT(first.find("Profile"), first.find("Sustained vowel"));
  EXPECT_LT(first.find("Statistics"), first.find("Jitter"));
  EXPECT_LT(first.find("Jitter"), first.find("Airflow"));
  EXPECT_LT(first.find("Airflow"), first.find("Footer line"));
  // Labels of one row share a line, left column first.
  size_t airflow = first.find("Airflow");
  size_t lineEnd = first.find('\n', airflow);
  EXPECT_NE(first.substr(airflow, lineEnd - airflow).find("Pressure"), std::string::npos);

  ASSERT_EQ(std::system(("pdftoppm -r 40 -png '" + pdf + "' '" + dir + "/sheet'").c_str()), 0);
  EXPECT_FALSE(ReadFile(dir + "/sheet-1.png").empty());
}

TEST_F(DisplayManagerTest, PrintingAPageWithoutRowsFramesAnEmptyArea) {
  m().SetPage(0, "", 0, 1, FALSE);
  torvi::ui::DrawingLog log;
  // A recording printer of 300 dpi: 2400 by 3300 pixels are 8 by 11 inches.
  auto dc = CDC::CreateRecording(&log, DT_RASPRINTER, 300, CSize(2400, 3300));
  CPrintInfo info;
  info.m_rectDraw = CRect(0, 0, 2400, 3300);
  m().OnBeginPrinting(&info);
  m().OnPrint("Title", "", "", "Footer", dc.get(), &info);
  m().OnEndPrinting(&info);
  // Title row (2 cells), the empty row, the footer row and the sheet: all framed in black.
  auto rects = log.Named("Rectangle");
  ASSERT_EQ(rects.size(), 5u);
  for (const auto& r : rects) EXPECT_EQ(r.state.pen.style, PS_SOLID);
  EXPECT_EQ(rects.back().args, (std::vector<int>{0, 0, 2400, 3300}));
  auto title = log.TextCalls("Title");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0].state.font.height, -58);  // 14 points at 300 dpi
}

// A page built straight on its grid (the recorders' gauges) prints as it is laid out: pixel
// sizes keep their length on the sheet and the texts are sized for the printer.
TEST_F(DisplayManagerTest, APageBuiltOnItsGridPrintsItsCellsSizedForTheSheet) {
  // This grid has no title, label rows or separators, so the numbers given to PlaceGraph are the
  // grid's own rows and cells.
  m().ResetPageGrid(0, 2, 2);
  m().SetGridRowHeightPixels(0, 0, 24);
  // Applies to the cells of row 1 alone; the right cell takes what is left of the width, 300 to
  // 2400 on the sheet.
  m().SetCellWidthPixels(0, 1, 0, 96);
  auto* label = new GraphText("Oral airflow", nullptr, 0, GraphText::kCentre, GraphText::kCentre);
  auto* left = new CountingGraph;
  auto* right = new CountingGraph;
  auto* beside = new CountingGraph;
  m().PlaceGraph(0, 0, 0, label);
  m().PlaceGraph(0, 0, 1, beside);
  m().PlaceGraph(0, 1, 0, left);
  m().PlaceGraph(0, 1, 1, right);
  m().SetCurrentPage(0);
  // Kept before printing, to be compared with the rectangle after OnEndPrinting.
  const CRect onScreen = left->GetRect();

  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log, DT_RASPRINTER, 300, CSize(2400, 3300));
  CPrintInfo info;
  info.m_rectDraw = CRect(0, 0, 2400, 3300);
  m().OnBeginPrinting(&info);
  m().OnPrint("Title", "", "", "", dc.get(), &info);
  EXPECT_TRUE(left->HasWindow()) << "attached to the view again";
  m().OnEndPrinting(&info);

  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 1);
  // 96 screen pixels are an inch: 300 printer pixels.
  EXPECT_EQ(left->drawnIn.Width(), 300);
  EXPECT_EQ(right->drawnIn.left, 300);
  EXPECT_EQ(right->drawnIn.right, 2400);
  const auto text = log.TextCalls("Oral airflow");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].state.font.height, -33);  // 8 points at 300 dpi
  // The label row: 24 screen pixels, a quarter of an inch; the graphs' row right below it.
  EXPECT_EQ(beside->drawnIn.Height(), 75);
  EXPECT_EQ(left->drawnIn.top, beside->drawnIn.bottom);
  EXPECT_EQ(left->GetRect(), onScreen) << "laid out on the screen again";
}

}  // namespace
