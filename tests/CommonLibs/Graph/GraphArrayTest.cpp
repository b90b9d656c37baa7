// The table graph: its layout on the recording context and its clipboard text.
#include <gtest/gtest.h>

#include "DecimalSeparator.h"
#include "GraphArray.h"

namespace {

// Tables read the separator once per process: this test program runs with ",".
struct CommaSeparator : ::testing::Environment {
  // The provider has to be in place before the first table asks for the separator, because a later
  // change would have no effect in this process. An environment's SetUp runs ahead of all tests.
  void SetUp() override { torvi::ui::SetDecimalSeparatorProvider([] { return ','; }); }
};
// Registered during static initialisation, hence before the tests are run. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may free it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommaSeparator);

TEST(GraphArrayText, CopiesOnlyTheLeadingNumbersWithTheDecimalSeparator) {
  GraphArray table(3, 3);
  table.SetCell(0, 1, "Jitter");
  table.SetCell(0, 2, "%s", "Shimmer");
  table.SetCell(1, 0, "Mean");
  table.SetCell(1, 1, "%.2f %%", 0.51);
  // -3.25 is exactly representable, so one decimal is a tie; it goes to the even digit and the
  // cell reads "-3.2 dB".
  table.SetCell(1, 2, "%.1f dB", -3.25);
  table.SetCell(2, 1, "n/a");
  table.SetCell(2, 2, "+12");
  std::string text;
  EXPECT_EQ(table.GetText(text), 1);
  // Each cell ends with a tab, even when it contributes no number, so the columns stay aligned.
  // Headings and "n/a" come out empty, units are cut off, and the sign of "+12" is kept.
  EXPECT_EQ(text, "\t\t\t\n\t0,51\t-3,2\t\n\t\t+12\t\n");
  EXPECT_EQ(table.NeedsRedraw(), Graph::kRedrawOverlay);
  EXPECT_EQ(table.GetType(), 7);
}

TEST(GraphArrayText, SingleCellTableDrawsOnlyItsCornerUnframed) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphArray table(1, 1);
  table.SetCell(0, 0, "Corner");
  table.SetRect(CRect(0, 0, 200, 100));
  table.Draw(dc.get());
  EXPECT_TRUE(log.Named("Rectangle").empty());
  ASSERT_EQ(log.TextCalls("Corner").size(), 1u);
}

TEST(GraphArrayLayout, EachColumnFitsItsOwnTextsAndEmptyCellsKeepAUsableWidth) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphArray table(3, 3);
  table.SetCell(1, 0, "Row heading");  // 11 characters
  table.SetCell(1, 1, "1.25");
  table.SetRect(CRect(0, 0, 400, 200));
  table.ComputeLayout(dc.get());
  // 8 points: 5 pixels a character in both fonts; two spaces appended.
  EXPECT_EQ(table.GetCharWidth(), 5);
  // This gives 65 pixels, the width from which x1 is built further down.
  EXPECT_EQ(table.GetFirstColumnWidth(), (11 + 2) * 5);
  // "1.25" has only four characters, so the five of the default text decide and the column is 35
  // pixels wide, the same as the empty one.
  EXPECT_EQ(table.GetColumnWidth(1), (5 + 2) * 5);  // "AZERT  " of the empty heading
  EXPECT_EQ(table.GetColumnWidth(2), (5 + 2) * 5);  // empty cells only
  EXPECT_EQ(table.GetRowHeight(), 12 + 2);
  // Neither 5 nor 50 is taken: the character width stays at the 5 pixels of 8 points. The 16
  // points set afterwards are accepted and double it.
  table.SetFontSize(5);
  table.SetFontSize(50);
  table.ComputeLayout(dc.get());
  EXPECT_EQ(table.GetCharWidth(), 5);
  table.SetFontSize(16);
  table.ComputeLayout(dc.get());
  EXPECT_EQ(table.GetCharWidth(), 10);

  table.SetFontSize(8);
  table.Draw(dc.get());
  auto value = log.TextCalls("1.25");
  ASSERT_EQ(value.size(), 1u);
  // The table starts 5 pixels from the left and the heading column takes 65, so column 1 begins at
  // 70 and its text at 75.
  int x1 = 5 + 65;
  EXPECT_EQ(value[0].args[0], x1 + 5);  // left + character width
  // One pixel above the table, the 14 of the heading row and one inside the cell put the text at
  // 16.
  EXPECT_EQ(value[0].args[1], 1 + 14 + 1);
  EXPECT_EQ(value[0].state.font.face, "Courier New");
  EXPECT_EQ(value[0].state.textAlign, TA_LEFT | TA_TOP);
  auto heading = log.TextCalls("Row heading");
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0].state.textAlign, TA_CENTER | TA_TOP);
  // Corner has no frame: 2 row headings + 2 column headings + 4 values.
  EXPECT_EQ(log.Named("Rectangle").size(), 8u);
}

