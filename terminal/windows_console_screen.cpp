/*
 * Draws views as console cell records, keeping the last view so that show() writes only the spans
 * that differ from it. resized() reads the window again, marks everything for repainting and
 * passes the kept view back through show(). Grid positions count from 1 and are shifted by the
 * window's origin into buffer positions, which count from 0.
 */
#include "terminal/windows_console_screen.h"

#include <algorithm>

#include "terminal/windows_cells.h"

namespace balanzo {

// The window's edges are inclusive, hence the added 1: Left 0 and Right 79 make 80 columns.
ConsoleWindow consoleWindow(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return {{0, 0}, 0, 0};
  return {{info.srWindow.Left, info.srWindow.Top}, info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

ConsoleScreen::ConsoleScreen(HANDLE output, const ConsoleWindow& window)
    : output_(output), window_(window), visibleRows_(std::clamp(window.rows, 1, kRows)) {}

void ConsoleScreen::resized() {
  const ConsoleWindow now = consoleWindow(output_);
  // A failed query reports 0 columns; the window known before is then kept.
  if (now.columns > 0) window_ = now;
  visibleRows_ = std::clamp(window_.rows, 1, kRows);
  repaint_ = true;
  cursorKnown_ = false;
  if (!hasShown_) return;
  // A copy, because show() compares the view's grid with shown_ and then overwrites shown_.
  const Grid last = shown_;
  show(ScreenView{last, shownRow_, shownColumn_, cursorVisible_, cursorShape_});
}

void ConsoleScreen::show(const ScreenView& view) {
  for (const RowSpan& span : changedSpans(shown_, view.grid, visibleRows_, repaint_)) {
    CHAR_INFO cells[kColumns];
    // With the origin at column 0, row 100, a span on row 3 from 5 to 7 has width 3 and fills
    // buffer columns 4 to 6 of row 102.
    const int width = span.last - span.first + 1;
    for (int i = 0; i < width; ++i) {
      const ConsoleCell cell = consoleCell(view.grid[span.row - 1][span.first - 1 + i]);
      cells[i].Char.UnicodeChar = static_cast<WCHAR>(cell.character);
      cells[i].Attributes = cell.attributes;
    }
    const SHORT left = static_cast<SHORT>(window_.origin.X + span.first - 1);
    const SHORT top = static_cast<SHORT>(window_.origin.Y + span.row - 1);
    SMALL_RECT area{left, top, static_cast<SHORT>(left + width - 1), top};
    WriteConsoleOutputW(output_, cells, COORD{static_cast<SHORT>(width), 1}, COORD{0, 0}, &area);
  }
  shown_ = view.grid;  // rows the console cannot show are kept, for when it can
  shownRow_ = view.cursorRow;
  shownColumn_ = view.cursorColumn;
  hasShown_ = true;
  repaint_ = false;

  place(view.cursorRow, view.cursorColumn);
  if (!cursorKnown_ || view.cursorVisible != cursorVisible_ || view.cursorShape != cursorShape_) {
    CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(cursorSizePercent(view.cursorShape)),
                               view.cursorVisible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
    cursorKnown_ = true;
    cursorVisible_ = view.cursorVisible;
    cursorShape_ = view.cursorShape;
  }
}

void ConsoleScreen::placeLastCursor() {
  if (hasShown_) place(shownRow_, shownColumn_);
}

void ConsoleScreen::place(int row, int column) {
  // A cursor on a row the window cannot show is held on the last visible one: row 25 becomes 24 in
  // a window of 24 rows.
  const int r = std::clamp(row, 1, visibleRows_);
  const int c = std::clamp(column, 1, kColumns);
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(window_.origin.X + c - 1),
                                          static_cast<SHORT>(window_.origin.Y + r - 1)});
}

}  // namespace balanzo
