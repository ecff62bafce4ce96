#include "terminal/windows/windows_keys.h"

#include <optional>

#include "terminal/key_decoder.h"
#include "terminal/pc_charset.h"

namespace balanzo {
namespace {

// Virtual-key codes.
constexpr std::uint16_t kVkCancel = 0x03, kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D;
constexpr std::uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14;
constexpr std::uint16_t kVkEscape = 0x1B;
constexpr std::uint16_t kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr std::uint16_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr std::uint16_t kVkInsert = 0x2D, kVkDelete = 0x2E, kVkClear = 0x0C;
constexpr std::uint16_t kVkLeftWin = 0x5B, kVkRightWin = 0x5C;
constexpr std::uint16_t kVkNumpad0 = 0x60, kVkNumpad9 = 0x69;
constexpr std::uint16_t kVkF1 = 0x70, kVkF12 = 0x7B;
constexpr std::uint16_t kVkNumLock = 0x90, kVkScroll = 0x91;
constexpr std::uint16_t kVkLeftShift = 0xA0, kVkRightMenu = 0xA5;

constexpr std::uint32_t kAnyAlt = control_key::LeftAlt | control_key::RightAlt;
constexpr std::uint32_t kAnyCtrl = control_key::LeftCtrl | control_key::RightCtrl;

// Shift, Ctrl and Alt, either side.
bool shiftCtrlOrAlt(std::uint16_t vk) {
  return vk == kVkShift || vk == kVkControl || vk == kVkMenu || (vk >= kVkLeftShift && vk <= kVkRightMenu);
}

// The Windows and lock keys.
bool otherModifier(std::uint16_t vk) {
  return vk == kVkCapital || vk == kVkLeftWin || vk == kVkRightWin || vk == kVkNumLock || vk == kVkScroll;
}

// The scan code of a key without a character, unmodified.
std::optional<std::uint8_t> plainScan(std::uint16_t vk) {
  switch (vk) {
    case kVkHome: return scan::Home;
    case kVkUp: return scan::Up;
    case kVkPrior: return scan::PageUp;
    case kVkLeft: return scan::Left;
    case kVkRight: return scan::Right;
    case kVkEnd: return scan::End;
    case kVkDown: return scan::Down;
    case kVkNext: return scan::PageDown;
    case kVkInsert: return scan::Insert;
    case kVkDelete: return scan::Delete;
    case kVkF1 + 10: return scan::F11;
    case kVkF12: return scan::F12;
    default: break;
  }
  if (vk >= kVkF1 && vk < kVkF1 + 10) return static_cast<std::uint8_t>(scan::F1 + (vk - kVkF1));
  return std::nullopt;
}

// The Ctrl forms that have a PC scan code.
std::optional<std::uint8_t> ctrlScan(std::uint16_t vk) {
  switch (vk) {
    case kVkLeft: return scan::CtrlLeft;
    case kVkRight: return scan::CtrlRight;
    case kVkEnd: return scan::CtrlEnd;
    case kVkNext: return scan::CtrlPageDown;
    case kVkHome: return scan::CtrlHome;
    default: return std::nullopt;
  }
}

// The character of a key that some consoles send without one.
char16_t characterOfKey(std::uint16_t vk) {
  switch (vk) {
    case kVkBack: return code::Backspace;
    case kVkTab: return code::Tab;
    case kVkReturn: return code::Enter;
    case kVkEscape: return code::Escape;
    default: return 0;
  }
}

// The keys of the keypad that Alt with digits types a character code on,
// with Num Lock on (the digits) or off (the editing keys, not enhanced).
bool keypadDigit(const ConsoleKeyRecord& record) {
  const std::uint16_t vk = record.virtualKey;
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) return true;
  if ((record.controlKeys & control_key::Enhanced) != 0) return false;
  switch (vk) {
    case kVkInsert: case kVkEnd: case kVkDown: case kVkNext: case kVkLeft:
    case kVkClear: case kVkRight: case kVkHome: case kVkUp: case kVkPrior:
      return true;
    default:
      return false;
  }
}

Key keyOfCharacter(char16_t character) {
  if (character < 32) return charKey(static_cast<std::uint8_t>(character));
  if (character >= 0xD800 && character <= 0xDFFF) return kUnknownKey;  // outside the PC set
  const auto code = pcCodeOfTyped(character);
  return code ? charKey(*code) : kUnknownKey;
}

// The key of a key-down record, or none.
std::optional<Key> keyOfDown(const ConsoleKeyRecord& record) {
  const std::uint16_t vk = record.virtualKey;
  if (vk == kVkCancel) return scanKey(scan::Break);
  if (otherModifier(vk)) return std::nullopt;
  if (shiftCtrlOrAlt(vk)) return kModifierAloneKey;
  const bool alt = (record.controlKeys & kAnyAlt) != 0;
  const bool ctrl = (record.controlKeys & kAnyCtrl) != 0;
  const bool shift = (record.controlKeys & control_key::Shift) != 0;
  const char16_t character = record.character != 0 ? record.character : characterOfKey(vk);
  // The second half of a character outside the BMP: its first half gave
  // the unknown key already.
  if (character >= 0xDC00 && character <= 0xDFFF) return std::nullopt;
  if (alt && !ctrl) {
    if (keypadDigit(record)) return std::nullopt;  // a character code being typed
    return kUnknownKey;
  }
  if (alt && ctrl) {
    // AltGr: right Alt comes with left Ctrl; what it types is a character.
    if (character >= 32) return keyOfCharacter(character);
    return kUnknownKey;
  }
  // Shift-Tab is the back-tab key, without a character on the PC as on
  // POSIX terminals; Ctrl-Backspace (127) is Backspace, as the POSIX
  // terminals that send it mean it.
  if (vk == kVkTab && shift) return kUnknownKey;
  if (character == 0x7F) return charKey(code::Backspace);
  if (character != 0) return keyOfCharacter(character);
  const auto plain = plainScan(vk);
  if (!plain) return kUnknownKey;
  if (shift) return kUnknownKey;
  if (ctrl) {
    const auto withCtrl = ctrlScan(vk);
    return withCtrl ? std::optional<Key>(scanKey(*withCtrl)) : std::optional<Key>(kUnknownKey);
  }
  return scanKey(*plain);
}

}  // namespace

void translateKeyRecord(const ConsoleKeyRecord& record, std::vector<Key>& keys) {
  if (!record.keyDown) {
    // Alt with keypad digits: the character comes when Alt is let go.
    if (record.virtualKey == kVkMenu && record.character != 0) {
      keys.push_back(keyOfCharacter(record.character));
    }
    return;
  }
  const auto key = keyOfDown(record);
  if (!key) return;
  const int times = record.repeatCount == 0 ? 1 : record.repeatCount;
  for (int i = 0; i < times; ++i) keys.push_back(*key);
}

}  // namespace balanzo