// Widths in characters of the recording context (5 pixels each at 8 points), two spaces added.
TEST(GraphArrayLayout, ColumnsTakeTheirOwnWidthsNotTheWidestCellsOfTheTable) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  GraphArray table(3, 4);
  table.SetCell(0, 1, "OAF on pressure peak");  // 20 characters
  table.SetCell(0, 2, "F0");
  table.SetCell(0, 3, "Mean F0");
  table.SetCell(1, 0, "Take 1");
  table.SetCell(1, 1, "1.2");
  table.SetCell(1, 2, "123.4 Hz");  // 8 characters
  table.SetCell(1, 3, "-");
  table.SetCell(2, 3, "12");
  // The area is far larger than the 251 pixels the table needs, so no shrinking disturbs the
  // widths checked below.
  table.SetRect(CRect(0, 0, 1000, 200));
  table.Draw(dc.get());
  EXPECT_EQ(table.GetDrawnFontSize(), 8);
  EXPECT_EQ(table.GetColumnWidth(1), (20 + 2) * 5);
  EXPECT_EQ(table.GetColumnWidth(2), (8 + 2) * 5);
  // Here the heading "Mean F0" with 7 characters is the longest text, whereas in column 2 the
  // value is longer than its heading.
  EXPECT_EQ(table.GetColumnWidth(3), (7 + 2) * 5);
  // Each column starts where the one before it ends.
  const int x1 = 5 + (6 + 2) * 5;
  // x1 is 45, so the columns begin at 45, 155 and 205, each value one character width further
  // right.
  const int left[] = {x1, x1 + 110, x1 + 110 + 50};
  const char* values[] = {"1.2", "123.4 Hz", "-"};
  for (int c = 0; c < 3; ++c) {
    auto calls = log.TextCalls(values[c]);
    ASSERT_EQ(calls.size(), 1u) << values[c];
    EXPECT_EQ(calls[0].args[0], left[c] + 5) << values[c];
  }
  // The characters of the four columns add up to 49, so the width is 6 + 245 = 251 pixels.
  EXPECT_EQ(table.GetTableSize().cx, 5 + 1 + (8 + 22 + 10 + 9) * 5);
}

TEST(GraphArrayLayout, ATableTooLargeForItsAreaIsDrawnSmallerUntilItFits) {
  struct Case {
    const char* name;
    CRect area;
    bool shrinks;
  } cases[] = {
      {"room to spare", CRect(0, 0, 600, 200), false},
      {"too narrow", CRect(0, 0, 300, 200), true},
      {"too low", CRect(0, 0, 600, 50), true},
      {"area not set yet", CRect(0, 0, 0, 0), false},
  };
  for (const Case& c : cases) {
    torvi::ui::DrawingLog log;
    auto dc = CDC::CreateRecording(&log);
    // At 8 points a heading of 22 characters needs a column of 120 pixels and the row headings
    // need 35, so the table is 401 wide. Four rows of 14 make at least 56 in height. It therefore
    // fits 600 by 200, but neither a width of 300 nor a height of 50.
    GraphArray table(4, 4);
    for (int col = 1; col < 4; ++col) table.SetCell(0, col, "Heading %d of the table", col);
    for (int row = 1; row < 4; ++row) {
      table.SetCell(row, 0, "Row %d", row);
      for (int col = 1; col < 4; ++col) table.SetCell(row, col, "%d.%02d units", row, col);
    }
    table.SetRect(c.area);
    table.Draw(dc.get());
    if (c.shrinks) {
      EXPECT_LT(table.GetDrawnFontSize(), 8) << c.name;
      EXPECT_LE(table.GetTableSize().cx, c.area.Width()) << c.name;
      EXPECT_LE(table.GetTableSize().cy, c.area.Height()) << c.name;
      // "3.03 units" is the bottom right cell, the first to leave the area if the column positions
      // did not shrink along with the font.
      auto last = log.TextCalls("3.03 units");
      ASSERT_EQ(last.size(), 1u) << c.name;
      EXPECT_LT(last[0].args[0], c.area.right) << c.name;
      EXPECT_EQ(last[0].state.font.face, "Courier New") << c.name;
    } else {
      // An empty area could hold no table at any size; it must not drive the font down before the
      // real area is known.
      EXPECT_EQ(table.GetDrawnFontSize(), 8) << c.name;
    }
  }
}

}  // namespace
