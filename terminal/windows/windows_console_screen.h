// Drawing the grid on a Windows console through the console API: cell
// records written with WriteConsoleOutputW (only the changed part of each
// changed row), the cursor placed with SetConsoleCursorPosition and shaped
// with SetConsoleCursorInfo. No escape sequence is written: the classic
// console, Windows Terminal and wine all show cell records exactly.
//
// The grid stands at the top left of the console window as it was at the start
// (the screen buffer may be larger, with lines above it); a window scrolled
// away meanwhile (the wheel, the scroll bar) is put back there at every show.
// While the window is smaller than 80x24 only the notice of the size needed
// stands in it (terminal/size_notice.h); the views shown meanwhile are kept,
// and the last of them is drawn whole once the window is large enough again.
#pragma once

#include <windows.h>

#include <vector>

#include "console/screen_grid.h"
#include "terminal/shown_view.h"
#include "terminal/size_notice.h"
#include "terminal/windows/windows_cells.h"

namespace balanzo {

struct ConsoleWindow {
  COORD origin{0, 0};  // buffer position of the window's top left cell
  int columns = kColumns;
  int rows = kRows;
  WORD attributes = 7;  // the console's own colours
};

// The console's visible window; 0 columns and rows when the handle is not
// a console.
ConsoleWindow consoleWindow(HANDLE output);

// Moves the console's window (at the size it has now) so that its top left
// cell is the buffer's `origin`; nothing when it stands there already.
void putConsoleWindowAt(HANDLE output, COORD origin) noexcept;

class ConsoleScreen {
 public:
  ConsoleScreen(HANDLE output, const ConsoleWindow& window);

  void show(const ScreenView& view);
  // The console changed size: the window is read again and the last view
  // shown is drawn anew, all of it (or the notice, in a window too small).
  void resized();
  // Puts the cursor where the last view shown has it (where it is left at
  // the end), or below the notice; nothing before the first show.
  void placeLastCursor();

 private:
  void keepInView();
  void place(int row, int column);
  void drawNotice();
  // Blanks the whole window, in the console's own colours.
  void clearWindow();
  // Writes the cells of the whole window, row by row.
  void writeWindow(const std::vector<ConsoleCell>& cells);
  // Writes `count` records on the window's row `row` from column `column`
  // on (both from 1).
  void writeRow(const CHAR_INFO* records, int count, int row, int column);
  void setCursor(bool visible, CursorShape shape);

  HANDLE output_;
  ConsoleWindow window_;
  // The last view shown, and the window's size; then the cursor's
  // visibility and shape as last set on the console (cursorKnown_ false
  // when they must be set again).
  ShownView shown_;
  bool noticeShown_ = false;  // the window holds the notice, not the grid
  bool cursorKnown_ = false;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace balanzo
