// Turns the key records of a Windows console into PC key codes, the same
// codes the POSIX key decoder gives for the same keys. Pure: a record goes
// in, keys come out; it needs no Windows header, so it is tested everywhere.
//
//   key-up records             nothing (but see Alt with the keypad)
//   Shift, Ctrl or Alt alone   kModifierAloneKey (it ends the pause)
//   Windows, Caps/Num/Scroll Lock alone
//                              nothing
//   Ctrl-Break (VK_CANCEL)     the Break key: some consoles send it so and
//                              no control event, others both (BreakPairing
//                              makes one press of the two)
//   a character 1 to 31        that code (Ctrl-C 3, Enter 13, Escape 27, ...)
//   a character 32 and above   its PC code (code page 437); unknown when the
//                              PC set lacks it
//   Escape, Enter, Tab,
//   Backspace without a character
//                              27, 13, 9, 8 (some consoles send Escape so)
//   Ctrl-Backspace (127)       Backspace, 8
//   Shift-Tab                  the unknown key (back-tab has no character)
//   cursor, editing and function keys
//                              their PC scan codes, with the Ctrl forms the
//                              PC has (Ctrl-Left 115 ... Ctrl-Home 119)
//   Alt with a key, Shift or Ctrl with a key that has no such form
//                              the unknown key (the line editor beeps)
//   AltGr (right Alt with left Ctrl) with a character
//                              the character
//   Alt with keypad digits     the character typed that way, which arrives
//                              with the key-up record of Alt
// A record with a repeat count gives its keys that many times.
#pragma once

#include <cstdint>
#include <vector>

#include "console/key.h"

namespace balanzo {

// The fields of a KEY_EVENT_RECORD, with the console's own values.
struct ConsoleKeyRecord {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t character = 0;       // UTF-16 code unit, 0 for none
  std::uint32_t controlKeys = 0;  // dwControlKeyState
};

// dwControlKeyState bits.
namespace control_key {
inline constexpr std::uint32_t RightAlt = 0x0001, LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004, LeftCtrl = 0x0008;
inline constexpr std::uint32_t Shift = 0x0010, NumLock = 0x0020;
inline constexpr std::uint32_t ScrollLock = 0x0040, CapsLock = 0x0080;
inline constexpr std::uint32_t Enhanced = 0x0100;
}  // namespace control_key

// Appends the keys of one record.
void translateKeyRecord(const ConsoleKeyRecord& record, std::vector<Key>& keys);

// One Ctrl-Break press may come as a key record, as a control event, or as
// both, in either order. A Break from one source that follows one from the
// other within kBreakPairMs is the same press, and no second Break key (it
// would be taken as the key the closing prompt waits for).
inline constexpr std::int64_t kBreakPairMs = 500;

class BreakPairing {
 public:
  enum class Source { KeyRecord, ControlEvent };

  // A Break from `source` at nowMs: whether it is a press of its own.
  bool newPress(Source source, std::int64_t nowMs) {
    if (unpaired_ != Unpaired::None && unpaired_ != unpairedOf(source) && nowMs - unpairedMs_ <= kBreakPairMs) {
      unpaired_ = Unpaired::None;
      return false;
    }
    unpaired_ = unpairedOf(source);
    unpairedMs_ = nowMs;
    return true;
  }

 private:
  // The source of the last press, until its pair came.
  enum class Unpaired { None, KeyRecord, ControlEvent };
  static Unpaired unpairedOf(Source source) {
    return source == Source::KeyRecord ? Unpaired::KeyRecord : Unpaired::ControlEvent;
  }
  Unpaired unpaired_ = Unpaired::None;
  std::int64_t unpairedMs_ = 0;
};

}  // namespace balanzo
