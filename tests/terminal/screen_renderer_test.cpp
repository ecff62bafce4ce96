/*
 * Checks the bytes a screen renderer sends from two sides: literal strings pin down how few are
 * sent, and a small fake terminal plays them back to show that the screen comes out right. A test
 * changes a grid of cells, wraps it in a view with the cursor's place, visibility and shape, and
 * renders it. The renderer remembers what it sent before, so the order of renders matters and an
 * expected string often rests on the cursor place and colour left by the last one. A terminal that
 * was resized or lost its contents is played by a new fake one.
 */
#include "terminal/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/escape_sequences.h"
#include "support/rendered.h"

namespace balanzo {
namespace {

// A small terminal with automatic wrapping off that understands exactly the
// sequences the renderer may send, and fails the test on anything else, on
// a cursor placed outside it, or on text written past its last column.
class FakeTerminal {
 public:
  explicit FakeTerminal(int rows) : rows_(rows), cells_(rows, std::vector<Shown>(kColumns)) {}

  void apply(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const char c = bytes[i];
      if (c == '\x1b') {
        // control() returns the index just past the sequence, so the loop goes on with the byte
        // after its final letter.
        i = control(bytes, i);
      } else if (c == '\r') {
        column_ = 1;
        ++i;
      } else if (c >= 0x20 && c < 0x7f) {
        put(c);
        ++i;
      } else {
        ADD_FAILURE() << "unexpected byte " << int(static_cast<unsigned char>(c));
        ++i;
      }
    }
  }

  // Whether row r shows the grid's row: its characters in its colours.
  void expectRowShows(const Grid& grid, int row) const {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = grid[row - 1][column - 1];
      const Shown& shown = cells_[row - 1][column - 1];
      // The expected colour comes from the same function the tests take as given here; its actual
      // codes are pinned down in FirstRenderClearsAndPaintsEveryCell.
      std::string sgr;
      esc::appendAttribute(sgr, cell.attr);
      ASSERT_EQ(shown.ch, static_cast<char>(cell.ch)) << "row " << row << " column " << column;
      ASSERT_EQ(shown.sgr, sgr) << "row " << row << " column " << column;
    }
  }

  // The characters of a row, trailing blanks dropped.
  std::string text(int row) const {
    std::string line;
    // A cell never written counts as a blank, so rows the renderer leaves untouched after a clear
    // can be compared as text.
    for (const Shown& cell : cells_[row - 1]) line.push_back(cell.ch == '\0' ? ' ' : cell.ch);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

  bool cursorVisible() const { return cursorVisible_; }
  int row() const { return row_; }
  int column() const { return column_; }
  const std::string& cursorShape() const { return shape_; }
  int clears() const { return clears_; }

 private:
  struct Shown {
    // Zero marks a cell not drawn since the start or the last clear. It differs from a space, so
    // expectRowShows() fails on a blank the renderer left out.
    char ch = '\0';
    std::string sgr;
  };

  void put(char c) {
    ASSERT_TRUE(writable_) << "text written past the last column";
    cells_[row_ - 1][column_ - 1] = Shown{c, sgr_};
    if (column_ < kColumns) {
      ++column_;
    } else {
      writable_ = false;  // the cursor stays; a second character would overwrite
    }
  }

  std::size_t control(const std::string& bytes, std::size_t i) {
    EXPECT_LT(i + 1, bytes.size());
    EXPECT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
    // Parameters run up to the first byte from 0x40 to 0x7e. A space is below that range, so
    // \x1b[4 q is read whole, with q as its final byte.
    std::size_t end = i + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    const std::string params = bytes.substr(i + 2, end - i - 2);
    const char final = bytes[end];
    const std::string whole = bytes.substr(i, end - i + 1);
    writable_ = true;
    if (final == 'H') {
      // Missing numbers count as 1: \x1b[H is row 1, column 1, and \x1b[7H is row 7, column 1.
      int row = 1, column = 1;
      const auto semi = params.find(';');
      if (!params.empty()) row = std::stoi(params.substr(0, semi));
      if (semi != std::string::npos) column = std::stoi(params.substr(semi + 1));
      EXPECT_LE(row, rows_) << "cursor placed below the terminal";
      EXPECT_LE(column, kColumns);
      row_ = row;
      column_ = column;
    } else if (final == 'C') {
      column_ += params.empty() ? 1 : std::stoi(params);
      EXPECT_LE(column_, kColumns);
    } else if (final == 'J') {
      EXPECT_EQ(params, "2");
      cells_.assign(rows_, std::vector<Shown>(kColumns));
      ++clears_;
    } else if (final == 'm') {
      // Each colour sequence replaces the one before instead of adding to it. That is enough
      // because those of appendAttribute() begin with a reset, as in \x1b[0;34;47m.
      sgr_ = whole == esc::kAttributesReset ? std::string() : whole;
    } else if (whole == esc::kCursorHide || whole == esc::kCursorShow) {
      cursorVisible_ = whole == esc::kCursorShow;
    } else if (final == 'q') {
      shape_ = whole;
    } else {
      ADD_FAILURE() << "unexpected sequence ESC" << whole.substr(1);
    }
    return end + 1;
  }

  int rows_;
  std::vector<std::vector<Shown>> cells_;
  int row_ = 1;
  int column_ = 1;
  bool writable_ = true;
  std::string sgr_;
  bool cursorVisible_ = true;
  std::string shape_;
  int clears_ = 0;
};

Grid blankGrid(std::uint8_t attr = 15) {
  Grid grid;
  for (auto& row : grid) row.fill(Cell{' ', attr});
  return grid;
}

// Row and column count from 1. Nothing is clipped, so the text must end by column 80.
void write(Grid& grid, int row, int column, std::string_view text, std::uint8_t attr = 15) {
  for (char c : text) grid[row - 1][column++ - 1] = Cell{static_cast<std::uint8_t>(c), attr};
}

class ScreenRendererTest : public ::testing::Test {
 protected:
  // Renders the fixture's grid and plays the bytes into its terminal before returning them, so
  // even a test that compares only the string keeps the terminal in step with the renderer.
  std::string render(int row = 1, int column = 1, bool visible = false,
                     CursorShape shape = CursorShape::Underline) {
    const std::string bytes = balanzo::testing::rendered(renderer, ScreenView{grid, row, column, visible, shape});
    terminal.apply(bytes);
    return bytes;
  }
  void expectShown() const {
    for (int row = 1; row <= kRows; ++row) terminal.expectRowShows(grid, row);
  }

