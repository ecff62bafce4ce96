/*
 * Checks how grid cells become Windows console cells and which of them get written. consoleCell
 * maps a PC character code and attribute to a UTF-16 character and colours, changedSpans compares
 * two grids and gives one span for each row to write, and tooSmallNoticeCells fills a whole small
 * window. Spans count rows and columns from 1, while grids are indexed from 0.
 */
#include "terminal/windows/windows_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balanzo {
namespace {

TEST(WindowsCells, CellsCarryTheGlyphAndTheColoursWithoutBlink) {
  struct Case {
    Cell cell;
    ConsoleCell expected;
  };
  const Case cases[] = {
      {{'A', 15}, {u'A', 15}},            // bright white on black
      {{' ', 0x1E}, {u' ', 0x1E}},        // yellow on blue
      {{0xB3, 7}, {u'\u2502', 7}},        // box drawing
      {{0x81, 0x8F}, {u'\u00FC', 0x0F}},  // blink left out
      {{1, 7}, {u'\u263A', 7}},           // low codes are glyphs too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consoleCell(c.cell), c.expected) << int(c.cell.ch) << "/" << int(c.cell.attr);
  }
}

TEST(WindowsCells, OnlyTheChangedPartOfChangedRowsIsWritten) {
  Grid shown{};
  Grid next{};
  EXPECT_TRUE(changedSpans(shown, next, kRows, false).empty());
  next[0][0].ch = 'x';                      // row 1, column 1
  // Indexes 9 and 30 differ, so the span runs from column 10 to 31 and takes in the unchanged
  // cells between them.
  next[4][9].attr = 15;                     // row 5, columns 10 to 31
  next[4][30].ch = 'y';
  next[24][79].ch = 'z';                    // row 25, column 80
  EXPECT_EQ(changedSpans(shown, next, kRows, false),
            (std::vector<RowSpan>{{1, 1, 1}, {5, 10, 31}, {25, 80, 80}}));
  // Row 25 of a 24-row window is never written.
  EXPECT_EQ(changedSpans(shown, next, kScrollRows, false), (std::vector<RowSpan>{{1, 1, 1}, {5, 10, 31}}));
  // A repaint writes every row in full.
  const auto all = changedSpans(shown, shown, kRows, true);
  // Stops the test here on a wrong count, as back() on an empty vector is undefined.
  ASSERT_EQ(all.size(), 25u);
  EXPECT_EQ(all.back(), (RowSpan{25, 1, 80}));
}

TEST(WindowsCells, SmallWindowHoldsTheNoticeOnBlanksInTheConsolesColours) {
  const std::vector<ConsoleCell> cells = tooSmallNoticeCells(30, 10, 0x1E);
  ASSERT_EQ(cells.size(), 300u);
  for (int row = 1; row <= 10; ++row) {
    std::u16string text;
    for (int column = 1; column <= 30; ++column) {
      const ConsoleCell& cell = cells[(row - 1) * 30 + (column - 1)];
      EXPECT_EQ(cell.attributes, 0x1E) << row << "," << column;
      text.push_back(cell.character);
    }
    // Two lines in ten rows leave four blank above, so they stand in rows 5 and 6. The second has
    // 28 characters, which leaves one blank on each side of the 30 columns.
    const std::u16string want = row == 5   ? u"BALANZO needs a terminal of at"
                                : row == 6 ? u" least 80 columns and 24 rows "
                                           : std::u16string(30, u' ');
    EXPECT_TRUE(text == want) << "row " << row;
  }
}

}  // namespace
}  // namespace balanzo
