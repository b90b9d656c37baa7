// The page grid: fractions, pixels and automatic sizes, seams closed after truncation.
#include <gtest/gtest.h>

#include "DisplayPage.h"

namespace {

std::vector<CRect> FirstCells(const DisplayPage& page) {
  std::vector<CRect> out;
  for (int r = 0; r < page.GetRowCount(); ++r) out.push_back(page.GetCellRect(r, 0));
  return out;
}

TEST(DisplayPageLayout, PixelRowThenAutomaticRowsShareTheRest) {
  // The 380 pixels below the fixed row are shared by three automatic rows, 126.67 each. The edges
  // at 146.67 and 273.33 are truncated to 146 and 273, and the last bottom is expected at 399, one
  // short of the area's 400.
  DisplayPage page(CRect(0, 0, 300, 400), 4, 1);
  page.SetRowHeightPixels(0, 20);
  std::vector<CRect> rows = FirstCells(page);
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::pair<int, int>> expected = {{0, 20}, {20, 146}, {146, 273}, {273, 399}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].top, expected[i].first) << i;
    EXPECT_EQ(rows[i].bottom, expected[i].second) << i;
  }
}

TEST(DisplayPageLayout, CellsOfARowMeetWithoutGapAndFixedWidthsDoNotStretch) {
  // The width of 301 divides unevenly: with 4 pixels fixed, the two automatic cells of row 0 get
  // 148.5 each, so separate truncation of position and width could open a gap.
  DisplayPage page(CRect(10, 10, 311, 110), 2, 3);
  page.SetCellWidthPixels(0, 1, 4);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c + 1 < 3; ++c) EXPECT_EQ(page.GetCellRect(r, c).right, page.GetCellRect(r, c + 1).left);
  EXPECT_EQ(page.GetCellRect(0, 0).left, 10);
  EXPECT_EQ(page.GetCellRect(0, 1).Width(), 4);
  EXPECT_EQ(page.GetCellRect(0, 0).bottom, page.GetCellRect(1, 0).top);
  page.SetCellCount(1, 2);
  page.SetCellWidthPixels(1, 0, 50);
  page.SetCellWidthPixels(1, 1, 60);
  EXPECT_EQ(page.GetCellRect(1, 1).right, 120);  // 10 + 50 + 60: nothing stretches it
  // Half of the page width of 301 is 150.5, truncated to 150.
  page.SetCellWidth(1, 0, 0.5f);
  EXPECT_EQ(page.GetCellRect(1, 0).Width(), 150);
}

TEST(DisplayPageLayout, GraphsFollowEveryLayoutChange) {
  DisplayPage page(CRect(0, 0, 100, 100), 1, 1);
  page.Reset(0, 0);
  int r = 7, c = 7;
  CRect rect;
  EXPECT_FALSE(page.GetFirstCell(r, c, rect));
  page.InsertRow(0, 2);
  Graph a, b;
  page.SetGraph(0, 1, &a);
  EXPECT_EQ(a.GetRect(), CRect(50, 0, 100, 100));
  page.InsertCell(0, 0, &b);
  EXPECT_EQ(page.GetGraph(0, 2), &a);
  EXPECT_EQ(b.GetRect().left, 0);
  // Inserting b moves a from column 1 to column 2; with three equal cells its left edge is 66.67,
  // truncated to 66.
  EXPECT_EQ(a.GetRect().left, 66);
  page.InsertCell(0, 3, nullptr);  // at the end: appends
  EXPECT_EQ(page.GetCellCount(0), 4);
  page.SetRect(CRect(0, 0, 200, 50));
  // Four cells over 200 pixels are 50 wide each, so column 2 spans 100 to 150.
  EXPECT_EQ(a.GetRect(), CRect(100, 0, 150, 50));
  // Row by row, left to right.
  int visited = 0;
  for (BOOL more = page.GetFirstCell(r, c, rect); more; more = page.GetNextCell(r, c, rect)) ++visited;
  EXPECT_EQ(visited, 4);
}

TEST(DisplayPageLayout, OutOfRangeRequestsAreRefusedWithoutDamage) {
  DisplayPage page(CRect(0, 0, 100, 100), 1, 1);
  page.SetCellCount(0, 21);
  page.InsertRow(5, 1);
  EXPECT_EQ(page.GetRowCount(), 1);
  EXPECT_EQ(page.GetCellCount(0), 1);
  // Fifty rows are accepted, and the insertion of one more leaves the count unchanged.
  page.Reset(50, 20);
  page.InsertRow(0, 1);
  EXPECT_EQ(page.GetRowCount(), 50);
}

}  // namespace
