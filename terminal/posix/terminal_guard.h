// The one owner of the terminal's settings. Every change it makes or is told
// about is recorded and undone in reverse order at the end: by restore(), by
// the destructor, by an atexit backstop, or from a crash signal with bytes
// prepared beforehand.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace balanzo {

// How long the way out waits for a screen that takes nothing: the program
// must end even then.
inline constexpr int kRestoreStallMs = 1000;
// The same after a request to end that came while the screen took nothing:
// the program must end within a second of the signal.
inline constexpr int kStalledRestoreMs = 200;

enum class TerminalChange {
  RawInput,      // termios: keys one at a time, unechoed, no signals
  AutowrapOff,   // DECAWM off
  CursorHidden,  // DECTCEM off
  CursorColour,  // OSC 12: a cursor seen on black; back to the colour found at start
  CursorShape,   // DECSCUSR: back to the style found at start, or the terminal's own shape
  Colours,       // SGR: back to the terminal's own colours
};

class TerminalGuard {
 public:
  TerminalGuard(int inputFd, int outputFd);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Raw input (when the input is a terminal), automatic wrapping off and the
  // cursor hidden: what every run needs (and the cursor colour, once one was
  // found). Returns the bytes that make the screen's part of it, for the
  // caller to send. Nothing is changed on the open file descriptions the
  // program shares with the shell but the termios of the terminal.
  std::string enter();
  // Records a change that drawing has made; recording one twice is harmless.
  void note(TerminalChange change);
  // The cursor style the terminal reported at start (DECSCUSR 0 to 6): a
  // changed cursor shape goes back to it rather than to the terminal's own.
  void setStartupCursorStyle(int style);
  // The cursor colour the terminal reported at start (what OSC 12 takes):
  // the cursor is made nearly white, seen on the program's black, and goes
  // back to this colour at the end. Returns the bytes to send. Only a
  // terminal that tells its colour has it changed: no other can be given
  // back exactly what it had.
  std::string setStartupCursorColour(std::string_view colour);
  // Undoes every recorded change, newest first, waiting at most
  // `stallLimitMs` in all for a screen that takes nothing. A second call
  // does nothing.
  void restore(int stallLimitMs = kRestoreStallMs) noexcept;

 private:
  void record(TerminalChange change);
  // Hands the undo bytes to the emergency restore.
  void publish();

  int inputFd_;
  int outputFd_;
  std::string shapeUndo_;
  std::string colourUndo_;  // empty while no colour was reported
  termios saved_{};
  std::vector<TerminalChange> changes_;
  bool restored_ = false;
};

// The bytes that undo `changes` (termios aside), newest change first; a
// changed cursor shape is undone by `shapeUndo`, a changed cursor colour by
// `colourUndo`.
std::string undoBytes(const std::vector<TerminalChange>& changes, std::string_view shapeUndo,
                      std::string_view colourUndo);

// Writes are this long at most: after poll() has found room, a write of a
// pipe or terminal this short does not block, even on a blocking descriptor.
inline constexpr std::size_t kWriteChunk = 512;

// Writes all of `bytes` in chunks (on a blocking descriptor each after
// poll() has found room, so that it never blocks for long), through partial
// writes, EINTR and EAGAIN, waiting for room up to stallLimitMs in all
// (negative: as long as it takes). Async-signal-safe. False when the
// descriptor refuses, or stays full past the limit.
bool writeFully(int fd, std::string_view bytes, int stallLimitMs = -1) noexcept;

// The monotonic clock in milliseconds. Async-signal-safe.
std::int64_t monotonicMs() noexcept;

// Puts the guarded terminal back from what was prepared beforehand; safe in
// a signal handler; does nothing once the terminal has been restored.
void emergencyRestoreTerminal() noexcept;

}  // namespace balanzo
