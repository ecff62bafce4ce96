// What each screen backend keeps of the program's screen (the terminal
// renderer and the Windows console screen alike): the last view shown, all
// 25 rows of it with its cursor, and the size of the terminal or window it
// is shown on. Below 80x24 only the notice of the size needed stands
// (size_notice.h): the views given meanwhile are kept, not drawn, and the
// last of them is drawn whole once there is room again. Pure.
#pragma once

#include <algorithm>

#include "console/screen_grid.h"
#include "terminal/size_notice.h"

namespace balanzo {

class ShownView {
 public:
  ShownView(int columns, int rows) { setSize(columns, rows); }

  // The terminal's or window's size, at the start and after a resize: the
  // next view is drawn whole (or the notice, when it is too small). The
  // rows of the grid it shows are 25, or 24 on a terminal of 24 rows (row
  // 25 is then never drawn).
  void setSize(int columns, int rows) {
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    repaint_ = true;
  }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool tooSmall() const { return tooSmallForScreen(columns_, rows_); }
  int visibleRows() const { return std::min(rows_, kRows); }

  // What showing a view takes.
  enum class Draw {
    Cells,         // the changed cells (all of them when repaintDue())
    Notice,        // too small: the notice, drawn now
    NoticeStands,  // too small, and the notice is there already
  };
  // Takes `view` as the one now shown: its cursor always, its grid too
  // while the terminal is too small (otherwise the caller brings grid() up
  // to date as it draws).
  Draw take(const ScreenView& view) {
    cursorRow_ = view.cursorRow;
    cursorColumn_ = view.cursorColumn;
    cursorVisible_ = view.cursorVisible;
    cursorShape_ = view.cursorShape;
    hasShown_ = true;
    if (!tooSmall()) return Draw::Cells;
    if (&view.grid != &grid_) grid_ = view.grid;
    return repaint_ ? Draw::Notice : Draw::NoticeStands;
  }

  // Whether what the terminal shows is unknown: the next view is drawn whole.
  bool repaintDue() const { return repaint_; }
  void invalidate() { repaint_ = true; }
  // The view (or the notice) has been drawn whole.
  void drawn() { repaint_ = false; }

  bool hasShown() const { return hasShown_; }
  Grid& grid() { return grid_; }
  const Grid& grid() const { return grid_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  // The last view, to be drawn again.
  ScreenView last() const { return ScreenView{grid_, cursorRow_, cursorColumn_, cursorVisible_, cursorShape_}; }

 private:
  int columns_ = kColumns;
  int rows_ = kRows;
  bool repaint_ = true;
  Grid grid_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
  bool hasShown_ = false;
};

}  // namespace balanzo
