// Works out the bytes that bring a terminal from what it shows to a new
// screen view. Pure: it keeps the one copy of the screen last shown and
// returns bytes; writing them is the caller's business.
//
// Only changed cells are sent, each run of them after at most one cursor
// move (the cheapest of an absolute position, a move right, a carriage
// return, or writing the unchanged cells again), colours only when they
// change, and the cursor's place, visibility and shape last. The first
// render, and the first after invalidate(), clears the terminal and paints
// every cell.
//
// On a terminal smaller than 80x24 only a short centred notice of the size
// needed is shown (size_notice.h); the views rendered meanwhile are kept, and
// the last of them is painted whole once the terminal is large enough again.
#pragma once

#include <optional>
#include <string>

#include "console/screen_grid.h"
#include "terminal/pc_charset.h"
#include "terminal/shown_view.h"
#include "terminal/size_notice.h"

namespace balanzo {

class ScreenRenderer {
 public:
  explicit ScreenRenderer(GlyphEncoding encoding, int visibleRows = kRows);

  // The terminal's size, after a resize: below 80x24 the notice stands
  // instead of the screen; the rows of the grid it can show are 25, or 24 on
  // a terminal of 24 rows (row 25 is then never written). Forces a full
  // repaint.
  void setTerminalSize(int columns, int rows);
  bool tooSmall() const { return shown_.tooSmall(); }
  int terminalColumns() const { return shown_.columns(); }
  int terminalRows() const { return shown_.rows(); }

  // Forgets what the terminal shows (after a resize): the next render
  // repaints everything.
  void invalidate();

  // Appends the bytes that bring the terminal up to date with `view`.
  void render(const ScreenView& view, std::string& out);
  // render, and a hidden cursor then put where the view's cursor stands, so
  // that whatever the terminal writes after a sudden end (a crash) comes
  // where the program would have written next.
  void present(const ScreenView& view, std::string& out);

  // Whether anything has been rendered yet.
  bool hasShown() const { return shown_.hasShown(); }
  // The last view rendered, as it was given (valid until the next render).
  ScreenView lastView() const { return shown_.last(); }
  // Appends the bytes that draw the last view rendered again, all of it, for
  // a terminal that may have lost it (after a resize or a stop).
  void repaint(std::string& out);

  // Appends the bytes that put the cursor at row, column without changing
  // anything else.
  void placeCursor(int row, int column, std::string& out);
  // The same for the cursor of the last view rendered (where the cursor is
  // left at the end).
  void placeLastCursor(std::string& out);

  // For a terminal with no guard of its own to undo the renders' changes:
  // the bytes that ready it (automatic wrapping off, the cursor hidden), and
  // those that leave it at the end: the screen as drawn, what the renders
  // changed put back, and the cursor shown where the last view has it.
  static void start(std::string& out);
  void leave(std::string& out);

  // Whether any render so far set colours or a cursor shape, which the
  // terminal must have undone at the end.
  bool sentAttributes() const { return sentAttributes_; }
  bool sentCursorShape() const { return sentCursorShape_; }

 private:
  // Appends the cheapest way from the known cursor position to row, column.
  // Returns whether anything was appended.
  bool moveTo(int row, int column, const Grid& grid, std::string& out);
  void drawCell(int row, int column, const Cell& cell, std::string& out);
  void drawCells(const Grid& grid, std::string& out, bool& moved);
  void finishCursor(const ScreenView& view, std::string& out);
  void drawNotice(std::string& out);
  // Forgets the terminal's cursor, colours and shape (not the view).
  void forgetTerminalState();

  GlyphEncoding encoding_;
  // The last view rendered, and the size it is shown at.
  ShownView shown_;
  // The terminal's state as far as it is known.
  bool positionKnown_ = false;
  int row_ = 1;
  int column_ = 1;
  std::optional<std::uint8_t> attribute_;
  std::optional<bool> cursorVisible_;
  std::optional<CursorShape> cursorShape_;
  bool sentAttributes_ = false;
  bool sentCursorShape_ = false;
};

}  // namespace balanzo
