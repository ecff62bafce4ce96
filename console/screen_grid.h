// The 80 by 25 character grid that the console keeps and the terminal shows.
#pragma once

#include <array>
#include <cstdint>

namespace balanzo {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
// Rows 1 to 24 scroll; row 25 never does.
inline constexpr int kScrollRows = 24;

struct Cell {
  std::uint8_t ch = ' ';    // PC character set code
  std::uint8_t attr = 7;    // background * 16 + foreground, +128 for blink
  bool operator==(const Cell&) const = default;
};

using GridRow = std::array<Cell, kColumns>;
using Grid = std::array<GridRow, kRows>;  // grid[row - 1][column - 1]

enum class CursorShape { Underline, Block };

// Everything the terminal needs to bring the real screen up to date.
struct ScreenView {
  const Grid& grid;
  int cursorRow;       // 1 to 25
  int cursorColumn;    // 1 to 80 (the pending-wrap column shows on 80)
  bool cursorVisible;
  CursorShape cursorShape;
};

}  // namespace balanzo
