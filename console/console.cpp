/*
 * Keeps an in-memory text screen and a queue of keys on top of a Terminal. Output methods change
 * only the grid, the cursor and the current attribute; present() hands that state to the terminal.
 * Text passes through writeChar, which acts on control codes and sends the rest to putGlyph, while
 * lineEnd decides between moving down and scrolling. Keys enter the queue through collectKeys or
 * waitForKeyOrSource, and the other waits are loops over that queue. Once the terminal reports the
 * end of input, waits that could never finish throw ProgramExit.
 */
#include "console/console.h"

#include <algorithm>
#include <string>

#include "core/program_errors.h"

namespace balanzo {

namespace {

constexpr int kTabWidth = 8;
constexpr int kPendingWrap = kColumns + 1;

// The pause between the closing prompt and the key it waits for, so that a
// key typed a moment too late for the program is not taken as the answer.
constexpr int kClosingPromptPauseMs = 250;

// The clock of the pause: 18.2 ticks per second.
std::int64_t pauseMilliseconds(std::int32_t seconds) {
  // 18.2 ticks a second, rounded to a whole tick in integers: 3 seconds are 54 + 0, plus 1 for the
  // remainder 3, so 55 ticks or 3021 ms.
  std::int64_t ticks = std::int64_t{seconds} * 18 + seconds / 5;
  if (seconds % 5 >= 3) ++ticks;
  return ticks * 10000 / 182;
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {
  for (auto& row : grid_) row.fill(Cell{' ', attribute_});
}

// --- character output ---------------------------------------------------------

void Console::putGlyph(std::uint8_t code) {
  // The wrap is put off until another glyph comes, so a text that exactly fills a row and is
  // followed by lineEnd moves down one row, not two.
  if (column_ == kPendingWrap) lineEnd();
  grid_[row_ - 1][column_ - 1] = Cell{code, attribute_};
  ++column_;
}

void Console::writeChar(std::uint8_t code) {
  switch (code) {
    case code::Bell:
      beep();
      return;
    case code::Tab:
      do {
        putGlyph(' ');
      } while ((column_ - 1) % kTabWidth != 0);
      return;
    case code::LineFeed:
    case code::CarriageReturn:
      lineEnd();
      return;
    case code::CursorHome:
      row_ = column_ = 1;
      return;
    case code::FormFeed:
      clearScreen();
      return;
    case code::CursorRight:
      if (column_ < kColumns) {
        ++column_;
      } else if (row_ < kScrollRows) {
        ++row_;
        column_ = 1;
      }
      return;
    case code::CursorLeft:
      if (column_ > 1) {
        // Pending wrap counts as column 80, so the cursor goes from 81 to 79.
        column_ = std::min(column_, kColumns) - 1;
      } else if (row_ > 1) {
        --row_;
        column_ = kColumns;
      }
      return;
    case code::CursorUp:
      if (row_ > 1) --row_;
      return;
    case code::CursorDown:
      if (row_ < kScrollRows) ++row_;
      return;
    default:
      putGlyph(code);
  }
}

void Console::writeText(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Console::lineEnd() {
  column_ = 1;
  // Row 25 never scrolls: a line ended there scrolls rows 1 to 24 and continues on row 24.
  if (row_ == kRows) row_ = kScrollRows;
  if (row_ < kScrollRows) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Console::scrollUp() {
  std::move(grid_.begin() + 1, grid_.begin() + kScrollRows, grid_.begin());
  fillRow(kScrollRows);
  ++scrollCount_;
}

void Console::fillRow(int row) { grid_[row - 1].fill(Cell{' ', attribute_}); }

// --- screen operations ----------------------------------------------------------

void Console::clearScreen() {
  for (int row = 1; row <= kScrollRows; ++row) fillRow(row);
  if (keyLabels_) {
    drawKeyLabels();
  } else {
    fillRow(kRows);
  }
  row_ = column_ = 1;
}

void Console::setColors(int foreground, int background) {
  // Foregrounds 16 to 31 are the blinking forms of 0 to 15: foreground 20 on background 1 gives 16
  // + 4 + 128 = 148.
  attribute_ = static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 + (foreground >= 16 ? 128 : 0));
}

void Console::moveCursor(int row, int column) {
  // Row 25 can be reached only while the key labels are off; a position out of range leaves the
  // cursor where it was.
  const int lastRow = keyLabels_ ? kScrollRows : kRows;
  if (row < 1 || row > lastRow || column < 1 || column > kColumns) return;
  row_ = row;
  column_ = column;
}

void Console::printLine(std::string_view text) {
  // A text that does not fit in the rest of a started row begins on a new one: at column 71 ten
  // characters stay, eleven move down. From column 1 a long text just wraps.
  if (column_ != 1 && static_cast<int>(text.size()) > kPendingWrap - column_) lineEnd();
  writeText(text);
  lineEnd();
}

// What the bell sounds over is on the screen first.
void Console::beep() {
  present();
  terminal_.bell();
}

void Console::present() {
  terminal_.show(ScreenView{grid_, row_, std::min(column_, kColumns), cursorVisible_, cursorShape_});
}

// --- cursor and key-label line --------------------------------------------------

void Console::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

void Console::hideCursor() { cursorVisible_ = false; }

void Console::toggleKeyLabels() {
  keyLabels_ = !keyLabels_;
  if (keyLabels_) {
    drawKeyLabels();
  } else {
    fillRow(kRows);
  }
}

// Ten labels of eight columns each, numbered 1 to 10; the program gives them
// no text.
void Console::drawKeyLabels() {
  fillRow(kRows);
  for (int key = 1; key <= 10; ++key) {
    const std::string number = std::to_string(key);
    for (std::size_t i = 0; i < number.size(); ++i)
      grid_[kRows - 1][(key - 1) * 8 + i] = Cell{static_cast<std::uint8_t>(number[i]), attribute_};
  }
}

// --- keys -----------------------------------------------------------------------

bool Console::collectKeys(int timeoutMs, bool* modifierPressed) {
  if (inputEnded_) return false;
  // The program is about to wait: the screen the user waits in is shown.
  if (timeoutMs != 0) present();
  std::vector<Key> keys;
  // Keys delivered together with the end of input are still queued below, so callers must look at
  // pending_ as well as at the result.
  if (!terminal_.waitForKeys(keys, timeoutMs)) inputEnded_ = true;
  for (const Key& key : keys) {
    if (key != kModifierAloneKey) {
      pending_.push_back(key);
    } else if (modifierPressed != nullptr) {
      *modifierPressed = true;
    }
  }
  return !inputEnded_;
}

Key Console::takeKey() {
  while (pending_.empty()) {
    if (!collectKeys(-1) && pending_.empty()) throw ProgramExit{0};
  }
  const Key key = pending_.front();
  pending_.pop_front();
  return key;
}

bool Console::keyWaiting() {
  if (pending_.empty()) collectKeys(0);
  return !pending_.empty();
}

void Console::discardPendingKeys() {
  // Collecting first also throws away keys the terminal holds but has not yet handed over.
  collectKeys(0);
  pending_.clear();
}

// Ends at a key, left pending, or at Shift, Ctrl or Alt pressed alone,
// which leaves nothing.
void Console::pauseSeconds(std::int32_t seconds) {
  const bool untimed = seconds == 0 || seconds >= 131072;
  // The deadline is fixed once, so a wait that returns early without a key does not lengthen the
  // pause.
  const std::int64_t deadline = untimed ? 0 : terminal_.nowMs() + pauseMilliseconds(seconds);
  bool modifierPressed = false;
  while (pending_.empty() && !modifierPressed) {
    int timeoutMs = -1;
    if (!untimed) {
      const std::int64_t left = deadline - terminal_.nowMs();
      if (left <= 0) return;
      timeoutMs = static_cast<int>(left);
    }
    if (!collectKeys(timeoutMs, &modifierPressed)) {
      // The input has ended: a pause without a time limit would never end.
      if (untimed && pending_.empty() && !modifierPressed) throw ProgramExit{0};
      return;
    }
  }
}

Console::WaitEnd Console::waitForKeyOrSource(std::span<const std::intptr_t> sources,
                                             std::optional<std::int64_t> deadlineMs) {
  for (;;) {
    if (!pending_.empty()) return WaitEnd::Key;
    if (inputEnded_) throw ProgramExit{0};
    int timeoutMs = -1;
    if (deadlineMs) {
      const std::int64_t left = *deadlineMs - terminal_.nowMs();
      if (left <= 0) return WaitEnd::Deadline;
      // A long wait is cut to what an int holds; the loop then works out the remaining time again.
      timeoutMs = static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
    }
    present();
    std::vector<Key> keys;
    bool sourceReady = false;
    if (!terminal_.waitForKeysOrSources(keys, sources, timeoutMs, sourceReady)) inputEnded_ = true;
    for (const Key& key : keys) {
      if (key != kModifierAloneKey) pending_.push_back(key);
    }
    // A key wins over a source that became ready in the same wait.
    if (!pending_.empty()) return WaitEnd::Key;
    if (sourceReady) return WaitEnd::Source;
  }
}

// --- ending -----------------------------------------------------------------------

void Console::closingPrompt() {
  if (!terminal_.interactive()) return;
  lineEnd();
  writeText("Press any key to return to system");
  present();
  const std::int64_t deadline = terminal_.nowMs() + kClosingPromptPauseMs;
  // collectKeys returns as soon as a key comes, so the wait is repeated until the full pause has
  // passed.
  for (std::int64_t left; (left = deadline - terminal_.nowMs()) > 0;) {
    if (!collectKeys(static_cast<int>(left))) break;
  }
  discardPendingKeys();
  // Unlike takeKey, this does not throw when the input has ended, so stopWithError still reaches
  // its own exit with status 255.
  while (pending_.empty() && collectKeys(-1)) {
  }
  discardPendingKeys();
  lineEnd();
  present();
}

void Console::stopWithError(std::string_view message, std::string_view location) {
  hideCursor();
  lineEnd();
  writeText(message);
  if (!location.empty()) {
    writeText(" in ");
    writeText(location);
  }
  lineEnd();
  // Shown here because closingPrompt returns without drawing when the terminal is not interactive.
  present();
  closingPrompt();
  throw ProgramExit{255};
}

}  // namespace balanzo
