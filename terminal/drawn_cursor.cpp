#include "terminal/drawn_cursor.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace balanzo {
namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBrightBit = 0x08;
constexpr std::uint8_t kBlackOnGrey = 0x70;
constexpr std::uint8_t kGreyOnBlack = 0x07;
constexpr std::uint8_t kUnderscore = '_';

// Code 0 shows as a blank too (pc_charset.h).
bool isBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

}  // namespace

bool termIsRxvt(const char* term) {
  return term != nullptr && std::string_view(term).starts_with("rxvt");
}

Cell cursorCell(Cell cell, CursorShape shape) {
  if (shape == CursorShape::Underline && isBlank(cell.ch)) {
    // Not bright: urxvt's bold font, which it uses for the bright colours,
    // draws no underscore in its default setup.
    cell.ch = kUnderscore;
    cell.attr = static_cast<std::uint8_t>(cell.attr & ~kBrightBit);
    return cell;
  }
  const unsigned foreground = cell.attr & 0x0Fu;
  const unsigned background = (cell.attr >> 4) & 0x07u;
  // Backgrounds have no bright colours: the foreground's brightness is lost.
  if ((foreground & 0x07u) == background) {
    cell.attr = static_cast<std::uint8_t>((cell.attr & kBlinkBit) | (background == 7 ? kGreyOnBlack : kBlackOnGrey));
  } else {
    cell.attr = static_cast<std::uint8_t>((cell.attr & kBlinkBit) | (foreground & 0x07u) << 4 | background);
  }
  return cell;
}

ScreenView DrawnCursor::draw(const ScreenView& view) {
  grid_ = view.grid;
  row_ = view.cursorRow;
  column_ = view.cursorColumn;
  visible_ = view.cursorVisible;
  shape_ = view.cursorShape;
  marked_ = visible_;
  if (marked_) {
    Cell& cell = grid_[std::clamp(row_, 1, kRows) - 1][std::clamp(column_, 1, kColumns) - 1];
    under_ = cell;
    cell = cursorCell(cell, shape_);
  }
  return ScreenView{grid_, row_, column_, false, shape_};
}

ScreenView DrawnCursor::undrawn() {
  if (marked_) {
    grid_[std::clamp(row_, 1, kRows) - 1][std::clamp(column_, 1, kColumns) - 1] = under_;
    marked_ = false;
  }
  return ScreenView{grid_, row_, column_, visible_, shape_};
}

}  // namespace balanzo
