/*
 * Turns a wanted grid and cursor into terminal bytes by comparing the grid, cell by cell, with the
 * one last drawn. The drawing steps share one model of the terminal (position, colours, cursor
 * visibility and shape), and whatever is unset in it is sent again in full. Every saving rests on
 * that model, so the bytes must reach the terminal complete and in the order returned; after a
 * loss, invalidate() must come before the next render.
 */
#include "terminal/screen_renderer.h"

#include <algorithm>

#include "terminal/escape_sequences.h"

namespace balanzo {
namespace {

// Codes 32 to 126 stand for themselves in one byte and one column, so moveTo() can send them again
// as they are.
bool isPlain(std::uint8_t code) { return code >= 32 && code < 127; }

}  // namespace

ScreenRenderer::ScreenRenderer(GlyphEncoding encoding, int visibleRows)
    : encoding_(encoding), shown_(kColumns, std::clamp(visibleRows, 1, kRows)) {}

void ScreenRenderer::setTerminalSize(int columns, int rows) {
  shown_.setSize(columns, rows);
  forgetTerminalState();
}

void ScreenRenderer::invalidate() {
  shown_.invalidate();
  forgetTerminalState();
}

// An empty optional differs from every value, so the next cell sends its colours and
// finishCursor() the shape and the show sequence. The sent flags stay set: they tell what must be
// undone at the end.
void ScreenRenderer::forgetTerminalState() {
  positionKnown_ = false;
  attribute_.reset();
  cursorVisible_.reset();
  cursorShape_.reset();
}

void ScreenRenderer::render(const ScreenView& view, std::string& out) {
  switch (shown_.take(view)) {
    case ShownView::Draw::Notice: drawNotice(out); return;
    case ShownView::Draw::NoticeStands: return;
    case ShownView::Draw::Cells: break;
  }
  const bool repaint = shown_.repaintDue();
  // Collected apart, because only after drawCells() is it known whether the cursor must be hidden,
  // and the hiding has to come before the cells.
  std::string cells;
  bool moved = false;
  if (repaint) {
    // The reset precedes the clearing because many terminals fill a cleared screen with the
    // current background colour.
    cells += esc::kAttributesReset;
    cells += esc::kHomeAndClear;
    positionKnown_ = true;
    row_ = column_ = 1;
    attribute_.reset();
  }
  drawCells(view.grid, cells, moved);
  shown_.drawn();

  // A visible cursor would be seen jumping from run to run: hide it while
  // drawing unless the drawing goes on from where it stands.
  const bool wantVisible = view.cursorVisible && view.cursorRow <= shown_.visibleRows();
  // Unset also counts as "not false" here, so a cursor in an unknown state is hidden as well.
  if (cursorVisible_ != false && (!wantVisible || moved)) {
    out += esc::kCursorHide;
    cursorVisible_ = false;
  }
  out += cells;
  if (wantVisible) finishCursor(view, out);
}

void ScreenRenderer::present(const ScreenView& view, std::string& out) {
  render(view, out);
  if (!view.cursorVisible && !shown_.tooSmall()) placeCursor(view.cursorRow, view.cursorColumn, out);
}

// The notice, centred, in the terminal's own colours, without a cursor.
void ScreenRenderer::drawNotice(std::string& out) {
  out += esc::kCursorHide;
  out += esc::kAttributesReset;
  out += esc::kHomeAndClear;
  for (const NoticeLine& line : tooSmallNoticeLayout(shown_.columns(), shown_.rows())) {
    esc::appendCursorPosition(out, line.row, line.column);
    out += line.text;
  }
  // From now on take() answers NoticeStands, until a new size or invalidate() makes a repaint due.
  shown_.drawn();
  positionKnown_ = false;
  attribute_.reset();
  cursorVisible_ = false;
  cursorShape_.reset();
}

void ScreenRenderer::drawCells(const Grid& grid, std::string& out, bool& moved) {
  // Rows the terminal cannot show are kept, for when it can.
  const int visibleRows = shown_.visibleRows();
  const bool repaint = shown_.repaintDue();
  Grid& last = shown_.grid();
  // The view may refer to shown_'s own grid, as in repaint(), and std::copy must not write to the
  // start of its own source.
  if (&grid != &last) std::copy(grid.begin() + visibleRows, grid.end(), last.begin() + visibleRows);
  for (int row = 1; row <= visibleRows; ++row) {
    const GridRow& wanted = grid[row - 1];
    GridRow& shown = last[row - 1];
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = wanted[column - 1];
      if (!repaint && cell == shown[column - 1]) continue;
      // moveTo() stands first so that it runs even when moved is already true; the other way
      // round, || would skip the cursor move.
      moved = moveTo(row, column, grid, out) || moved;
      drawCell(row, column, cell, out);
      shown[column - 1] = cell;
    }
  }
}

