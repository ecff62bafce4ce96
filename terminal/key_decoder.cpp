#include "terminal/key_decoder.h"

#include <algorithm>
#include <optional>

#include "terminal/pc_charset.h"

namespace balanzo {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool isParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
constexpr int kNoModifier = 1;
constexpr int kCtrl = 5;

// Keys reached by a letter: ESC [ x, ESC O x and their modifier forms.
std::optional<std::uint8_t> keyOfLetter(char final) {
  switch (final) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': return scan::F1;
    case 'Q': return static_cast<std::uint8_t>(scan::F1 + 1);
    case 'R': return static_cast<std::uint8_t>(scan::F1 + 2);
    case 'S': return static_cast<std::uint8_t>(scan::F1 + 3);
    default: return std::nullopt;
  }
}

// Keys reached by a number: ESC [ n ~ (xterm, VT220, Linux console, rxvt,
// screen/tmux all agree on these numbers; 1/7 and 4/8 are the Home and End
// of the different families).
std::optional<std::uint8_t> keyOfNumber(int number) {
  switch (number) {
    case 1: case 7: return scan::Home;
    case 2: return scan::Insert;
    case 3: return scan::Delete;
    case 4: case 8: return scan::End;
    case 5: return scan::PageUp;
    case 6: return scan::PageDown;
    case 23: return scan::F11;
    case 24: return scan::F12;
    default: break;
  }
  if (number >= 11 && number <= 15) return static_cast<std::uint8_t>(scan::F1 + (number - 11));
  if (number >= 17 && number <= 21) return static_cast<std::uint8_t>(scan::F1 + 5 + (number - 17));
  return std::nullopt;
}

// The Ctrl forms that have a PC scan code; any other modified key has none.
struct CtrlForm {
  std::uint8_t plain;
  std::uint8_t withCtrl;
};
constexpr CtrlForm kCtrlForms[] = {
    {scan::Left, scan::CtrlLeft},   {scan::Right, scan::CtrlRight},
    {scan::Home, scan::CtrlHome},   {scan::End, scan::CtrlEnd},
    {scan::PageDown, scan::CtrlPageDown},
};

Key fold(std::optional<std::uint8_t> plain, int modifier) {
  if (!plain) return kUnknownKey;
  if (modifier == kNoModifier) return scanKey(*plain);
  if (modifier == kCtrl) {
    for (const CtrlForm& form : kCtrlForms) {
      if (form.plain == *plain) return scanKey(form.withCtrl);
    }
  }
  return kUnknownKey;
}

// "1;5" -> {1, 5}; empty fields count as absent. Nullopt for anything but
// digits and semicolons (private markers, sub-parameters, intermediates).
std::optional<std::vector<int>> parseParameters(std::string_view body) {
  std::vector<int> numbers;
  if (body.empty()) return numbers;
  int value = 0;
  bool any = false;
  for (char c : body) {
    if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 99999);
      any = true;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

// The modifier of a letter key: ESC [ 1 ; m x, or the older ESC [ m x and
// ESC O m x forms.
int letterModifier(const std::vector<int>& numbers) {
  if (numbers.size() >= 2) return numbers[1] == 0 ? kNoModifier : numbers[1];
  if (numbers.size() == 1 && numbers[0] > 1) return numbers[0];
  return kNoModifier;
}

// SS3 keys of the keypad in application mode, and rxvt's Ctrl-arrows.
std::optional<Key> ss3Special(char final) {
  if (final == 'M') return charKey(13);
  if (final == 'X') return charKey('=');
  if (final >= 'j' && final <= 'o') return charKey(static_cast<std::uint8_t>("*+,-./"[final - 'j']));
  if (final >= 'p' && final <= 'y') return charKey(static_cast<std::uint8_t>('0' + (final - 'p')));
  if (final == 'c') return scanKey(scan::CtrlRight);
  if (final == 'd') return scanKey(scan::CtrlLeft);
  return std::nullopt;
}

}  // namespace

Key keyOfSequence(char introducer, std::string_view body, char final) {
  const auto numbers = parseParameters(body);
  if (!numbers) return kUnknownKey;
  if (introducer == 'O') {
    if (numbers->empty()) {
      if (auto special = ss3Special(final)) return *special;
    }
    return fold(keyOfLetter(final), letterModifier(*numbers));
  }
  switch (final) {
    case '~': {
      if (numbers->empty()) return kUnknownKey;
      const int modifier = numbers->size() >= 2 ? (*numbers)[1] : kNoModifier;
      return fold(keyOfNumber((*numbers)[0]), modifier);
    }
    case '^':  // rxvt: Ctrl with an editing key
      if (numbers->size() != 1) return kUnknownKey;
      return fold(keyOfNumber((*numbers)[0]), kCtrl);
    default:
      return fold(keyOfLetter(final), letterModifier(*numbers));
  }
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& keys) {
  expire(nowMs, keys);
  if (bytes.empty()) return;
  for (char c : bytes) step(static_cast<std::uint8_t>(c), keys);
  lastByteMs_ = nowMs;
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Key>& keys) {
  if (holding() && nowMs - lastByteMs_ >= kEscapeTimeoutMs) resolveHeld(keys);
}

void KeyDecoder::finish(std::vector<Key>& keys) {
  if (holding()) resolveHeld(keys);
}

