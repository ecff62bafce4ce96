// What the Windows console backend writes through the console API, worked
// out from the grid: the cell records of a row, the parts of rows that
// changed, the cursor sizes of the two shapes, and the window that shows
// the notice of a console too small for the screen. Pure, tested
// everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen_grid.h"

namespace balanzo {

// A CHAR_INFO: the UTF-16 character and the console attributes.
struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 7;
  bool operator==(const ConsoleCell&) const = default;
};

// The console's colour bits are the PC attribute's (foreground in bits 0-3,
// background in 4-6); the blink bit would be a bright background there, so
// it is left out. The character is the glyph of the PC code.
ConsoleCell consoleCell(const Cell& cell);

// Columns first to last (1 to 80) of a row that differ between two grids.
struct RowSpan {
  int row = 1;
  int first = 1;
  int last = kColumns;
  bool operator==(const RowSpan&) const = default;
};

// For each of rows 1 to `rows` that differs, the span from its first to its
// last changed cell; every row in full when `everything` is set.
std::vector<RowSpan> changedSpans(const Grid& shown, const Grid& next, int rows, bool everything);

// The cells of a console window `columns` wide and `rows` high, row by row:
// the notice of a window too small for the screen (terminal/size_notice.h) in
// `attributes` (the console's own colours), blanks in them everywhere else.
std::vector<ConsoleCell> tooSmallNoticeCells(int columns, int rows, std::uint16_t attributes);

// dwSize of CONSOLE_CURSOR_INFO, in percent of the cell: the underline is
// the bottom line of eight, the insert shape the lower half.
int cursorSizePercent(CursorShape shape);

}  // namespace balanzo
