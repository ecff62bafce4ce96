// What the console needs from the outside world: keys in, the grid out, a
// bell and a clock. The real terminal implements it (posix_terminal.h), and
// tests use a scripted one.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen_grid.h"

namespace balanzo {

// One key press. A key with a character carries its PC code (Enter 13,
// Escape 27, Ctrl-C 3, ...); a key without one carries its PC scan code
// (F1 59, Up 72, Delete 83, ...) with `extended` set.
struct Key {
  std::uint8_t code = 0;
  bool extended = false;
  bool operator==(const Key&) const = default;
};

inline constexpr Key charKey(std::uint8_t code) { return {code, false}; }
inline constexpr Key scanKey(std::uint8_t code) { return {code, true}; }

// Scan codes of the keys without a character.
namespace scan {
inline constexpr std::uint8_t F1 = 59, F10 = 68, F11 = 133, F12 = 134;
inline constexpr std::uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77;
inline constexpr std::uint8_t End = 79, Down = 80, PageDown = 81, Insert = 82, Delete = 83;
inline constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPageDown = 118, CtrlHome = 119;
// Ctrl-Break: code 0 after the 0 that marks a key without a character.
inline constexpr std::uint8_t Break = 0;
}  // namespace scan

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Waits up to timeoutMs (negative: without limit) for input and appends
  // every key that arrived to `keys`; returns as soon as at least one key is
  // there, or when the time is up. Returns false once the input has ended
  // (no key will ever come again). May throw ProgramExit when the program is
  // asked to end from outside (a terminating signal).
  virtual bool waitForKeys(std::vector<Key>& keys, int timeoutMs) = 0;

  // Brings the real screen up to date with `view`.
  virtual void show(const ScreenView& view) = 0;

  virtual void bell() = 0;

  // Whether keyboard input and screen output are both the terminal.
  virtual bool interactive() const = 0;

  // A monotonic clock in milliseconds.
  virtual std::int64_t nowMs() = 0;
};

}  // namespace balanzo
