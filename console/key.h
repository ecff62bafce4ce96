// Keys as the program sees them: a PC character code or a PC scan code, and
// the names of the codes the program acts on.
#pragma once

#include <cstdint>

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

// Control codes: keys with a character below 32, and the codes character
// output treats as controls.
namespace code {
inline constexpr std::uint8_t Bell = 7, Backspace = 8, Tab = 9, LineFeed = 10, CursorHome = 11;
inline constexpr std::uint8_t FormFeed = 12, Enter = 13, CarriageReturn = 13, Escape = 27;
inline constexpr std::uint8_t CursorRight = 28, CursorLeft = 29, CursorUp = 30, CursorDown = 31;
// Ctrl with a letter: Ctrl-A 1 to Ctrl-Z 26.
inline constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }
}  // namespace code

// Scan codes of the keys without a character.
namespace scan {
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66;
inline constexpr std::uint8_t F9 = 67, F10 = 68, F11 = 133, F12 = 134;
inline constexpr std::uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77;
inline constexpr std::uint8_t End = 79, Down = 80, PageDown = 81, Insert = 82, Delete = 83;
inline constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPageDown = 118, CtrlHome = 119;
// Ctrl-Break: code 0 after the 0 that marks a key without a character.
inline constexpr std::uint8_t Break = 0;
}  // namespace scan

// Shift, Ctrl or Alt pressed alone, from a terminal that reports such
// presses (the Windows console does). Not a key of the program: it ends the
// pause, and the console never queues it, so no other wait sees it.
inline constexpr std::uint8_t kModifierAloneScan = 254;
inline constexpr Key kModifierAloneKey = scanKey(kModifierAloneScan);

}  // namespace balanzo
