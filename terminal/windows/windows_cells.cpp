/*
 * Turns grids and the notice into console cells without calling the console, so that ConsoleScreen
 * only has to write the results.
 */
#include "terminal/windows/windows_cells.h"

#include <algorithm>
#include <cstddef>

#include "terminal/pc_charset.h"
#include "terminal/size_notice.h"

namespace balanzo {

ConsoleCell consoleCell(const Cell& cell) {
  const char32_t glyph = pcGlyph(cell.ch);  // code page 437 lies in the BMP
  return {static_cast<char16_t>(glyph), static_cast<std::uint16_t>(cell.attr & 0x7Fu)};
}

// One span covers a row's changes, unchanged cells between them included: differences at indexes 4
// and 9 give columns 5 to 10. Rows beyond the grid's kRows are never reported.
std::vector<RowSpan> changedSpans(const Grid& shown, const Grid& next, int rows, bool everything) {
  std::vector<RowSpan> spans;
  for (int r = 0; r < rows && r < kRows; ++r) {
    if (everything) {
      spans.push_back({r + 1, 1, kColumns});
      continue;
    }
    int first = -1;
    int last = -1;
    for (int c = 0; c < kColumns; ++c) {
      if (shown[r][c] == next[r][c]) continue;
      if (first < 0) first = c;
      last = c;
    }
    if (first >= 0) spans.push_back({r + 1, first + 1, last + 1});
  }
  return spans;
}

std::vector<ConsoleCell> tooSmallNoticeCells(int columns, int rows, std::uint16_t attributes) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  std::vector<ConsoleCell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                                 ConsoleCell{u' ', attributes});
  for (const NoticeLine& line : tooSmallNoticeLayout(columns, rows)) {
    // Row and column count from 1, the index from 0: row 3, column 5 in a window 40 wide is cell 2
    // * 40 + 4 = 84. The layout cuts lines at the width, so none runs into the next row.
    const std::size_t start = static_cast<std::size_t>(line.row - 1) * static_cast<std::size_t>(columns) +
                              static_cast<std::size_t>(line.column - 1);
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      cells[start + i].character = static_cast<char16_t>(static_cast<unsigned char>(line.text[i]));
    }
  }
  return cells;
}

// An eighth of the cell is 12.5 percent, rounded up to 13.
int cursorSizePercent(CursorShape shape) { return shape == CursorShape::Block ? 50 : 13; }

}  // namespace balanzo