  // ASCII output, because the fake terminal takes any text byte outside 0x20 to 0x7e as a failure.
  ScreenRenderer renderer{GlyphEncoding::Ascii};
  FakeTerminal terminal{kRows};
  Grid grid = blankGrid();
};

TEST_F(ScreenRendererTest, FirstRenderClearsAndPaintsEveryCell) {
  write(grid, 1, 1, "BALANZO");
  write(grid, 12, 40, "blue on grey", 0x71);
  write(grid, 25, 71, "row 25 end", 0x8E);  // up to column 80, with blink
  render();
  expectShown();
  EXPECT_EQ(terminal.clears(), 1);
  EXPECT_FALSE(terminal.cursorVisible());
  std::string blueOnGrey;
  esc::appendAttribute(blueOnGrey, 0x71);
  // In 0x71 the low digit 1 is blue text, 34 in ANSI order, and the high digit 7 the grey
  // background, 47.
  EXPECT_EQ(blueOnGrey, "\x1b[0;34;47m");
  std::string yellowBlink;
  esc::appendAttribute(yellowBlink, 0x8E);
  // In 0x8E the top bit is blink, sent as 5, and the low digit 14 is bright yellow, sent as 1, 33
  // and 93 together; the background stays black, 40.
  EXPECT_EQ(yellowBlink, "\x1b[0;1;33;93;40;5m");
}

TEST_F(ScreenRendererTest, SendsOnlyChangedCells) {
  render();
  EXPECT_EQ(render(), "");
  write(grid, 5, 10, "X");
  EXPECT_EQ(render(), "\x1b[5;10HX");
  write(grid, 7, 1, "abc");  // adjacent cells: one move
  write(grid, 9, 30, "defg");
  EXPECT_EQ(render(), "\x1b[7Habc\x1b[9;30Hdefg");
  expectShown();
}

TEST_F(ScreenRendererTest, ChoosesTheCheapestMoveBetweenRuns) {
  write(grid, 3, 1, "0123456789012345678901234567890123456789");
  render();
  write(grid, 3, 1, "d");
  write(grid, 3, 5, "a");   // three unchanged cells between: written again
  write(grid, 3, 7, "b");   // one between: written again
  write(grid, 3, 20, "c");  // twelve between: a move right
  // The shorter way wins. Over three cells \x1b[3C takes four bytes and the text 123 only three;
  // over one cell \x1b[C takes three against one. Over twelve cells \x1b[12C takes five bytes
  // instead of twelve.
  EXPECT_EQ(render(), "\x1b[3Hd123a5b\x1b[12Cc");
  expectShown();
  // The cursor stands after the last run: back to column 1 by a carriage
  // return, then on by a move right.
  write(grid, 3, 1, "e");
  write(grid, 3, 40, "f");
  // After e the cursor stands on column 2, and 38 further is column 40.
  EXPECT_EQ(render(), "\re\x1b[38Cf");
  expectShown();
}

TEST_F(ScreenRendererTest, ColoursAreSentOnlyWhenTheyChange) {
  render();
  write(grid, 4, 1, "ab", 0x1F);
  write(grid, 4, 3, "c", 15);
  write(grid, 4, 4, "d", 0x1F);
  // Three switches for four cells: a and b share one colour sequence. The c needs its own although
  // it has the grid's default colours, since 0x1F was set last.
  EXPECT_EQ(render(), "\x1b[4H\x1b[0;1;37;97;44mab\x1b[0;1;37;97;40mc\x1b[0;1;37;97;44md");
  expectShown();
  // An unchanged cell in other colours is moved over, not written again.
  write(grid, 4, 2, "x", 0x1F);
  write(grid, 4, 4, "y", 0x1F);
  // Writing the c between them again would cost a switch to its colours and another back. No
  // colour is sent at all, as 0x1F is still set from the d.
  EXPECT_EQ(render(), "\x1b[4;2Hx\x1b[Cy");
  expectShown();
}

TEST_F(ScreenRendererTest, LastColumnOfRow25NeverWraps) {
  render();
  write(grid, 1, 1, "A");
  write(grid, 25, 80, "Z");
  // With wrapping off the cursor stays on column 80 after the Z instead of going on to column 81,
  // which the next step relies on.
  EXPECT_EQ(render(), "\x1b[HA\x1b[25;80HZ");
  write(grid, 25, 79, "YX");  // the cursor stayed on column 80: a new position
  EXPECT_EQ(render(), "\x1b[25;79HYX");
  expectShown();
}

TEST_F(ScreenRendererTest, CursorIsPlacedShapedAndShownLast) {
  write(grid, 11, 1, "Right front weight? ");
  render();
  // The prompt is 20 characters long, so the cursor goes to column 21. The shape is sent only now,
  // with the first visible cursor, and showing comes last so that it appears in its place.
  EXPECT_EQ(render(11, 21, true), "\x1b[11;21H\x1b[4 q\x1b[?25h");
  // A typed character at the cursor: the character alone.
  write(grid, 11, 21, "5");
  // Writing the 5 moves the cursor from 21 to 22, just where the view wants it, so it is neither
  // moved nor hidden.
  EXPECT_EQ(render(11, 22, true), "5");
  // Insert mode changes the shape only.
  EXPECT_EQ(render(11, 22, true, CursorShape::Block), "\x1b[2 q");
  EXPECT_EQ(terminal.cursorShape(), "\x1b[2 q");
  // Drawing elsewhere hides the cursor meanwhile.
  write(grid, 3, 3, "x");
  EXPECT_EQ(render(11, 22, true, CursorShape::Block), "\x1b[?25l\x1b[3;3Hx\x1b[11;22H\x1b[?25h");
  EXPECT_EQ(render(11, 22, false), "\x1b[?25l");
  EXPECT_EQ(terminal.row(), 11);
  EXPECT_EQ(terminal.column(), 22);
  EXPECT_FALSE(terminal.cursorVisible());
  expectShown();
  EXPECT_TRUE(renderer.sentCursorShape());
  EXPECT_TRUE(renderer.sentAttributes());
}

TEST_F(ScreenRendererTest, PresentLeavesAHiddenCursorWhereTheProgramsStands) {
  render();
  write(grid, 2, 1, "Overflow");
  std::string bytes;
  renderer.present(ScreenView{grid, 3, 1, false, CursorShape::Underline}, bytes);
  // The text leaves the cursor on row 2, column 9. present() moves it to row 3 even though it is
  // hidden.
  EXPECT_EQ(bytes, "\x1b[2HOverflow\x1b[3H");
  bytes.clear();
  renderer.present(ScreenView{grid, 3, 1, false, CursorShape::Underline}, bytes);
  EXPECT_EQ(bytes, "") << "nothing changed, nothing moved";
}

TEST_F(ScreenRendererTest, InvalidateRepaintsEverything) {
  write(grid, 2, 2, "before");
  render(2, 8, true);
  renderer.invalidate();
  FakeTerminal resized(kRows);  // a terminal that lost everything
  // As long as the old text, but the fresh terminal also lacks the blanks around it, so sending
  // the changed cells alone would not pass.
  write(grid, 2, 2, "after!");
  const std::string bytes = balanzo::testing::rendered(renderer, ScreenView{grid, 2, 8, true, CursorShape::Underline});
  resized.apply(bytes);
  for (int row = 1; row <= kRows; ++row) resized.expectRowShows(grid, row);
  EXPECT_EQ(resized.clears(), 1);
  EXPECT_TRUE(resized.cursorVisible());
  EXPECT_EQ(resized.cursorShape(), "\x1b[4 q");
  EXPECT_EQ(resized.row(), 2);
  EXPECT_EQ(resized.column(), 8);
}

TEST(ScreenRenderer24RowsTest, NeverWritesRow25) {
  ScreenRenderer renderer(GlyphEncoding::Ascii, 24);
  // Its 24 rows make it fail on a cursor placed on row 25, beside the comparison of bytes below.
  FakeTerminal terminal(24);
  Grid grid = blankGrid();
  write(grid, 24, 1, "row 24");
  write(grid, 25, 1, "row 25");
  auto render = [&](int row, bool visible) {
    const std::string bytes = balanzo::testing::rendered(renderer, ScreenView{grid, row, 1, visible, CursorShape::Underline});
    terminal.apply(bytes);
    return bytes;
  };
  render(1, false);
  for (int row = 1; row <= 24; ++row) terminal.expectRowShows(grid, row);
  write(grid, 25, 1, "changed");
  EXPECT_EQ(render(1, false), "");
  // A cursor on row 25 cannot be shown.
  EXPECT_EQ(render(25, true), "");
  EXPECT_FALSE(terminal.cursorVisible());
  std::string park;
  renderer.placeCursor(25, 1, park);
  // Row 25 is brought back to the last row there is, 24.
  EXPECT_EQ(park, "\x1b[24H");
  // A resize to 25 rows brings row 25 in.
  renderer.setTerminalSize(kColumns, 25);
  FakeTerminal taller(25);
  // The new terminal starts with nothing drawn, so this passes only if the size change makes the
  // renderer send every row again, not row 25 alone.
  taller.apply(balanzo::testing::rendered(renderer, ScreenView{grid, 1, 1, false, CursorShape::Underline}));
  for (int row = 1; row <= 25; ++row) taller.expectRowShows(grid, row);
}

TEST(ScreenRendererRepaintTest, DrawsTheLastViewAgainWholly) {
  ScreenRenderer renderer(GlyphEncoding::Ascii, 24);
  FakeTerminal terminal(24);
  std::string nothing;
  renderer.repaint(nothing);
  EXPECT_EQ(nothing, "");  // nothing shown yet, nothing to draw again
  Grid grid = blankGrid();
  write(grid, 3, 5, "kept");
  // Rendered while the terminal has 24 rows: the row is not sent, yet the renderer must keep it
  // for the repaint at 25 rows.
  write(grid, 25, 1, "row 25 while unseen");
  terminal.apply(balanzo::testing::rendered(renderer, ScreenView{grid, 3, 9, true, CursorShape::Block}));
  write(grid, 3, 5, "gone");  // the caller's grid changes; the renderer's copy does not
  renderer.setTerminalSize(kColumns, 25);
  FakeTerminal taller(25);
  std::string bytes;
  renderer.repaint(bytes);
  taller.apply(bytes);
  Grid expected = blankGrid();
  write(expected, 3, 5, "kept");
  write(expected, 25, 1, "row 25 while unseen");
  for (int row = 1; row <= 25; ++row) taller.expectRowShows(expected, row);
  EXPECT_EQ(taller.clears(), 1);
  EXPECT_TRUE(taller.cursorVisible());
  EXPECT_EQ(taller.cursorShape(), "\x1b[2 q");
  EXPECT_EQ(taller.row(), 3);
  EXPECT_EQ(taller.column(), 9);
  std::string end;
  renderer.placeLastCursor(end);
  EXPECT_EQ(end, "");  // the cursor stands there already
}

TEST(ScreenRendererSmallTest, BelowEightyByTwentyFourOnlyTheNoticeStands) {
  ScreenRenderer renderer(GlyphEncoding::Ascii);
  Grid grid = blankGrid();
  write(grid, 11, 1, "  RIGHT FRONT WEIGHT? 4");
  const ScreenView view{grid, 11, 24, true, CursorShape::Underline};
  FakeTerminal full(25);
  full.apply(balanzo::testing::rendered(renderer, view));

  struct Size {
    int columns, rows;
    std::vector<std::pair<int, std::string>> notice;  // row, text from column 1
  };
  // The notice is 59 characters long and centred. On 79 columns (79 - 59) / 2 leaves 10 blanks
  // before it, and on 25 rows it stands on row 13. On 30 columns it is cut after exactly 30
  // characters, even between words, and its two lines take rows 5 and 6 of 10. The 79 by 25 case
  // shows that one missing column is enough.
  const Size sizes[] = {
      {60, 20, {{10, "BALANZO needs a terminal of at least 80 columns and 24 rows"}}},
      {79, 25, {{13, "          BALANZO needs a terminal of at least 80 columns and 24 rows"}}},
      {30, 10, {{5, "BALANZO needs a terminal of at"}, {6, " least 80 columns and 24 rows"}}},
  };
  for (const Size& size : sizes) {
    renderer.setTerminalSize(size.columns, size.rows);
    EXPECT_TRUE(renderer.tooSmall());
    // A new terminal for each size, so the notice must be drawn again after each change of size
    // and not only when the terminal first becomes too small.
    FakeTerminal small(size.rows);
    small.apply(balanzo::testing::rendered(renderer, view));
    for (int row = 1; row <= size.rows; ++row) {
      std::string want;
      for (const auto& [r, text] : size.notice) {
        if (r == row) want = text;
      }
      EXPECT_EQ(small.text(row), want) << size.columns << "x" << size.rows << " row " << row;
    }
    EXPECT_FALSE(small.cursorVisible());
  }
  // The program goes on meanwhile: nothing of it is drawn, all of it kept.
  write(grid, 11, 24, "2");
  std::string bytes;
  renderer.present(ScreenView{grid, 11, 25, true, CursorShape::Block}, bytes);
  EXPECT_EQ(bytes, "");
  renderer.placeLastCursor(bytes);
  // The last size tried was 30 by 10, so the bottom row is 10, not the view's row 11.
  EXPECT_EQ(bytes, "\x1b[10H") << "the cursor left below the notice at the end";
  // Large enough again: the exact screen, cursor and shape included.
  renderer.setTerminalSize(80, 24);
  // 80 by 24 is the smallest size that counts as large enough.
  EXPECT_FALSE(renderer.tooSmall());
  FakeTerminal regrown(24);
  bytes.clear();
  renderer.repaint(bytes);
  regrown.apply(bytes);
  // The grid holds the 2 written while the notice stood, which was never sent then; repaint() must
  // draw it from what present() kept.
  for (int row = 1; row <= 24; ++row) regrown.expectRowShows(grid, row);
  EXPECT_TRUE(regrown.cursorVisible());
  EXPECT_EQ(regrown.cursorShape(), "\x1b[2 q");
  EXPECT_EQ(regrown.row(), 11);
  EXPECT_EQ(regrown.column(), 25);
}

TEST(ScreenRendererGlyphTest, PcGlyphsByLocale) {
  Grid grid = blankGrid();
  grid[0][0] = Cell{179, 15};  // vertical line
  grid[0][1] = Cell{'a', 15};
  ScreenRenderer ascii(GlyphEncoding::Ascii);
  ScreenRenderer utf8(GlyphEncoding::Utf8);
  // The view refers to the grid instead of holding a copy, so the cells changed further down reach
  // the later renders through this same view.
  const ScreenView view{grid, 1, 1, false, CursorShape::Underline};
  // These first screens are not compared. They get the full paint out of the way, so the strings
  // below hold the two changed cells alone.
  balanzo::testing::rendered(ascii, view);
  balanzo::testing::rendered(utf8, view);
  grid[0][0] = Cell{186, 15};  // double vertical line
  grid[0][1] = Cell{'b', 15};
  EXPECT_EQ(balanzo::testing::rendered(ascii, view), "\x1b[H|b");
  // After a glyph outside ASCII the next cell gets its own position, in
  // case the terminal shows the glyph two columns wide.
  EXPECT_EQ(balanzo::testing::rendered(utf8, view), "\x1b[H\xe2\x95\x91\x1b[1;2Hb");
}

}  // namespace
}  // namespace balanzo