void ScreenRenderer::drawCell(int row, int column, const Cell& cell, std::string& out) {
  if (attribute_ != cell.attr) {
    esc::appendAttribute(out, cell.attr);
    attribute_ = cell.attr;
    sentAttributes_ = true;
  }
  const std::size_t bytes = appendPcGlyph(out, cell.ch, encoding_);
  // Automatic wrapping is off, so the last column keeps the cursor; and a
  // glyph outside ASCII may be shown one or two columns wide: in either case
  // the next cell gets an absolute position.
  positionKnown_ = bytes == 1 && column < kColumns;
  row_ = row;
  column_ = column + 1;
}

// Starts from the absolute position and replaces it only by something strictly shorter. If a move
// right by 3 costs 4 bytes, writing 3 plain cells again wins; for a gap of 4 at the same cost, the
// move stays. Going left to any column but 1 is always absolute.
bool ScreenRenderer::moveTo(int row, int column, const Grid& grid, std::string& out) {
  if (positionKnown_ && row_ == row && column_ == column) return false;
  enum class Way { Absolute, Forward, Overwrite, Return } way = Way::Absolute;
  std::size_t cost = esc::cursorPositionLength(row, column);
  if (positionKnown_ && row_ == row) {
    if (column == 1 && cost > 1) {
      way = Way::Return;
      cost = 1;
    }
    if (column > column_) {
      const int gap = column - column_;
      if (esc::cursorForwardLength(gap) < cost) {
        way = Way::Forward;
        cost = esc::cursorForwardLength(gap);
      }
      // Writing the cells in between again costs one byte each when they
      // are plain characters in the colours already set.
      const auto first = grid[row - 1].begin() + (column_ - 1);
      const auto last = grid[row - 1].begin() + (column - 1);
      // The skipped cells must already be on the screen just as `grid` has them: drawCells()
      // passes over unchanged cells only, and later callers pass a grid already drawn. With
      // attribute_ unset no cell counts as cheap.
      const bool cheap = std::all_of(first, last, [this](const Cell& c) {
        return isPlain(c.ch) && attribute_ == c.attr;
      });
      if (cheap && static_cast<std::size_t>(gap) < cost) way = Way::Overwrite;
    }
  }
  switch (way) {
    case Way::Absolute: esc::appendCursorPosition(out, row, column); break;
    case Way::Forward: esc::appendCursorForward(out, column - column_); break;
    case Way::Return: out += esc::kCarriageReturn; break;
    case Way::Overwrite:
      for (int c = column_; c < column; ++c) out += static_cast<char>(grid[row - 1][c - 1].ch);
      break;
  }
  positionKnown_ = true;
  row_ = row;
  column_ = column;
  return true;
}

void ScreenRenderer::finishCursor(const ScreenView& view, std::string& out) {
  const int row = std::clamp(view.cursorRow, 1, shown_.visibleRows());
  const int column = std::clamp(view.cursorColumn, 1, kColumns);
  moveTo(row, column, view.grid, out);
  // The shape is sent before the cursor is shown, so that a hidden cursor does not reappear in its
  // old shape.
  if (cursorShape_ != view.cursorShape) {
    out += view.cursorShape == CursorShape::Block ? esc::kCursorBlock : esc::kCursorUnderline;
    cursorShape_ = view.cursorShape;
    sentCursorShape_ = true;
  }
  if (cursorVisible_ != true) {
    out += esc::kCursorShow;
    cursorVisible_ = true;
  }
}

void ScreenRenderer::placeCursor(int row, int column, std::string& out) {
  // Passes the grid as drawn, so that cells written again on the way leave the picture unchanged.
  moveTo(std::clamp(row, 1, shown_.visibleRows()), std::clamp(column, 1, kColumns), shown_.grid(), out);
}

void ScreenRenderer::placeLastCursor(std::string& out) {
  if (shown_.tooSmall()) {
    // Below the notice, where the shell's prompt overwrites nothing of it.
    esc::appendCursorPosition(out, shown_.rows(), 1);
    return;
  }
  placeCursor(shown_.cursorRow(), shown_.cursorColumn(), out);
}

void ScreenRenderer::start(std::string& out) {
  // Being static, this leaves cursorVisible_ unset in any renderer, whose first drawing of cells
  // therefore hides the cursor once more.
  out += esc::kAutowrapOff;
  out += esc::kCursorHide;
}

void ScreenRenderer::leave(std::string& out) {
  // Placing comes before the colour reset: the way there may write cells again, relying on the
  // colours of attribute_ still being set.
  if (shown_.hasShown()) placeLastCursor(out);
  if (sentAttributes_) out += esc::kAttributesReset;
  if (sentCursorShape_) out += esc::kCursorDefaultShape;
  out += esc::kCursorShow;
  out += esc::kAutowrapOn;
}

void ScreenRenderer::repaint(std::string& out) {
  if (!shown_.hasShown()) return;
  // Without this the last view would equal the kept grid and no cell would be sent.
  invalidate();
  render(shown_.last(), out);
}

}  // namespace balanzo