int KeyDecoder::msUntilExpiry(std::int64_t nowMs) const {
  if (!holding()) return -1;
  const std::int64_t left = lastByteMs_ + kEscapeTimeoutMs - nowMs;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kEscapeTimeoutMs));
}

void KeyDecoder::resolveHeld(std::vector<Key>& keys) {
  switch (state_) {
    case State::Escape: keys.push_back(charKey(27)); break;
    case State::Swallow: break;  // its unknown key went out already
    default: keys.push_back(kUnknownKey); break;
  }
  enter(State::Ground);
}

void KeyDecoder::step(std::uint8_t byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::Ground: ground(byte, keys); break;
    case State::Escape: afterEscape(byte, keys); break;
    case State::Csi:
    case State::Ss3: inControlSequence(byte, keys); break;
    case State::LinuxFunction: inLinuxFunction(byte, keys); break;
    case State::Utf8: inUtf8(byte, keys); break;
    case State::Swallow: swallowing(byte, keys); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == kEsc) {
    enter(State::Escape);
    length_ = 1;
  } else if (byte == 0x7F || byte == 0x08) {
    keys.push_back(charKey(8));  // Backspace, whichever the terminal sends
  } else if (byte == 0x00) {
    keys.push_back(kUnknownKey);  // Ctrl-Space: code 0 would read as a scan-code marker
  } else if (byte < 0x80) {
    keys.push_back(charKey(byte));
  } else if (encoding_ == InputEncoding::Latin1) {
    auto code = pcCodeOfTyped(byte);
    keys.push_back(code ? charKey(*code) : kUnknownKey);
  } else {
    startUtf8(byte, keys);
  }
}

void KeyDecoder::afterEscape(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == '[' || byte == 'O') {
    enter(byte == '[' ? State::Csi : State::Ss3);
    body_.clear();
    length_ = 2;
  } else if (byte == kEsc) {
    keys.push_back(charKey(27));  // the first of two Escapes
    length_ = 1;
  } else if (byte >= 0x80) {
    keys.push_back(charKey(27));
    enter(State::Ground);
    ground(byte, keys);
  } else {
    keys.push_back(kUnknownKey);  // Alt with a key
    enter(State::Ground);
  }
}

void KeyDecoder::inControlSequence(std::uint8_t byte, std::vector<Key>& keys) {
  if (state_ == State::Csi && body_.empty() && byte == '[') {
    enter(State::LinuxFunction);
    ++length_;
    return;
  }
  // rxvt ends its Shift forms with '$', which ECMA-48 counts as an
  // intermediate; no key sequence uses it as one.
  const bool rxvtFinal = byte == '$' && !body_.empty();
  if (isFinal(byte) || rxvtFinal) {
    keys.push_back(rxvtFinal ? kUnknownKey
                             : keyOfSequence(state_ == State::Csi ? '[' : 'O', body_,
                                             static_cast<char>(byte)));
    enter(State::Ground);
  } else if (isParameter(byte) || isIntermediate(byte)) {
    body_ += static_cast<char>(byte);
    if (++length_ >= kMaxSequenceLength) {
      keys.push_back(kUnknownKey);
      enter(State::Swallow);
    }
  } else {
    abandon(byte, keys);
  }
}

void KeyDecoder::inLinuxFunction(std::uint8_t byte, std::vector<Key>& keys) {
  if (!isFinal(byte)) {
    abandon(byte, keys);
    return;
  }
  if (byte >= 'A' && byte <= 'E') {
    keys.push_back(scanKey(static_cast<std::uint8_t>(scan::F1 + (byte - 'A'))));
  } else {
    keys.push_back(kUnknownKey);
  }
  enter(State::Ground);
}

void KeyDecoder::swallowing(std::uint8_t byte, std::vector<Key>& keys) {
  if (isParameter(byte) || isIntermediate(byte)) return;
  enter(State::Ground);
  if (!isFinal(byte)) ground(byte, keys);
}

void KeyDecoder::abandon(std::uint8_t byte, std::vector<Key>& keys) {
  keys.push_back(kUnknownKey);
  enter(State::Ground);
  ground(byte, keys);
}

void KeyDecoder::startUtf8(std::uint8_t lead, std::vector<Key>& keys) {
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    utf8Remaining_ = 1;
    utf8Value_ = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    utf8Remaining_ = 2;
    utf8Value_ = lead & 0x0Fu;
    if (lead == 0xE0) utf8Low_ = 0xA0;   // no overlong forms
    if (lead == 0xED) utf8High_ = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    utf8Remaining_ = 3;
    utf8Value_ = lead & 0x07u;
    if (lead == 0xF0) utf8Low_ = 0x90;
    if (lead == 0xF4) utf8High_ = 0x8F;  // nothing past U+10FFFF
  } else {
    keys.push_back(kUnknownKey);  // a stray continuation byte or C0, C1, F5-FF
    return;
  }
  enter(State::Utf8);
  length_ = 1;
}

void KeyDecoder::inUtf8(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte < utf8Low_ || byte > utf8High_) {
    abandon(byte, keys);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Remaining_ > 0) return;
  const auto code = pcCodeOfTyped(utf8Value_);
  keys.push_back(code ? charKey(*code) : kUnknownKey);
  enter(State::Ground);
}

}  // namespace balanzo
