#include "terminal/windows/windows_console_screen.h"

#include <algorithm>
#include <cstddef>

namespace balanzo {

namespace {

CHAR_INFO recordOf(const ConsoleCell& cell) {
  CHAR_INFO record{};
  record.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
  record.Attributes = cell.attributes;
  return record;
}

}  // namespace

ConsoleWindow consoleWindow(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // Zero columns tell resized() that the measurement failed, and it then keeps the window it had.
  if (!GetConsoleScreenBufferInfo(output, &info)) return {{0, 0}, 0, 0};
  // The window's edges are inclusive: Left 0 and Right 79 make 80 columns.
  return {{info.srWindow.Left, info.srWindow.Top}, info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1, info.wAttributes};
}

ConsoleScreen::ConsoleScreen(HANDLE output, const ConsoleWindow& window)
    : output_(output), window_(window), shown_(window.columns, window.rows) {}

void ConsoleScreen::resized() {
  const ConsoleWindow now = consoleWindow(output_);
  if (now.columns > 0) window_ = now;
  shown_.setSize(window_.columns, window_.rows);
  // Makes the next setCursor() reach the console even if the shape and visibility are the ones
  // last set.
  cursorKnown_ = false;
  if (!shown_.hasShown()) return;
  show(shown_.last());
}

void putConsoleWindowAt(HANDLE output, COORD origin) noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return;
  const SMALL_RECT now = info.srWindow;
  if (now.Left == origin.X && now.Top == origin.Y) return;
  // Keeps the window's present width and height and moves only its corner; TRUE below marks the
  // coordinates as absolute.
  const SMALL_RECT back{origin.X, origin.Y, static_cast<SHORT>(origin.X + (now.Right - now.Left)),
                        static_cast<SHORT>(origin.Y + (now.Bottom - now.Top))};
  SetConsoleWindowInfo(output, TRUE, &back);
}

// The buffer may have lines above the window: the wheel or the scroll bar
// moves the window off the grid. Each show puts it back where the grid
// stands, after its cells are written: asking the console where the window
// is costs a round trip that the echo of a key need not wait for (under
// wine it is a third of the echo's time).
void ConsoleScreen::keepInView() { putConsoleWindowAt(output_, window_.origin); }

void ConsoleScreen::show(const ScreenView& view) {
  switch (shown_.take(view)) {
    case ShownView::Draw::Notice:  // the program goes on meanwhile
      drawNotice();
      keepInView();
      return;
    case ShownView::Draw::NoticeStands: keepInView(); return;
    case ShownView::Draw::Cells: break;
  }
  if (noticeShown_) clearWindow();
  for (const RowSpan& span : changedSpans(shown_.grid(), view.grid, shown_.visibleRows(), shown_.repaintDue())) {
    CHAR_INFO records[kColumns];
    const int width = span.last - span.first + 1;
    for (int i = 0; i < width; ++i) records[i] = recordOf(consoleCell(view.grid[span.row - 1][span.first - 1 + i]));
    writeRow(records, width, span.row, span.first);
  }
  // Rows the console cannot show are kept, for when it can.
  if (&view.grid != &shown_.grid()) shown_.grid() = view.grid;
  shown_.drawn();

  place(view.cursorRow, view.cursorColumn);
  setCursor(view.cursorVisible, view.cursorShape);
  keepInView();
}

void ConsoleScreen::setCursor(bool visible, CursorShape shape) {
  if (cursorKnown_ && visible == cursorVisible_ && shape == cursorShape_) return;
  CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(cursorSizePercent(shape)), visible ? TRUE : FALSE};
  SetConsoleCursorInfo(output_, &cursor);
  cursorKnown_ = true;
  cursorVisible_ = visible;
  cursorShape_ = shape;
}

// The notice, centred, in the console's own colours, without a cursor.
void ConsoleScreen::drawNotice() {
  // Passes the shape already held, so only the visibility changes.
  setCursor(false, cursorShape_);
  writeWindow(tooSmallNoticeCells(window_.columns, window_.rows, window_.attributes));
  noticeShown_ = true;
  shown_.drawn();
}

void ConsoleScreen::clearWindow() {
  const std::size_t count = static_cast<std::size_t>(window_.columns) * static_cast<std::size_t>(window_.rows);
  writeWindow(std::vector<ConsoleCell>(count, ConsoleCell{u' ', window_.attributes}));
  noticeShown_ = false;
}

// `cells` must hold columns times rows of the current window_, row by row; both callers size it
// from there.
void ConsoleScreen::writeWindow(const std::vector<ConsoleCell>& cells) {
  // One row per call: a call's cells must stay within the console's limit.
  std::vector<CHAR_INFO> row(static_cast<std::size_t>(window_.columns));
  for (int r = 0; r < window_.rows; ++r) {
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = recordOf(cells[static_cast<std::size_t>(r) * row.size() + c]);
    writeRow(row.data(), window_.columns, r + 1, 1);
  }
}

void ConsoleScreen::writeRow(const CHAR_INFO* records, int count, int row, int column) {
  // With the window's origin at buffer row 100, row 5 of the screen is buffer row 104.
  const SHORT left = static_cast<SHORT>(window_.origin.X + column - 1);
  const SHORT top = static_cast<SHORT>(window_.origin.Y + row - 1);
  SMALL_RECT area{left, top, static_cast<SHORT>(left + count - 1), top};
  WriteConsoleOutputW(output_, records, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &area);
}

// Puts the cursor where the last view had it, or on the window's bottom row under the notice;
// before the first view there is nothing to go by, and it stays put.
void ConsoleScreen::placeLastCursor() {
  if (!shown_.hasShown()) return;
  if (noticeShown_) {
    // Below the notice, where the shell's prompt overwrites nothing of it.
    SetConsoleCursorPosition(output_,
                             COORD{window_.origin.X, static_cast<SHORT>(window_.origin.Y + window_.rows - 1)});
    return;
  }
  place(shown_.cursorRow(), shown_.cursorColumn());
}

void ConsoleScreen::place(int row, int column) {
  // A cursor on a row that is not visible goes to the last visible one: row 25 with 24 visible
  // rows becomes row 24.
  const int r = std::clamp(row, 1, shown_.visibleRows());
  const int c = std::clamp(column, 1, kColumns);
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(window_.origin.X + c - 1),
                                          static_cast<SHORT>(window_.origin.Y + r - 1)});
}

}  // namespace balanzo
