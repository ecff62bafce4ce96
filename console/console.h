// The program's screen and keyboard: an 80x25 grid of characters with a
// cursor, and a queue of pending keys. The operations change the grid; the
// terminal is brought up to date with it when the program is about to wait
// (for a key, for the pause), before the bell, and at the end: the user sees
// every screen the program waits in, never one half built on the way there.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_grid.h"
#include "console/terminal.h"

namespace balanzo {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // --- the operations the screens use --------------------------------------
  void clearScreen();
  void setColors(int foreground, int background);
  void moveCursor(int row, int column);
  void printLine(std::string_view text);
  // Never waits: "" when no key is pending, one character for a key with a
  // character, two (0 and the scan code) for a key without one.
  std::string pollKey();
  // pollKey's key itself: nothing when no key is pending.
  std::optional<Key> pollKeyPress();
  void waitAnyKey();
  void beep();
  void pauseSeconds(std::int32_t seconds);
  // Shows the message and ends the program with status 255 (throws
  // ProgramExit).
  [[noreturn]] void stopWithError(std::string_view message, std::string_view location = {});

  // --- character output, shared with line input ----------------------------
  void writeChar(std::uint8_t code);
  void writeText(std::string_view text);
  void lineEnd();
  // Brings the terminal up to date: the waits and the bell do this
  // themselves, and the program once more at its end.
  void present();

  // The closing prompt of a program that ends early (when both keyboard and
  // screen are the terminal): "Press any key to return to system", one key.
  void closingPrompt();

  // --- keys, for line input and the main loop --------------------------------
  bool keyPending() const { return !pending_.empty(); }
  // Whether a key is pending, after collecting what the terminal already has.
  bool keyWaiting();
  // Waits (blocking on the terminal) until a key is pending; throws
  // ProgramExit(0) when the input has ended and no key is left.
  void waitForKey();
  // The oldest pending key, after waitForKey.
  Key takeKey();
  void discardPendingKeys();
  // The oldest pending key, left in the queue; only when keyPending().
  Key peekKey() const { return pending_.front(); }

  // --- cursor and key-label line, for line input ----------------------------
  void showCursor(CursorShape shape);
  void hideCursor();
  bool keyLabelsShown() const { return keyLabels_; }
  void toggleKeyLabels();

  // --- state, for tests and the terminal --------------------------------------
  int row() const { return row_; }
  int column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }
  const Grid& grid() const { return grid_; }
  std::string rowText(int row) const;  // the 80 characters of a row
  ScreenView view() const;
  // How often rows 1 to 24 have scrolled, so line input can follow its text.
  long scrollCount() const { return scrollCount_; }

 private:
  void putGlyph(std::uint8_t code);
  void scrollUp();
  void fillRow(int row);
  void drawKeyLabels();
  // Collects keys from the terminal, waiting up to timeoutMs; false once the
  // input has ended and nothing is pending. Shift, Ctrl or Alt pressed alone
  // is never queued; `modifierPressed`, when given, is set by such a press.
  bool collectKeys(int timeoutMs, bool* modifierPressed = nullptr);

  Terminal& terminal_;
  Grid grid_{};
  int row_ = 1;
  int column_ = 1;  // 81: pending wrap
  std::uint8_t attribute_ = 7;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
  bool keyLabels_ = false;
  std::deque<Key> pending_;
  bool inputEnded_ = false;
  long scrollCount_ = 0;
};

}  // namespace balanzo
