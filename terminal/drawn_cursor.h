// A cursor drawn into the cells, for terminals that do not tell their
// cursor colour, so that it cannot be set and given back: urxvt in its
// default setup draws its cursor in its black foreground colour, unseen on
// the program's black, and tmux and GNU screen, which may run inside it, do
// not tell the colour either. There the terminal's own cursor stays hidden
// and the cell under the program's cursor is drawn so that it shows: the
// renderer sends the cell as it was once the cursor moves on. Pure.
#pragma once

#include "console/screen_grid.h"

namespace balanzo {

// Whether TERM names rxvt or urxvt ("rxvt", "rxvt-unicode-256color", ...).
bool termIsRxvt(const char* term);

// The cell as it shows a cursor of `shape`. A block is the cell in reverse,
// its colours swapped (the program's bright white on black becomes black on
// light grey); where both colours would come out the same, black on light
// grey, or light grey on black on a light grey cell. An underline is an
// underscore on a blank cell, in the cell's colours made not bright (urxvt
// draws bright text in a bold font with no underscore seen); on a character,
// which must stay readable, it is the block.
Cell cursorCell(Cell cell, CursorShape shape);

class DrawnCursor {
 public:
  // `view` with its cursor drawn in: the cell under a visible cursor
  // changed, and the terminal's own cursor hidden, left where the view's
  // stands. The view returned refers to a grid kept here, until the next
  // call.
  ScreenView draw(const ScreenView& view);
  // The last view given to draw() as it was given, cursor and all.
  ScreenView undrawn();
  // Whether the last view drawn has a cell changed for its cursor.
  bool marked() const { return marked_; }

 private:
  Grid grid_{};
  Cell under_{};  // the changed cell as it was
  bool marked_ = false;
  int row_ = 1;
  int column_ = 1;
  bool visible_ = false;
  CursorShape shape_ = CursorShape::Underline;
};

}  // namespace balanzo
