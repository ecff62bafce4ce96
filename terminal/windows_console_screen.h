// Drawing the grid on a Windows console through the console API: cell
// records written with WriteConsoleOutputW (only the changed part of each
// changed row), the cursor placed with SetConsoleCursorPosition and shaped
// with SetConsoleCursorInfo. No escape sequence is written: the classic
// console, Windows Terminal and wine all show cell records exactly.
//
// The grid stands at the top left of the console window as it was at the
// start (the screen buffer may be larger, with lines above it).
#pragma once

#include <windows.h>

#include "console/screen_grid.h"

namespace balanzo {

struct ConsoleWindow {
  COORD origin{0, 0};  // buffer position of the window's top left cell
  int columns = kColumns;
  int rows = kRows;
};

// The console's visible window; 0 columns and rows when the handle is not
// a console.
ConsoleWindow consoleWindow(HANDLE output);

class ConsoleScreen {
 public:
  ConsoleScreen(HANDLE output, const ConsoleWindow& window);

  void show(const ScreenView& view);
  // The console changed size: the window is read again and everything is
  // drawn anew by the next show.
  void resized();
  // Puts the cursor at row, column (where it is left at the end).
  void place(int row, int column);

 private:

  HANDLE output_;
  ConsoleWindow window_;
  int visibleRows_;
  Grid shown_{};
  bool repaint_ = true;
  bool cursorKnown_ = false;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace balanzo
