// The notice that stands alone on a terminal too small for the screen, laid
// out for a terminal of a given size: its words wrapped to the width, the
// lines centred both ways. Pure; both the escape-sequence renderer and the
// Windows console screen draw it from this layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen_grid.h"
#include "core/program_errors.h"

namespace balanzo {

// The least terminal the screen is shown on: row 25 may be missing.
inline constexpr int kMinimumColumns = kColumns;
inline constexpr int kMinimumRows = kScrollRows;

// Shown alone while the terminal is smaller than that.
inline constexpr std::string_view kTooSmallNotice = "BALANZO needs a terminal of at least 80 columns and 24 rows";

inline constexpr bool tooSmallForScreen(int columns, int rows) {
  return columns < kMinimumColumns || rows < kMinimumRows;
}

// The terminal cannot hold the screen: found at start, before anything is
// drawn or any setting is changed. main writes the notice with the size found
// to stderr and ends with status 1.
class TerminalTooSmall : public FatalError {
 public:
  TerminalTooSmall(int columns, int rows)
      : FatalError(message(columns, rows), {}, 1), columns_(columns), rows_(rows) {}
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  static std::string message(int columns, int rows) {
    return std::string(kTooSmallNotice) + "; this one has " + std::to_string(columns) + " columns and " +
           std::to_string(rows) + " rows";
  }
  int columns_;
  int rows_;
};

// One line of the notice and where it starts on the terminal (row and
// column from 1).
struct NoticeLine {
  int row = 1;
  int column = 1;
  std::string_view text;
  bool operator==(const NoticeLine&) const = default;
};

// The lines of kTooSmallNotice on a terminal `columns` wide and `rows` high:
// words in lines of at most `columns` characters (a longer word has a line of
// its own, cut at the edge), the lines centred across and the block of them
// down the terminal; lines below the last row are left out.
std::vector<NoticeLine> tooSmallNoticeLayout(int columns, int rows);

}  // namespace balanzo
