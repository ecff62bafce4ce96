// The cursor drawn into the cells for urxvt: which TERM asks for it, how the
// cell under each shape shows, and the view given back as it was.
#include "terminal/drawn_cursor.h"

#include <gtest/gtest.h>

namespace balanzo {
namespace {

TEST(DrawnCursorTest, RxvtIsKnownByItsTerm) {
  EXPECT_TRUE(termIsRxvt("rxvt-unicode-256color"));
  EXPECT_TRUE(termIsRxvt("rxvt"));
  for (const char* other : {"xterm-256color", "tmux-256color", "screen.rxvt", "", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(termIsRxvt(other)) << (other ? other : "unset");
  }
}

TEST(DrawnCursorTest, TheCellShowsTheCursorShape) {
  struct Case {
    Cell cell;
    CursorShape shape;
    Cell shown;
  };
  const Case cases[] = {
      {{' ', 0x0F}, CursorShape::Block, {' ', 0x70}},      // the program's white on black, reversed
      {{'7', 0x0F}, CursorShape::Block, {'7', 0x70}},
      {{'7', 0x1E}, CursorShape::Block, {'7', 0x61}},      // yellow on blue: brown on blue
      {{'7', 0x9E}, CursorShape::Block, {'7', 0xE1}},      // blinking stays blinking
      {{' ', 0x08}, CursorShape::Block, {' ', 0x70}},      // dark grey on black: no colour to swap
      {{' ', 0x77}, CursorShape::Block, {' ', 0x07}},      // grey on grey
      {{' ', 0x0F}, CursorShape::Underline, {'_', 0x07}},  // an underscore on a blank, not bright
      {{0, 0x1E}, CursorShape::Underline, {'_', 0x16}},
      {{'7', 0x0F}, CursorShape::Underline, {'7', 0x70}},  // the character stays readable
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cursorCell(c.cell, c.shape), c.shown) << int(c.cell.ch) << " attr " << int(c.cell.attr);
  }
}

TEST(DrawnCursorTest, OnlyTheCursorCellChangesAndTheViewComesBackAsItWas) {
  Grid grid;
  for (auto& row : grid) row.fill(Cell{'x', 0x0F});
  DrawnCursor cursor;
  const ScreenView drawn = cursor.draw(ScreenView{grid, 25, 80, true, CursorShape::Block});
  EXPECT_TRUE(cursor.marked());
  EXPECT_FALSE(drawn.cursorVisible) << "the terminal's own cursor hidden";
  EXPECT_EQ(drawn.cursorRow, 25);
  EXPECT_EQ(drawn.cursorColumn, 80);
  Grid expected = grid;
  expected[24][79] = Cell{'x', 0x70};
  EXPECT_EQ(drawn.grid, expected);
  const ScreenView undrawn = cursor.undrawn();
  EXPECT_EQ(undrawn.grid, grid);
  EXPECT_TRUE(undrawn.cursorVisible);
  EXPECT_FALSE(cursor.marked());

  const ScreenView hidden = cursor.draw(ScreenView{grid, 3, 4, false, CursorShape::Underline});
  EXPECT_EQ(hidden.grid, grid) << "no cursor, nothing drawn";
  EXPECT_FALSE(cursor.marked());
}

}  // namespace
}  // namespace balanzo
