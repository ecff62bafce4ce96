// The program's screen and keyboard: an 80x25 grid of characters with a
// cursor, and a queue of pending keys. The operations change the grid; the
// terminal is brought up to date with it when the program is about to wait
// (for a key, for the pause), before the bell, and at the end: the user sees
// every screen the program waits in, never one half built on the way there.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "console/screen_grid.h"
#include "console/terminal.h"

namespace balanzo {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // --- the screen -------------------------------------------------------------
  void clearScreen();
  void setColors(int foreground, int background);
  void moveCursor(int row, int column);
  void printLine(std::string_view text);
  // Character output, as printLine writes it, for line input.
  void writeChar(std::uint8_t code);
  void writeText(std::string_view text);
  void lineEnd();
  void beep();
  // Brings the terminal up to date: the waits and the bell do this
  // themselves, and the program once more at its end.
  void present();

  // Where the next character goes (column 81: pending wrap), and how often
  // rows 1 to 24 have scrolled, so that line input can follow its text.
  int row() const { return row_; }
  int column() const { return column_; }
  long scrollCount() const { return scrollCount_; }

  // --- cursor and key-label line, for line input --------------------------------
  void showCursor(CursorShape shape);
  void hideCursor();
  void toggleKeyLabels();

  // --- keys -----------------------------------------------------------------------
  // The oldest pending key; when none is pending, the screen is shown and the
  // terminal waited on until one comes. Throws ProgramExit(0) when the input
  // has ended and no key is left.
  Key takeKey();
  void waitAnyKey() { takeKey(); }
  // Whether a key is pending, after collecting what the terminal already has;
  // never waits.
  bool keyWaiting();
  // Whether a key already collected is pending; asks the terminal nothing.
  bool keyQueued() const { return !pending_.empty(); }
  // The oldest pending key, left in the queue; only after keyWaiting() or
  // keyQueued().
  Key peekKey() const { return pending_.front(); }
  void discardPendingKeys();
  void pauseSeconds(std::int32_t seconds);

  // What ended waitForKeyOrSource.
  enum class WaitEnd { Key, Source, Deadline };
  // The wait of a screen that follows outside sources as well as the keys:
  // the screen is shown, then the terminal waited on until a key is pending
  // (WaitEnd::Key, the key left pending), one of `sources` is ready to be
  // read (WaitEnd::Source) or the terminal's clock reaches deadlineMs
  // (WaitEnd::Deadline; none: no time limit). A key already pending ends it
  // at once. Throws ProgramExit(0) when the input has ended and no key is
  // left, as takeKey does.
  WaitEnd waitForKeyOrSource(std::span<const std::intptr_t> sources, std::optional<std::int64_t> deadlineMs);
  // The terminal's monotonic clock, the one of deadlineMs.
  std::int64_t nowMs() { return terminal_.nowMs(); }

  // --- ending ---------------------------------------------------------------------
  // The closing prompt of a program that ends early (when both keyboard and
  // screen are the terminal): "Press any key to return to system", one key.
  void closingPrompt();
  // Shows the message and ends the program with status 255 (throws
  // ProgramExit).
  [[noreturn]] void stopWithError(std::string_view message, std::string_view location = {});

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
