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
  // The console changed size: the window is read again and the last view
  // shown is drawn anew, all of it.
  void resized();
  // Puts the cursor where the last view shown has it (where it is left at
  // the end); nothing before the first show.
  void placeLastCursor();

 private:
  void place(int row, int column);

  HANDLE output_;
  ConsoleWindow window_;
  int visibleRows_;
  // The last view shown: all 25 rows, of which the console shows the
  // visible ones, and its cursor (visibility and shape as last set on the
  // console; cursorKnown_ false when they must be set again).
  Grid shown_{};
  int shownRow_ = 1;
  int shownColumn_ = 1;
  bool hasShown_ = false;
  bool repaint_ = true;
  bool cursorKnown_ = false;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace balanzo
